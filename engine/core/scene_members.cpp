// Cameras, lights, materials and skeletons of a scene, its active camera and its viewport. Each call
// refuses a record CreateScene did not make (null, the client's own, or deleted) with its result for
// failure, writing nothing: such a record has no books, and no delete of a member would reach it.
#include "core/scene_internal.h"
#include "kiro/camera.h"
#include "kiro/light.h"
#include "kiro/mesh.h"
#include "kiro/scene.h"
#include "kiro/viewport.h"

namespace {

// Appends to one of the scene's lists; 0 when there was no memory for the larger list (nothing changed),
// so that an Assign function never reports a member the scene does not hold.
int32_t AppendMember(List *list, void *member) {
    const int32_t listed = list->count;
    AddListElement(list, member);
    return list->count == listed ? 0 : 1;
}

}  // namespace

extern "C" {

KIRO_API int32_t AssignSkeletonToScene(Scene *scene, Skeleton *skeleton) {
    if (!IsEngineScene(scene)) return 0;
    if (GetSceneSkeletonIndex(scene, skeleton) >= 0) return 0;
    return AppendMember(&scene->skeletons, skeleton);
}

KIRO_API int32_t RemoveSkeletonFromScene(Scene *scene, Skeleton *skeleton) {
    if (scene == nullptr) {
        for (Scene *each = GetFirstScene(); each != nullptr; each = each->next) RemoveSkeletonFromScene(each, skeleton);
        return 1;
    }
    if (!IsEngineScene(scene)) return 0;
    if (GetSceneSkeletonIndex(scene, skeleton) < 0) return 0;
    RemoveListElement(&scene->skeletons, skeleton);
    return 1;
}

KIRO_API int32_t AssignCameraToScene(Scene *scene, Camera *camera) {
    if (!IsEngineScene(scene)) return 0;
    if (GetSceneCameraIndex(scene, camera) >= 0) return 0;
    return AppendMember(&scene->cameras, camera);
}

KIRO_API int32_t RemoveCameraFromScene(Scene *scene, Camera *camera) {
    if (scene == nullptr) {
        for (Scene *each = GetFirstScene(); each != nullptr; each = each->next) RemoveCameraFromScene(each, camera);
        return 1;
    }
    if (!IsEngineScene(scene)) return 0;
    const int32_t removed = GetSceneCameraIndex(scene, camera);
    if (removed < 0) return 0;
    const int32_t active = scene->activeCamera;
    RemoveListElement(&scene->cameras, camera);
    if (scene->cameras.count == 0) {
        scene->activeCamera = -1;
    } else if (removed == active || active >= scene->cameras.count) {
        scene->activeCamera = 0;
    }  // otherwise the index keeps its number, whichever camera now holds it
    return 1;
}

KIRO_API void SetActiveSceneCamera(Scene *scene, Camera *camera) {
    if (!IsEngineScene(scene)) return;
    if (camera == nullptr) {
        scene->activeCamera = -1;
        return;
    }
    const int32_t index = GetSceneCameraIndex(scene, camera);
    if (index >= 0) scene->activeCamera = index;
}

KIRO_API Camera *GetActiveSceneCamera(Scene *scene) {
    if (!IsEngineScene(scene)) return nullptr;
    const int32_t index = scene->activeCamera;
    if (index < 0 || index >= scene->cameras.count) return nullptr;
    return static_cast<Camera *>(scene->cameras.items[index]);
}

KIRO_API int32_t AssignLightToScene(Scene *scene, Light *light, uint32_t options) {
    if (!IsEngineScene(scene)) return 0;
    if (GetSceneLightIndex(scene, light) >= 0) return 0;
    if (!AppendMember(&scene->lights, light)) return 0;
    if ((options & SceneBindLights) != 0) {
        for (int32_t i = 0; i < scene->meshes.count; ++i)
            AssignLightToMesh(light, static_cast<Mesh *>(scene->meshes.items[i]));
    }
    return 1;
}

KIRO_API int32_t RemoveLightFromScene(Scene *scene, Light *light) {
    if (scene == nullptr) {
        for (Scene *each = GetFirstScene(); each != nullptr; each = each->next) RemoveLightFromScene(each, light);
        return 1;
    }
    if (!IsEngineScene(scene)) return 0;
    if (GetSceneLightIndex(scene, light) < 0) return 0;
    RemoveListElement(&scene->lights, light);
    for (int32_t i = 0; i < scene->meshes.count; ++i)
        RemoveLightFromMesh(light, static_cast<Mesh *>(scene->meshes.items[i]));
    return 1;
}

KIRO_API int32_t AssignMaterialToScene(Scene *scene, Material *material) {
    if (!IsEngineScene(scene)) return 0;
    if (GetSceneMaterialIndex(scene, material) >= 0) return 0;
    return AppendMember(&scene->materials, material);
}

KIRO_API int32_t RemoveMaterialFromScene(Scene *scene, Material *material) {
    if (!IsEngineScene(scene)) return 0;
    if (GetSceneMaterialIndex(scene, material) < 0) return 0;
    RemoveListElement(&scene->materials, material);
    return 1;
}

KIRO_API void SetSceneViewport(Scene *scene, Viewport *viewport) {
    if (!IsEngineScene(scene)) return;
    scene->viewport = viewport;
    if (viewport == nullptr || scene->activeCamera != -1 || viewport->camera == nullptr) return;
    AssignCameraToScene(scene, viewport->camera);
    SetActiveSceneCamera(scene, viewport->camera);
}

KIRO_API Viewport *GetSceneViewport(Scene *scene) { return IsEngineScene(scene) ? scene->viewport : nullptr; }
}
