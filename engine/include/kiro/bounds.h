/* Kiro engine: bounding spheres of meshes, skeletons and bones, and the bounding box of a mesh. */
#ifndef KIRO_BOUNDS_H
#define KIRO_BOUNDS_H

#include "kiro/types.h"

struct BVSphere {
    uint16_t flags;    /* zero at creation; not read by the engine */
    uint16_t reserved; /* second word: zero at creation; not read by the engine */
    Vector3 centre;    /* in the coordinates of the points it bounds (model space for a mesh) */
    float radius;      /* 0 around a single point or for a fresh sphere */
};

KIRO_BEGIN_DECLS

KIRO_API BVSphere *CreateBVSphere(void);                                               /* a zero sphere, or NULL when memory runs out */
KIRO_API void DeleteBVSphere(BVSphere *sphere);                                        /* frees the record; NULL is ignored */
KIRO_API void ComputeBVSphere(BVSphere *sphere, const Vector3 *points, int32_t count); /* centroid and farthest point; count 0 changes nothing */
KIRO_API void MergeBVSphere(BVSphere *sphere, const Vector3 *centre, float radius);    /* grows the sphere to enclose the other one */
KIRO_API void MergeBVSpheres(BVSphere *sphere, const BVSphere *other);                 /* has no effect */
KIRO_API void CreateMeshBVSphere(Mesh *mesh);                                          /* new sphere around the vertices, in place of the mesh's old one (freed) */
KIRO_API Mesh *CreateAABB(Mesh *source);                                               /* wireframe box mesh; writes the source's extent maxima */

KIRO_END_DECLS

#endif /* KIRO_BOUNDS_H */
