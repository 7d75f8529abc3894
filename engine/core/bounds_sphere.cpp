// Bounding spheres: the sphere around a set of points, and growing one sphere to enclose another.
#include <cmath>

#include "core/fast_sqrt.h"
#include "kiro/bounds.h"
#include "kiro/memory.h"
#include "kiro/mesh.h"

namespace {

// Centroid (points summed in order, then scaled by 1/count) and the greatest squared distance from it.
// The caller supplies the position of point i, so the same fit serves point arrays and mesh vertices.
template <class PositionOf>
void FitSphere(int32_t count, PositionOf positionOf, Vector3 *centre, float *farthestSquared) {
    Vector3 sum = positionOf(0);
    for (int32_t i = 1; i < count; ++i) {
        const Vector3 p = positionOf(i);
        sum.x += p.x;
        sum.y += p.y;
        sum.z += p.z;
    }
    const float inverseCount = 1.0f / static_cast<float>(count);
    *centre = {sum.x * inverseCount, sum.y * inverseCount, sum.z * inverseCount};

    float farthest = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const Vector3 p = positionOf(i);
        const float dx = p.x - centre->x;
        const float dy = p.y - centre->y;
        const float dz = p.z - centre->z;
        const float squared = dx * dx + dy * dy + dz * dz;
        if (squared > farthest) farthest = squared;
    }
    *farthestSquared = farthest;
}

}  // namespace

extern "C" {

KIRO_API BVSphere *CreateBVSphere(void) { return static_cast<BVSphere *>(AllocateMemory(sizeof(BVSphere))); }

KIRO_API void DeleteBVSphere(BVSphere *sphere) {
    if (sphere != nullptr) FreeMemory(sphere);
}

KIRO_API void ComputeBVSphere(BVSphere *sphere, const Vector3 *points, int32_t count) {
    if (count <= 0) return;
    float farthestSquared = 0.0f;
    FitSphere(
        count, [points](int32_t i) { return points[i]; }, &sphere->centre, &farthestSquared);
    sphere->radius = farthestSquared != 0.0f ? CalcFastSqrt(farthestSquared) : 0.0f;
}

KIRO_API void MergeBVSphere(BVSphere *sphere, const Vector3 *centre, float radius) {
    const float dx = centre->x - sphere->centre.x;
    const float dy = centre->y - sphere->centre.y;
    const float dz = centre->z - sphere->centre.z;
    const float distanceSquared = dx * dx + dy * dy + dz * dz;
    const float radiusGap = radius - sphere->radius;

    // One sphere lies inside the other: keep the larger.
    if (radiusGap * radiusGap - distanceSquared >= 0.0f) {
        if (radiusGap > 0.0f) {
            sphere->centre = *centre;
            sphere->radius = radius;
        }
        return;
    }

    const float distance = CalcFastSqrt(distanceSquared);
    if (distance - 0.000001f > 0.0f) {
        const float k = (distance + radiusGap) / (distance + distance);
        sphere->centre.x += k * dx;
        sphere->centre.y += k * dy;
        sphere->centre.z += k * dz;
    }
    sphere->radius = (distance + radius + sphere->radius) * 0.5f;
}

// Kept for clients of the interface; merging is done with MergeBVSphere.
KIRO_API void MergeBVSpheres(BVSphere *, const BVSphere *) {}

// The new sphere takes the place of the mesh's previous one, which the mesh owned and which is freed
// with it: left to the caller it was lost, as no client could know to free it. Validation takes the
// old sphere out of the mesh before it recomputes, and keeps it when the new one cannot be had.
KIRO_API void CreateMeshBVSphere(Mesh *mesh) {
    if (mesh->vertexCount <= 0) return;
    BVSphere *sphere = CreateBVSphere();
    if (sphere == nullptr) return;
    const MeshVertex *vertices = mesh->vertices;
    float farthestSquared = 0.0f;
    FitSphere(
        mesh->vertexCount, [vertices](int32_t i) { return vertices[i].modelPosition; }, &sphere->centre,
        &farthestSquared);
    sphere->radius = farthestSquared != 0.0f ? std::sqrt(farthestSquared) : 0.0f;
    DeleteBVSphere(mesh->sphere);
    mesh->sphere = sphere;
}

}  // extern "C"
