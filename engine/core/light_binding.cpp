// The light tables of meshes: which lights shine on which mesh, maintained for whole hierarchies.
#include "core/hierarchy_walk.h"
#include "core/light_internal.h"
#include "core/scene_internal.h"
#include "core/scene_listing.h"
#include "kiro/light.h"
#include "kiro/list.h"
#include "kiro/scene.h"

namespace {

Mesh *AsMeshWithLightTable(NodeHeader *node) {
    if ((node->type & NodeTypeMask) != NodeTypeMesh) return nullptr;
    Mesh *mesh = reinterpret_cast<Mesh *>(node);
    return mesh->lights != nullptr ? mesh : nullptr;
}

// Stores the light in the first free slot unless it is there already; a full table refuses it.
// True when the light is in the table afterwards.
bool StoreLight(Mesh *mesh, Light *light) {
    for (int32_t slot = 0; slot < KIRO_MESH_MAX_LIGHTS; ++slot) {
        if (mesh->lights[slot] == light) return true;
        if (mesh->lights[slot] == nullptr) {
            mesh->lights[slot] = light;
            return true;
        }
    }
    return false;
}

// The scenes that draw this mesh as one of their roots light with this light too.
void ListLightInScenesOf(Mesh *mesh, Light *light) {
    ForEachListingScene(ListedKind::Mesh, mesh, [light](Scene *scene) { AssignLightToScene(scene, light, 0); });
}

}  // namespace

int32_t FindMeshLight(const Mesh *mesh, const Light *light) {
    if (mesh->lights == nullptr) return -1;
    for (int32_t slot = 0; slot < KIRO_MESH_MAX_LIGHTS && mesh->lights[slot] != nullptr; ++slot) {
        if (mesh->lights[slot] == light) return slot;
    }
    return -1;
}

void AssignLightToNode(Light *light, NodeHeader *node) {
    WalkNodeTree(node, [light](NodeHeader *at) {
        if (Mesh *mesh = AsMeshWithLightTable(at)) {
            if (StoreLight(mesh, light)) ListLightInScenesOf(mesh, light);
        }
        return true;
    });
}

void RemoveLightFromNode(Light *light, NodeHeader *node) {
    WalkNodeTree(node, [light](NodeHeader *at) {
        if (Mesh *mesh = AsMeshWithLightTable(at)) {
            const int32_t slot = FindMeshLight(mesh, light);
            if (slot >= 0) {
                // Close the gap; the terminator slot after the table is always null and moves down too.
                for (int32_t i = slot; i < KIRO_MESH_MAX_LIGHTS; ++i) mesh->lights[i] = mesh->lights[i + 1];
            }
        }
        return true;
    });
}

extern "C" {

KIRO_API int32_t AssignLightToMesh(Light *light, Mesh *mesh) {
    AssignLightToNode(light, &mesh->node);
    return 0;
}

KIRO_API int32_t RemoveLightFromMesh(Light *light, Mesh *mesh) {
    RemoveLightFromNode(light, &mesh->node);
    return 0;
}

}  // extern "C"
