// Picking: the meshes and triangles under a screen point, from the frame last drawn (its world and
// model-view matrices and its hidden, skipped and culled flags).
//
// Every pick gathers the pickable meshes whose bounding spheres the ray meets, then tests triangles in
// each candidate's model space. Hits of different meshes are compared by their distance along the
// world ray, so a scaled mesh cannot win by its model units. The result buffers grow on demand and stay
// allocated until ReleasePickBuffers.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/hierarchy.h"
#include "core/hierarchy_walk.h"
#include "core/scene_internal.h"
#include "kiro/bounds.h"
#include "kiro/material.h"
#include "kiro/memory.h"
#include "kiro/mesh.h"
#include "kiro/picking.h"
#include "kiro/scene.h"
#include "kiro/sort.h"
#include "render/engine_start.h"

namespace {

constexpr int32_t PolygonHitCapacity = 8;
constexpr uint32_t UnpickableFlags = MeshFlagSkipped | MeshFlagHidden | MeshFlagCulled;

struct PickBuffers {
    int32_t capacity;
    Mesh **candidates;
    float *keys;  // the candidates' view depths, then the world distance of each mesh hit
    uint32_t *order;
    PickHit *meshHits;  // the nearest hit of each candidate that has one
    int32_t candidateCount;
    PickHit polygonHits[PolygonHitCapacity];
    float polygonWorldT[PolygonHitCapacity];
    int32_t polygonHitCount;
    Mesh *target;
    bool targetMet;
};

PickBuffers Picks;

void FreeBuffers() {
    FreeMemory(Picks.candidates);
    FreeMemory(Picks.keys);
    FreeMemory(Picks.order);
    FreeMemory(Picks.meshHits);
    Picks.candidates = nullptr;
    Picks.keys = nullptr;
    Picks.order = nullptr;
    Picks.meshHits = nullptr;
    Picks.capacity = 0;
}

void *AllocateEntries(int32_t count, size_t entrySize) {
    const uint64_t bytes = static_cast<uint64_t>(count) * entrySize;
    if (bytes > UINT32_MAX) return nullptr;
    return AllocateMemory(static_cast<uint32_t>(bytes));
}

// All four buffers are re-allocated together; false (and no buffers) when memory runs out.
bool ReserveCandidates(Scene *scene) {
    int32_t n = GetSceneTotalNumberOfMeshes(scene);
    if (n < PolygonHitCapacity) n = PolygonHitCapacity;
    if (Picks.capacity >= n) return true;
    FreeBuffers();
    Picks.candidates = static_cast<Mesh **>(AllocateEntries(n, sizeof(Mesh *)));
    Picks.keys = static_cast<float *>(AllocateEntries(n, sizeof(float)));
    Picks.order = static_cast<uint32_t *>(AllocateEntries(n, sizeof(uint32_t)));
    Picks.meshHits = static_cast<PickHit *>(AllocateEntries(n, sizeof(PickHit)));
    if (Picks.candidates == nullptr || Picks.keys == nullptr || Picks.order == nullptr || Picks.meshHits == nullptr) {
        FreeBuffers();
        return false;
    }
    Picks.capacity = n;
    return true;
}

// Orders the first count keys ascending, starting from the identity: the order an earlier pick left
// may name entries beyond this count.
void SortByKey(int32_t count) {
    for (int32_t i = 0; i < count; ++i) Picks.order[i] = static_cast<uint32_t>(i);
    if (count > 1) RadixFloatSorter(count, Picks.keys, Picks.order);
}

void TestMesh(Mesh *mesh, Rayon *ray) {
    if ((mesh->flags & UnpickableFlags) != 0 || (mesh->flags & MeshFlagPickable) == 0) return;
    if (mesh->sphere == nullptr || Picks.candidateCount >= Picks.capacity) return;
    const Matrix3x4 &w = mesh->worldMatrix;
    const Vector3 &c = mesh->sphere->centre;
    const float sphere[4] = {w.m[0][0] * c.x + w.m[0][1] * c.y + w.m[0][2] * c.z + w.m[0][3],
                             w.m[1][0] * c.x + w.m[1][1] * c.y + w.m[1][2] * c.z + w.m[1][3],
                             w.m[2][0] * c.x + w.m[2][1] * c.y + w.m[2][2] * c.z + w.m[2][3], mesh->sphere->radius};
    if (!TestIntersectionRaySphere(ray, sphere)) return;
    Picks.candidates[Picks.candidateCount] = mesh;
    Picks.keys[Picks.candidateCount] = mesh->modelViewMatrix.m[2][3];
    ++Picks.candidateCount;
    if (mesh == Picks.target) Picks.targetMet = true;
}

// Nothing below a camera or a light is picked.
void PickMeshHierarchy(Rayon *ray, NodeHeader *node) {
    WalkNodeTree(node, [ray](NodeHeader *at) {
        if (!IsMeshNode(at)) return false;
        TestMesh(MeshOfNode(at), ray);
        return true;
    });
}

bool GatherCandidates(Scene *scene, Rayon *ray, Mesh *target) {
    Picks.candidateCount = 0;
    Picks.target = target;
    Picks.targetMet = false;
    // A record CreateScene did not make is refused, as by every scene call: its count of nodes is 0,
    // and its meshes would not fit the candidates reserved for them.
    if (!IsEngineScene(scene)) return false;
    if (!ReserveCandidates(scene)) return false;
    for (int32_t i = 0; i < scene->meshes.count; ++i) {
        PickMeshHierarchy(ray, NodeOfMesh(static_cast<Mesh *>(scene->meshes.items[i])));
    }
    return Picks.candidateCount > 0;
}

// The inverse of the world matrix's linear part (its transpose for a pure rotation); false when singular.
bool InvertLinearPart(const Matrix3x4 &w, float inverse[3][3]) {
    const float(*m)[4] = w.m;
    const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    if (det == 0.0f || !std::isfinite(det)) return false;
    const float k = 1.0f / det;
    inverse[0][0] = c00 * k;
    inverse[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * k;
    inverse[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * k;
    inverse[1][0] = c01 * k;
    inverse[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * k;
    inverse[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * k;
    inverse[2][0] = c02 * k;
    inverse[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * k;
    inverse[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * k;
    return true;
}

inline Vector3 Apply(const float m[3][3], const Vector3 &v) {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

// Keeps the eight nearest hits, replacing the farthest kept one when a nearer hit turns up.
void KeepPolygonHit(const PickHit &hit, float worldT) {
    int32_t slot = Picks.polygonHitCount;
    if (slot == PolygonHitCapacity) {
        slot = 0;
        for (int32_t i = 1; i < PolygonHitCapacity; ++i) {
            if (Picks.polygonWorldT[i] > Picks.polygonWorldT[slot]) slot = i;
        }
        if (!(worldT < Picks.polygonWorldT[slot])) return;
    } else {
        ++Picks.polygonHitCount;
    }
    Picks.polygonHits[slot] = hit;
    Picks.polygonWorldT[slot] = worldT;
}

// The nearest triangle hit of one mesh, with its distance along the world ray; null when none.
const PickHit *NearestPolygonHit(Mesh *mesh, Rayon *ray, float *worldT) {
    Picks.polygonHitCount = 0;
    float inverse[3][3];
    if (!InvertLinearPart(mesh->worldMatrix, inverse)) return nullptr;
    const Matrix3x4 &w = mesh->worldMatrix;
    const Vector3 offset = {ray->origin.x - w.m[0][3], ray->origin.y - w.m[1][3], ray->origin.z - w.m[2][3]};
    Rayon local;
    local.origin = Apply(inverse, offset);
    local.direction = Apply(inverse, ray->direction);
    const Vector3 &d = local.direction;
    // Model units per world unit along the ray: converts model distances back to world ones.
    float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 0.0f) {
        local.direction = {d.x / length, d.y / length, d.z / length};
    } else {
        local.direction = {1.0f, 1.0f, 1.0f};
        length = 1.0f;
    }
    for (int32_t i = 0; i < mesh->polygonCount; ++i) {
        MeshPolygon &polygon = mesh->polygons[i];
        // Stored 0, 2, 1 is the winding in which the polygon setters received the corners.
        PickHit hit = {mesh, i, 0.0f, 0.0f, 0.0f};
        if (!FindIntersectionRayTriangle(&local, &mesh->vertices[polygon.vertexIndex[0]].modelPosition,
                                         &mesh->vertices[polygon.vertexIndex[2]].modelPosition,
                                         &mesh->vertices[polygon.vertexIndex[1]].modelPosition, &hit)) {
            continue;
        }
        if (hit.t < 0.0f) continue;  // behind the eye: never picked, and it takes none of the eight places
        KeepPolygonHit(hit, hit.t / length);
    }
    if (Picks.polygonHitCount == 0) return nullptr;
    int32_t nearest = 0;
    for (int32_t i = 1; i < Picks.polygonHitCount; ++i) {
        const float t = Picks.polygonWorldT[i];
        const float best = Picks.polygonWorldT[nearest];
        if (t < best || (t == best && Picks.polygonHits[i].polygonIndex < Picks.polygonHits[nearest].polygonIndex)) {
            nearest = i;
        }
    }
    *worldT = Picks.polygonWorldT[nearest];
    return &Picks.polygonHits[nearest];
}

// Replaces the hit's barycentric weights by texel coordinates on the front material's texture.
void ConvertToTexels(PickHit *hit) {
    const MeshPolygon &polygon = hit->mesh->polygons[hit->polygonIndex];
    const Material *material = polygon.frontMaterial;
    const TextureSlot &slot =
        (material->flags & MeshTextureMask) == MeshTextureSlot1 ? material->slots[1] : material->slots[0];
    const PolygonCorner &c0 = polygon.corners[0];
    const PolygonCorner &c1 = polygon.corners[1];
    const PolygonCorner &c2 = polygon.corners[2];
    const float u = hit->u;
    const float v = hit->v;
    hit->u = (c0.u0 + u * (c2.u0 - c0.u0) + v * (c1.u0 - c0.u0)) * static_cast<float>(slot.width);
    hit->v = (c0.v0 + u * (c2.v0 - c0.v0) + v * (c1.v0 - c0.v0)) * static_cast<float>(slot.height);
}

// The nearest triangle hit over the gathered candidates, copied into the mesh-hit buffer; null when
// none. Candidates are tried nearest first, so that of two equally near hits the nearer mesh wins.
PickHit *NearestCandidateHit(Rayon *ray) {
    SortByKey(Picks.candidateCount);
    int32_t hits = 0;
    for (int32_t i = 0; i < Picks.candidateCount; ++i) {
        float worldT = 0.0f;
        const PickHit *hit = NearestPolygonHit(Picks.candidates[Picks.order[i]], ray, &worldT);
        if (hit == nullptr) continue;
        Picks.meshHits[hits] = *hit;
        Picks.keys[hits] = worldT;  // the view depths are no longer needed
        ++hits;
    }
    if (hits == 0) return nullptr;
    SortByKey(hits);
    return &Picks.meshHits[Picks.order[0]];
}

}  // namespace

void ReleasePickBuffers() {
    FreeBuffers();
    Picks.candidateCount = 0;
    Picks.polygonHitCount = 0;
    Picks.target = nullptr;
    Picks.targetMet = false;
}

extern "C" {

KIRO_API Mesh *PickSceneMesh(Scene *scene, Rayon *ray) {
    if (!GatherCandidates(scene, ray, nullptr)) return nullptr;
    SortByKey(Picks.candidateCount);
    return Picks.candidates[Picks.order[0]];
}

KIRO_API PickHit *PickSceneMeshPolygon(Scene *scene, Rayon *ray) {
    if (!GatherCandidates(scene, ray, nullptr)) return nullptr;
    PickHit *hit = NearestCandidateHit(ray);
    if (hit != nullptr) ConvertToTexels(hit);
    return hit;
}

KIRO_API PickHit *PickMeshPolygon(Scene *scene, Mesh *target, Rayon *ray) {
    if (!GatherCandidates(scene, ray, target) || !Picks.targetMet) return nullptr;
    PickHit *hit = NearestCandidateHit(ray);
    if (hit == nullptr || hit->mesh != target) return nullptr;
    ConvertToTexels(hit);
    return hit;
}

}  // extern "C"
