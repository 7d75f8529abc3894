// Face normals and plane constants of a mesh's polygons.
#include "core/fast_sqrt.h"
#include "kiro/mesh.h"
#include "kiro/normals.h"

namespace {

// n = (B - A) x (C - B) over the stored corners A, B, C, scaled to unit length; the plane passes through
// the centroid. A zero-area triangle keeps the normal (0, 0, 0) and the plane constant 0.
void ComputeFacePlane(const MeshVertex *vertices, MeshPolygon *polygon) {
    const Vector3 &a = vertices[polygon->vertexIndex[0]].modelPosition;
    const Vector3 &b = vertices[polygon->vertexIndex[1]].modelPosition;
    const Vector3 &c = vertices[polygon->vertexIndex[2]].modelPosition;
    const float e1x = b.x - a.x, e1y = b.y - a.y, e1z = b.z - a.z;
    const float e2x = c.x - b.x, e2y = c.y - b.y, e2z = c.z - b.z;
    float nx = e1y * e2z - e1z * e2y;
    float ny = e1z * e2x - e1x * e2z;
    float nz = e1x * e2y - e1y * e2x;
    const float scale = CalcFastRSqrt(nx * nx + ny * ny + nz * nz);
    nx *= scale;
    ny *= scale;
    nz *= scale;

    const float third = 0.33333334f;
    const float gx = (a.x + b.x + c.x) * third;
    const float gy = (a.y + b.y + c.y) * third;
    const float gz = (a.z + b.z + c.z) * third;
    polygon->plane.normal = {nx, ny, nz};
    polygon->plane.d = -(nx * gx + ny * gy + nz * gz);
}

}  // namespace

extern "C" {

KIRO_API void CalcMeshPolygonsNormal(Mesh *mesh) {
    for (int32_t i = 0; i < mesh->polygonCount; ++i) ComputeFacePlane(mesh->vertices, &mesh->polygons[i]);
}

KIRO_API void CalcMeshPolygonNormal(Mesh *mesh, MeshPolygon *polygon) { ComputeFacePlane(mesh->vertices, polygon); }

// Kept for clients of the interface; normals are recomputed with CalcMeshPolygonsNormal.
KIRO_API void UpdateMeshPolygonsNormal(Mesh *) {}

}  // extern "C"
