// Binding a skeleton to a mesh: one skin weight per vertex.
#include <cstdint>

#include "kiro/memory.h"
#include "kiro/mesh.h"
#include "kiro/skeleton.h"

extern "C" {

KIRO_API int32_t AssignSkeletonToMesh(Mesh *mesh, Skeleton *skeleton) {
    FreeMemory(mesh->skinWeights);
    mesh->skinWeights = nullptr;
    const uint64_t bytes = static_cast<uint64_t>(mesh->vertexCount > 0 ? mesh->vertexCount : 0) * sizeof(SkinWeight);
    void *weights = bytes <= UINT32_MAX ? AllocateMemory(static_cast<uint32_t>(bytes)) : nullptr;
    if (weights == nullptr) {
        // Without weights the mesh cannot be skinned: leave it unbound rather than half bound.
        mesh->skeleton = nullptr;
        return 0;
    }
    mesh->skinWeights = static_cast<SkinWeight *>(weights);
    mesh->skeleton = skeleton;
    return 1;
}

KIRO_API void RemoveSkeletonFromMesh(Mesh *mesh) {
    mesh->skeleton = nullptr;
    FreeMemory(mesh->skinWeights);
    mesh->skinWeights = nullptr;
}

}  // extern "C"
