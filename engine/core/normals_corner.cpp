// Corner normals: one per (smoothing group, vertex) pair, the renormalised sum of the face normals of
// the group's polygons that use the vertex.
#include <cstdint>
#include <limits>

#include "core/fast_sqrt.h"
#include "kiro/memory.h"
#include "kiro/mesh.h"
#include "kiro/normals.h"
#include "kiro/sort.h"

namespace {

constexpr uint32_t kNoNormal = 0;  // lookup entries hold normal index + 1

uint32_t SmoothingGroupOf(const MeshPolygon &polygon) {
    return (polygon.flags & PolygonSmoothingMask) >> PolygonSmoothingShift;
}

// AllocateMemory takes a 32-bit size: a request that does not fit is refused like an exhausted heap.
void *AllocateArray(size_t count, size_t elementSize) {
    if (count == 0 || count > std::numeric_limits<uint32_t>::max() / elementSize) return nullptr;
    return AllocateMemory(static_cast<uint32_t>(count * elementSize));
}

// Working memory of one computation, freed as a whole.
struct Scratch {
    Vector3 *normals = nullptr;          // room for three normals per polygon, the most there can be
    uint32_t *normalOfVertex = nullptr;  // lookup of the current group: vertex index -> normal index + 1
    uint32_t *keys = nullptr;            // smoothing group per polygon
    uint32_t *order = nullptr;           // polygons by ascending group, then index

    bool Allocate(int32_t polygonCount, int32_t vertexCount) {
        const size_t polygons = static_cast<size_t>(polygonCount);
        normals = static_cast<Vector3 *>(AllocateArray(3 * polygons, sizeof(Vector3)));
        normalOfVertex = static_cast<uint32_t *>(AllocateArray(static_cast<size_t>(vertexCount), sizeof(uint32_t)));
        keys = static_cast<uint32_t *>(AllocateArray(polygons, sizeof(uint32_t)));
        order = static_cast<uint32_t *>(AllocateArray(polygons, sizeof(uint32_t)));
        return normals != nullptr && normalOfVertex != nullptr && keys != nullptr && order != nullptr;
    }
    ~Scratch() {
        FreeMemory(normals);
        FreeMemory(normalOfVertex);
        FreeMemory(keys);
        FreeMemory(order);
    }
};

void Accumulate(Vector3 *sum, const Vector3 &n) {
    sum->x += n.x;
    sum->y += n.y;
    sum->z += n.z;
}

}  // namespace

extern "C" {

KIRO_API void CalcMeshVerticesNormal(Mesh *mesh) {
    mesh->cornerNormalCount = 0;
    FreeMemory(mesh->cornerNormals);
    mesh->cornerNormals = nullptr;

    const int32_t polygonCount = mesh->polygonCount;
    const int32_t vertexCount = mesh->vertexCount;
    if (polygonCount <= 0 || vertexCount <= 0) return;
    Scratch scratch;
    if (!scratch.Allocate(polygonCount, vertexCount)) return;

    MeshPolygon *polygons = mesh->polygons;
    ResetRadixSort(polygonCount, scratch.order);
    for (int32_t p = 0; p < polygonCount; ++p) scratch.keys[p] = SmoothingGroupOf(polygons[p]);
    RadixLongSorter(polygonCount, scratch.keys, scratch.order, 0);

    // Walk the polygons group by group; normals are numbered as (group, vertex) pairs first appear.
    uint32_t normalCount = 0;
    int32_t groupStart = 0;
    while (groupStart < polygonCount) {
        const uint32_t group = scratch.keys[scratch.order[groupStart]];
        int32_t groupEnd = groupStart;
        for (; groupEnd < polygonCount && scratch.keys[scratch.order[groupEnd]] == group; ++groupEnd) {
            MeshPolygon &polygon = polygons[scratch.order[groupEnd]];
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = polygon.vertexIndex[k];
                const bool known = v < static_cast<uint32_t>(vertexCount) && scratch.normalOfVertex[v] != kNoNormal;
                if (known) {
                    const uint32_t index = scratch.normalOfVertex[v] - 1;
                    Accumulate(&scratch.normals[index], polygon.plane.normal);
                    polygon.normalIndex[k] = index;
                } else {
                    scratch.normals[normalCount] = polygon.plane.normal;
                    polygon.normalIndex[k] = normalCount;
                    ++normalCount;
                    if (v < static_cast<uint32_t>(vertexCount)) scratch.normalOfVertex[v] = normalCount;
                }
            }
        }
        // Empty the lookup for the next group by clearing just the entries this group set.
        for (int32_t i = groupStart; i < groupEnd; ++i) {
            const MeshPolygon &polygon = polygons[scratch.order[i]];
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = polygon.vertexIndex[k];
                if (v < static_cast<uint32_t>(vertexCount)) scratch.normalOfVertex[v] = kNoNormal;
            }
        }
        groupStart = groupEnd;
    }

    for (uint32_t i = 0; i < normalCount; ++i) {
        Vector3 &n = scratch.normals[i];
        const float scale = CalcFastRSqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        n = {n.x * scale, n.y * scale, n.z * scale};
    }

    Vector3 *normals = static_cast<Vector3 *>(AllocateArray(normalCount, sizeof(Vector3)));
    if (normals == nullptr) return;
    for (uint32_t i = 0; i < normalCount; ++i) normals[i] = scratch.normals[i];
    mesh->cornerNormals = normals;
    mesh->cornerNormalCount = static_cast<int32_t>(normalCount);
}

}  // extern "C"
