// Meshes in scenes: a scene lists the roots of mesh hierarchies and sizes its render queue for all
// their polygons; a mesh in no scene keeps a render buffer of its own.
#include "core/hierarchy.h"
#include "core/mesh_internal.h"
#include "core/scene_internal.h"
#include "core/scene_listing.h"
#include "kiro/light.h"
#include "kiro/mesh.h"
#include "kiro/scene.h"

namespace {

// Takes a top-level mesh out of one scene: its polygons out of the queue, its vertices out of the
// count, out of the list and the books, and its lights unbound when the options ask. False, with
// nothing changed, when the scene does not list the mesh. Whether the mesh is queued on its own again
// depends on every scene; the caller decides it.
bool TakeMeshOutOfScene(Scene *scene, Mesh *mesh, int32_t options) {
    if (!IsEngineScene(scene) || !SceneListsMesh(scene, mesh)) return false;
    scene->flags &= ~static_cast<uint32_t>(SceneFlagReady);
    RebuildScenePolygonBuffer(scene, scene->totalPolygonCount - mesh->subtreePolygonCount);
    scene->totalVertexCount -= mesh->vertexCount;
    UnlistSceneMesh(scene, mesh);
    RebuildSceneNodeArrays(scene);
    if ((options & SceneBindLights) != 0) {
        for (int32_t i = 0; i < scene->lights.count; ++i)
            RemoveLightFromMesh(static_cast<Light *>(scene->lights.items[i]), mesh);
    }
    MarkSceneReady(scene);
    return true;
}

// The mesh leaves the scenes it is given; whether any scene still lists it is asked once, after the
// last, and the mesh is queued on its own again when none does.
void GiveBackWhenUnlisted(Mesh *mesh, bool removed) {
    if (removed && !IsMeshListedByAnyScene(mesh)) GiveMeshOwnRenderBuffer(mesh);
}

}  // namespace

extern "C" {

KIRO_API Mesh *AssignMeshToScene(Scene *scene, Mesh *mesh, uint32_t options) {
    // The books live beside the record in the block CreateScene allocates; a record the client made
    // itself has none, and writing them would write past it.
    if (!IsEngineScene(scene)) return nullptr;
    if ((mesh->flags & MeshFlagActive) == 0) return nullptr;
    Mesh *root = FindMeshRoot(mesh);
    if (SceneListsMesh(scene, root)) return nullptr;
    if (!ListSceneMesh(scene, root)) return nullptr;  // no memory for the larger list: nothing changed

    scene->flags &= ~static_cast<uint32_t>(SceneFlagReady);
    RebuildScenePolygonBuffer(scene, scene->totalPolygonCount + root->subtreePolygonCount);
    scene->totalVertexCount += root->vertexCount;
    DropMeshRenderBuffer(root);  // inside a scene the mesh is queued into the scene's buffer
    RebuildSceneNodeArrays(scene);
    if ((options & SceneBindLights) != 0) {
        for (int32_t i = 0; i < scene->lights.count; ++i)
            AssignLightToMesh(static_cast<Light *>(scene->lights.items[i]), root);
    }
    MarkSceneReady(scene);
    return root;
}

KIRO_API int32_t RemoveMeshFromScene(Scene *scene, Mesh *mesh, int32_t options) {
    if (scene == nullptr) {
        // Every scene of the global list: of the scenes that list the mesh, those in the list.
        bool removed = false;
        TakeOutOfListingScenes(ListedKind::Mesh, mesh, [&](Scene *each) {
            if (!BooksOf(each).listed) return true;  // a scene out of the list keeps it
            removed = TakeMeshOutOfScene(each, mesh, options) || removed;
            return false;
        });
        GiveBackWhenUnlisted(mesh, removed);
        return 1;
    }
    if (!IsEngineScene(scene)) return 0;  // no books to take it out of: a record the client made itself
    if (!TakeMeshOutOfScene(scene, mesh, options)) return 0;  // a mesh below another mesh is never removed this way
    if (!IsMeshListedByAnyScene(mesh)) GiveMeshOwnRenderBuffer(mesh);
    return 1;
}

KIRO_API int32_t IsMeshAssigned(Mesh *mesh) {
    int32_t assigned = 0;
    ForEachListingScene(ListedKind::Mesh, mesh, [&](Scene *scene) { assigned |= BooksOf(scene).listed ? 1 : 0; });
    return assigned;
}

KIRO_API int32_t IsMeshAssignedToScene(Mesh *mesh) { return IsMeshAssigned(mesh); }
}

void RemoveMeshFromEveryScene(Mesh *mesh, int32_t options) {
    bool removed = false;
    RemoveFromEveryListingScene(ListedKind::Mesh, mesh,
                                [&](Scene *scene) { removed = TakeMeshOutOfScene(scene, mesh, options) || removed; });
    GiveBackWhenUnlisted(mesh, removed);
}
