// Meshes in scenes: a scene lists the roots of mesh hierarchies and sizes its render queue for all
// their polygons; a mesh in no scene keeps a render buffer of its own.
#include "core/hierarchy.h"
#include "core/mesh_internal.h"
#include "core/scene_internal.h"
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

// Takes the mesh out of every scene walk(visit) visits. Whether any scene still lists it is asked
// once, after the last: asked at each scene it leaves, it would walk every scene again for each, and a
// mesh that many scenes list would cost time in the square of their number to delete.
template <typename Walk>
void TakeMeshOutOfScenes(Mesh *mesh, int32_t options, Walk walk) {
    bool removed = false;
    walk([mesh, options, &removed](Scene *scene) { removed = TakeMeshOutOfScene(scene, mesh, options) || removed; });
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
        TakeMeshOutOfScenes(mesh, options, [](auto visit) {
            for (Scene *each = GetFirstScene(); each != nullptr; each = each->next) visit(each);
        });
        return 1;
    }
    if (!IsEngineScene(scene)) return 0;  // no books to take it out of: a record the client made itself
    if (!TakeMeshOutOfScene(scene, mesh, options)) return 0;  // a mesh below another mesh is never removed this way
    if (!IsMeshListedByAnyScene(mesh)) GiveMeshOwnRenderBuffer(mesh);
    return 1;
}

KIRO_API int32_t IsMeshAssigned(Mesh *mesh) {
    for (Scene *scene = GetFirstScene(); scene != nullptr; scene = scene->next) {
        if (SceneListsMesh(scene, mesh)) return 1;
    }
    return 0;
}

KIRO_API int32_t IsMeshAssignedToScene(Mesh *mesh) { return IsMeshAssigned(mesh); }
}

void RemoveMeshFromEveryScene(Mesh *mesh, int32_t options) {
    TakeMeshOutOfScenes(mesh, options, [](auto visit) { ForEveryScene(visit); });
}
