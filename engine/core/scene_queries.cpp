// Counts of a scene's members and searches by index or name. A record CreateScene did not make (null,
// the client's own, or deleted) is refused as by every scene call: counts of 0, searches that find
// nothing, and nothing of it read.
#include "core/memory_routines.h"
#include "core/scene_internal.h"
#include "kiro/camera.h"
#include "kiro/light.h"
#include "kiro/mesh.h"
#include "kiro/scene.h"
#include "kiro/skeleton.h"

namespace {

void *ItemAt(Scene *scene, List Scene::*member, int32_t index) {
    if (!IsEngineScene(scene)) return nullptr;
    const List &list = scene->*member;
    return (index >= 0 && index < list.count) ? list.items[index] : nullptr;
}

// The first item whose name field (read by nameOf) equals the text exactly.
template <typename Record, typename NameOf>
Record *FindByName(Scene *scene, List Scene::*member, const char *name, NameOf nameOf) {
    if (!IsEngineScene(scene)) return nullptr;
    const List &list = scene->*member;
    for (int32_t i = 0; i < list.count; ++i) {
        auto *record = static_cast<Record *>(list.items[i]);
        const char *recordName = nameOf(record);
        if (recordName != nullptr && CompareStrings(recordName, name) == 0) return record;
    }
    return nullptr;
}

}  // namespace

extern "C" {

KIRO_API int32_t GetSceneNumberOfMeshes(Scene *scene) { return IsEngineScene(scene) ? scene->meshes.count : 0; }
KIRO_API int32_t GetSceneNumberOfCameras(Scene *scene) { return IsEngineScene(scene) ? scene->cameras.count : 0; }
KIRO_API int32_t GetSceneNumberOfLights(Scene *scene) { return IsEngineScene(scene) ? scene->lights.count : 0; }
KIRO_API int32_t GetSceneNumberOfMaterials(Scene *scene) { return IsEngineScene(scene) ? scene->materials.count : 0; }
KIRO_API int32_t GetSceneNumberOfVisibleMeshes(Scene *scene) {
    return IsEngineScene(scene) ? scene->visibleMeshCount : 0;
}

KIRO_API int32_t GetSceneTotalNumberOfMeshes(Scene *scene) {
    if (!IsEngineScene(scene)) return 0;
    int32_t nodes = 0;
    for (int32_t i = 0; i < scene->meshes.count; ++i)
        nodes += CountNodeSubtree(&static_cast<Mesh *>(scene->meshes.items[i])->node);
    return nodes;
}

KIRO_API Mesh *SearchMeshByIndex(Scene *scene, int32_t index) {
    return static_cast<Mesh *>(ItemAt(scene, &Scene::meshes, index));
}
KIRO_API Camera *SearchCameraByIndex(Scene *scene, int32_t index) {
    return static_cast<Camera *>(ItemAt(scene, &Scene::cameras, index));
}
KIRO_API Light *SearchLightByIndex(Scene *scene, int32_t index) {
    return static_cast<Light *>(ItemAt(scene, &Scene::lights, index));
}
KIRO_API Material *SearchMaterialByIndex(Scene *scene, int32_t index) {
    return static_cast<Material *>(ItemAt(scene, &Scene::materials, index));
}

KIRO_API Mesh *SearchMeshByName(Scene *scene, const char *name) {
    return FindByName<Mesh>(scene, &Scene::meshes, name, [](Mesh *m) -> const char * { return m->name; });
}
KIRO_API Camera *SearchCameraByName(Scene *scene, const char *name) {
    return FindByName<Camera>(scene, &Scene::cameras, name, [](Camera *c) -> const char * { return c->name; });
}
KIRO_API Light *SearchLightByName(Scene *scene, const char *name) {
    return FindByName<Light>(scene, &Scene::lights, name, [](Light *l) -> const char * { return l->name; });
}
KIRO_API Material *SearchMaterialByName(Scene *scene, const char *name) {
    return FindByName<Material>(scene, &Scene::materials, name, [](Material *m) -> const char * { return m->name; });
}
KIRO_API Skeleton *SearchSkeletonByName(Scene *scene, const char *name) {
    // A skeleton is known by the name of its first (root) bone.
    return FindByName<Skeleton>(scene, &Scene::skeletons, name, [](Skeleton *s) -> const char * {
        return (s->names != nullptr && s->boneCount > 0) ? s->names[0].text : nullptr;
    });
}
}
