// The two ways a scene is deleted. DeleteScene keeps what a client still holds (members whose
// user-object slot is set); DeleteWholeScene deletes every member except meshes bound to a client object.
#include <algorithm>

#include "core/scene_internal.h"
#include "kiro/camera.h"
#include "kiro/light.h"
#include "kiro/material.h"
#include "kiro/memory.h"
#include "kiro/mesh.h"
#include "kiro/scene.h"
#include "kiro/skeleton.h"

namespace {

template <typename Record>
Record *FirstItem(const List &list) {
    return static_cast<Record *>(list.items[0]);
}

// Frees what the scene itself owns, once its lists are empty.
void FreeSceneRecord(Scene *scene) {
    ForgetScene(scene);
    FreeMemory(scene->nodeDepthKeys);
    FreeMemory(scene->nodeOrder);
    FreeMemory(scene->valueTable);
    FreeMemory(scene->polygonBuffer);
    FreeMemory(scene->meshes.items);
    FreeMemory(scene->cameras.items);
    FreeMemory(scene->lights.items);
    FreeMemory(scene->materials.items);
    FreeMemory(scene->skeletons.items);
    ReleasePointerSet(&BooksOf(scene).roots);
    FreeMemory(reinterpret_cast<SceneRecord *>(scene));
}

// The meshes go first to last. The list is turned round first so that each one is taken from its
// end, which costs nothing, instead of moving every mesh after it down a slot: nothing that runs while
// the scene is taken apart adds to or reads its list.
void RemoveAndMaybeDeleteMeshes(Scene *scene) {
    std::reverse(scene->meshes.items, scene->meshes.items + scene->meshes.count);
    while (scene->meshes.count > 0) {
        auto *mesh = static_cast<Mesh *>(scene->meshes.items[scene->meshes.count - 1]);
        RemoveMeshFromScene(scene, mesh, 1);
        if (mesh->userObject == nullptr) DeleteMesh(mesh);
    }
}

}  // namespace

extern "C" {

KIRO_API void DeleteScene(Scene *scene) {
    // A record the client made itself has no books to release and is not the engine's to free.
    if (!IsEngineScene(scene)) return;
    RemoveAndMaybeDeleteMeshes(scene);
    while (scene->lights.count > 0) {
        Light *light = FirstItem<Light>(scene->lights);
        UnlistSceneLight(scene, light);  // the meshes were unbound from it with the meshes
        if (light->userObject == nullptr) DeleteLight(light);
    }
    while (scene->materials.count > 0) {
        Material *material = FirstItem<Material>(scene->materials);
        RemoveMaterialFromScene(scene, material);
        if (material->userObject == nullptr) DeleteMaterial(material);
    }
    while (scene->cameras.count > 0) {
        Camera *camera = FirstItem<Camera>(scene->cameras);
        RemoveCameraFromScene(scene, camera);
        if (camera->userObject == nullptr) DeleteCamera(camera);
    }
    while (scene->skeletons.count > 0) {
        Skeleton *skeleton = FirstItem<Skeleton>(scene->skeletons);
        RemoveSkeletonFromScene(scene, skeleton);
        if (skeleton->userObject == nullptr) DeleteSkeleton(skeleton);
    }
    FreeSceneRecord(scene);
}

KIRO_API void DeleteWholeScene(Scene *scene) {
    if (!IsEngineScene(scene)) return;  // as DeleteScene
    while (scene->materials.count > 0) {
        Material *material = FirstItem<Material>(scene->materials);
        RemoveMaterialFromScene(scene, material);
        DeleteMaterial(material);
    }
    while (scene->cameras.count > 0) {
        Camera *camera = FirstItem<Camera>(scene->cameras);
        RemoveCameraFromScene(scene, camera);
        DeleteCamera(camera);
    }
    RemoveAndMaybeDeleteMeshes(scene);
    while (scene->lights.count > 0) {
        Light *light = FirstItem<Light>(scene->lights);
        UnlistSceneLight(scene, light);
        DeleteLight(light);
    }
    while (scene->skeletons.count > 0) {
        Skeleton *skeleton = FirstItem<Skeleton>(scene->skeletons);
        RemoveSkeletonFromScene(scene, skeleton);
        DeleteSkeleton(skeleton);
    }
    FreeSceneRecord(scene);
}
}
