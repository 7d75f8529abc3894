// Projection of mesh vertices to the screen for the scene pass: lazily per triangle for rigid and
// billboard meshes, all at once for skinned meshes; and the environment-map coordinates.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "kiro/camera.h"
#include "kiro/mesh.h"
#include "kiro/viewport.h"

// Projects one vertex of the mesh being queued; returns the depth that enters the triangle's key.
typedef float (*VertexProjector)(MeshVertex *vertex);

// The projection of the mesh being queued, set by SetupMeshProjection and valid until the next mesh.
struct ProjectionState {
    const Matrix3x4 *modelView;
    const Vector3 *pivot;
    float centreX;
    float centreY;
    float ySign;
    float focal;
    float nearPlane;
    float farPlane;
    VertexProjector projector;  // the clamped one when the mesh's box crosses the near or far plane
    // The same numbers as lanes for the inlined projection, written by LoadProjectionLanes: column j
    // of the model-view matrix as (m[0][j], m[1][j], m[2][j], 0), the pivot and the centre, zero beyond.
    __m128 column[4];
    __m128 pivotLanes;
    __m128 centreLanes;
    __m128 scaleSigns;  // (1, ySign, 0, 0)
};

extern ProjectionState MeshProjection;

void SetupMeshProjection(Mesh *mesh, const Viewport *viewport,
                         const Camera *camera);  // fills the state, clears the projected bits
// The lanes from the matrix, pivot and centre as they stand: once per mesh pass, before its first
// triangle, and by ProjectTriangleLazy on every call.
void LoadProjectionLanes();
float ProjectMeshVertex(MeshVertex *vertex);         // view z; screen outcodes only
float ProjectMeshVertexClamped(MeshVertex *vertex);  // view z, or near / far when outside them
int32_t ProjectTriangleLazy(Mesh *mesh, const uint32_t *indices,
                            float *key);  // 1 when wholly beyond one plane; key = sum of depths
int32_t ProjectTriangleLazyKey(Mesh *mesh, int32_t a, int32_t b, int32_t c,
                               float *key);                                     // the same, key always written
int32_t ProjectTriangleLazyNoKey(Mesh *mesh, int32_t a, int32_t b, int32_t c);  // the same, no key
void SkinAndProjectMesh(Mesh *mesh, const Viewport *viewport,
                        const Camera *camera);                     // every vertex skinned and projected
void CalcEnvMapUV(const Mesh *mesh, MeshPolygon *polygon);         // UV set 1 from view-space corner normals
void CalcSkinnedEnvMapUV(const Mesh *mesh, MeshPolygon *polygon);  // the same from skinned normals, frame camera
