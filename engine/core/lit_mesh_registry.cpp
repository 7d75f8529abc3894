// The registry of meshes with light tables: a pointer set, so that taking a mesh out costs the same
// whichever mesh it is (a scene of many meshes frees them all one after another).
#include "core/lit_mesh_registry.h"

#include "core/pointer_set.h"

namespace {

PointerSet gMeshes{};

}  // namespace

bool RegisterLitMesh(Mesh *mesh) {
    if (!ReservePointerSet(&gMeshes, gMeshes.count + 1)) return false;
    InsertPointer(&gMeshes, mesh);
    return true;
}

void UnregisterLitMesh(Mesh *mesh) {
    ErasePointer(&gMeshes, mesh);
    if (gMeshes.count == 0) ReleasePointerSet(&gMeshes);
}

int32_t GetLitMeshSlotCount() { return static_cast<int32_t>(gMeshes.capacity); }
Mesh *GetLitMeshSlot(int32_t index) { return static_cast<Mesh *>(gMeshes.slots[index]); }
