// The registry of meshes with light tables: a growable array, unordered.
#include "core/lit_mesh_registry.h"

#include <cstring>

#include "kiro/memory.h"

namespace {

Mesh **gMeshes = nullptr;
int32_t gCount = 0;
int32_t gCapacity = 0;

bool Grow() {
    const int32_t capacity = gCapacity == 0 ? 64 : gCapacity * 2;
    if (capacity <= gCapacity || static_cast<size_t>(capacity) > UINT32_MAX / sizeof(Mesh *)) return false;
    auto *grown = static_cast<Mesh **>(AllocateMemory(static_cast<uint32_t>(capacity * sizeof(Mesh *))));
    if (grown == nullptr) return false;
    if (gCount > 0) std::memcpy(grown, gMeshes, static_cast<size_t>(gCount) * sizeof(Mesh *));
    FreeMemory(gMeshes);
    gMeshes = grown;
    gCapacity = capacity;
    return true;
}

}  // namespace

void RegisterLitMesh(Mesh *mesh) {
    if (gCount == gCapacity && !Grow()) return;
    gMeshes[gCount++] = mesh;
}

void UnregisterLitMesh(Mesh *mesh) {
    // Newest first: short-lived meshes (validation copies, boxes) are found at once.
    for (int32_t i = gCount - 1; i >= 0; --i) {
        if (gMeshes[i] != mesh) continue;
        gMeshes[i] = gMeshes[--gCount];
        break;
    }
    if (gCount == 0) {
        FreeMemory(gMeshes);
        gMeshes = nullptr;
        gCapacity = 0;
    }
}

int32_t GetLitMeshCount() { return gCount; }
Mesh *GetLitMesh(int32_t index) { return gMeshes[index]; }
