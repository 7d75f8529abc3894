// Cameras, lights, materials and skeletons of a scene, its active camera and its viewport. Each call
// refuses a record CreateScene did not make (null, the client's own, or deleted) with its result for
// failure, writing nothing: such a record has no books, and no delete of a member would reach it.
#include "core/scene_internal.h"
#include "core/scene_listing.h"
#include "kiro/camera.h"
#include "kiro/light.h"
#include "kiro/mesh.h"
#include "kiro/scene.h"
#include "kiro/viewport.h"

namespace {

// Appends to one of the scene's lists and books that the scene lists the member; 0 when there was no
// memory for the larger list or the books (nothing changed), so that an Assign function never reports
// a member the scene does not hold, and a member's delete finds every scene that does.
int32_t AppendMember(ListedKind kind, List *list, void *member, Scene *scene) {
    if (!BookListing(kind, member, scene)) return 0;
    const int32_t listed = list->count;
    AddListElement(list, member);
    if (list->count != listed) return 1;
    UnbookListing(kind, member, scene);
    return 0;
}

void TakeOutMember(ListedKind kind, List *list, void *member, Scene *scene) {
    RemoveListElement(list, member);
    UnbookListing(kind, member, scene);
}

// A null scene given to a Remove...FromScene function: every scene of the global list, which are the
// scenes of the list among those that list the member.
template <typename Remove>
void RemoveFromListedScenes(ListedKind kind, const void *member, Remove remove) {
    TakeOutOfListingScenes(kind, member, [&remove](Scene *scene) {
        if (!BooksOf(scene).listed) return true;  // a scene out of the list keeps it
        remove(scene);
        return false;
    });
}

}  // namespace

void UnlistSceneLight(Scene *scene, Light *light) { TakeOutMember(ListedKind::Light, &scene->lights, light, scene); }

extern "C" {

KIRO_API int32_t AssignSkeletonToScene(Scene *scene, Skeleton *skeleton) {
    if (!IsEngineScene(scene)) return 0;
    if (GetSceneSkeletonIndex(scene, skeleton) >= 0) return 0;
    return AppendMember(ListedKind::Skeleton, &scene->skeletons, skeleton, scene);
}

KIRO_API int32_t RemoveSkeletonFromScene(Scene *scene, Skeleton *skeleton) {
    if (scene == nullptr) {
        RemoveFromListedScenes(ListedKind::Skeleton, skeleton,
                               [skeleton](Scene *each) { RemoveSkeletonFromScene(each, skeleton); });
        return 1;
    }
    if (!IsEngineScene(scene)) return 0;
    if (GetSceneSkeletonIndex(scene, skeleton) < 0) return 0;
    TakeOutMember(ListedKind::Skeleton, &scene->skeletons, skeleton, scene);
    return 1;
}

KIRO_API int32_t AssignCameraToScene(Scene *scene, Camera *camera) {
    if (!IsEngineScene(scene)) return 0;
    if (GetSceneCameraIndex(scene, camera) >= 0) return 0;
    return AppendMember(ListedKind::Camera, &scene->cameras, camera, scene);
}

KIRO_API int32_t RemoveCameraFromScene(Scene *scene, Camera *camera) {
    if (scene == nullptr) {
        RemoveFromListedScenes(ListedKind::Camera, camera,
                               [camera](Scene *each) { RemoveCameraFromScene(each, camera); });
        return 1;
    }
    if (!IsEngineScene(scene)) return 0;
    const int32_t removed = GetSceneCameraIndex(scene, camera);
    if (removed < 0) return 0;
    const int32_t active = scene->activeCamera;
    TakeOutMember(ListedKind::Camera, &scene->cameras, camera, scene);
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
    if (!AppendMember(ListedKind::Light, &scene->lights, light, scene)) return 0;
    if ((options & SceneBindLights) != 0) {
        for (int32_t i = 0; i < scene->meshes.count; ++i)
            AssignLightToMesh(light, static_cast<Mesh *>(scene->meshes.items[i]));
    }
    return 1;
}

KIRO_API int32_t RemoveLightFromScene(Scene *scene, Light *light) {
    if (scene == nullptr) {
        RemoveFromListedScenes(ListedKind::Light, light, [light](Scene *each) { RemoveLightFromScene(each, light); });
        return 1;
    }
    if (!IsEngineScene(scene)) return 0;
    if (GetSceneLightIndex(scene, light) < 0) return 0;
    UnlistSceneLight(scene, light);
    for (int32_t i = 0; i < scene->meshes.count; ++i)
        RemoveLightFromMesh(light, static_cast<Mesh *>(scene->meshes.items[i]));
    return 1;
}

KIRO_API int32_t AssignMaterialToScene(Scene *scene, Material *material) {
    if (!IsEngineScene(scene)) return 0;
    if (GetSceneMaterialIndex(scene, material) >= 0) return 0;
    return AppendMember(ListedKind::Material, &scene->materials, material, scene);
}

KIRO_API int32_t RemoveMaterialFromScene(Scene *scene, Material *material) {
    if (!IsEngineScene(scene)) return 0;
    if (GetSceneMaterialIndex(scene, material) < 0) return 0;
    TakeOutMember(ListedKind::Material, &scene->materials, material, scene);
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
