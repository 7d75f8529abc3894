/* Kiro engine: face normals, polygon planes and corner normals of meshes; vertex stream welding. */
#ifndef KIRO_NORMALS_H
#define KIRO_NORMALS_H

#include "kiro/types.h"

/* One stream handed to WeldStreams: positions and triangles whose indices are local to the stream. */
typedef struct WeldStream {
    uint32_t vertexCount;
    uint32_t triangleCount;
    const float *positions;  /* three floats x, y, z per vertex */
    const uint32_t *indices; /* three corner indices per triangle */
    uint32_t reserved[7];    /* not read */
} WeldStream;

KIRO_BEGIN_DECLS

KIRO_API void CalcMeshPolygonsNormal(Mesh *mesh);                           /* unit normal and plane constant of every polygon */
KIRO_API void CalcMeshPolygonNormal(Mesh *mesh, MeshPolygon *polygon);      /* the same for one polygon of the mesh */
KIRO_API void CalcMeshVerticesNormal(Mesh *mesh);                           /* corner normals shared within smoothing groups */
KIRO_API void UpdateMeshPolygonsNormal(Mesh *mesh);                         /* has no effect */
KIRO_API void WeldStreams(uint32_t streamCount, const WeldStream *streams); /* has no visible effect; the streams are not changed */

KIRO_END_DECLS

#endif /* KIRO_NORMALS_H */
