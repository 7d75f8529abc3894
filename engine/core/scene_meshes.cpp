// Meshes in scenes: a scene lists the roots of mesh hierarchies and sizes its render queue for all
// their polygons; a mesh in no scene keeps a render buffer of its own.
#include "core/hierarchy.h"
#include "core/mesh_internal.h"
#include "core/scene_internal.h"
#include "kiro/light.h"
#include "kiro/mesh.h"
#include "kiro/scene.h"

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
        for (Scene *each = GetFirstScene(); each != nullptr; each = each->next)
            RemoveMeshFromScene(each, mesh, options);
        return 1;
    }
    if (!IsEngineScene(scene)) return 0;         // no books to take it out of: a record the client made itself
    if (!SceneListsMesh(scene, mesh)) return 0;  // a mesh below another mesh is never removed this way

    scene->flags &= ~static_cast<uint32_t>(SceneFlagReady);
    RebuildScenePolygonBuffer(scene, scene->totalPolygonCount - mesh->subtreePolygonCount);
    scene->totalVertexCount -= mesh->vertexCount;
    UnlistSceneMesh(scene, mesh);
    RebuildSceneNodeArrays(scene);
    if ((options & SceneBindLights) != 0) {
        for (int32_t i = 0; i < scene->lights.count; ++i)
            RemoveLightFromMesh(static_cast<Light *>(scene->lights.items[i]), mesh);
    }
    if (!IsMeshListedByAnyScene(mesh)) GiveMeshOwnRenderBuffer(mesh);
    MarkSceneReady(scene);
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
    ForEveryScene([mesh, options](Scene *scene) { RemoveMeshFromScene(scene, mesh, options); });
}
