// Counts of a scene's members and searches by index or name.
#include "core/memory_routines.h"
#include "core/scene_internal.h"
#include "kiro/camera.h"
#include "kiro/light.h"
#include "kiro/mesh.h"
#include "kiro/scene.h"
#include "kiro/skeleton.h"

namespace {

void *ItemAt(const List &list, int32_t index) {
    return (index >= 0 && index < list.count) ? list.items[index] : nullptr;
}

// The first item whose name field (read by nameOf) equals the text exactly.
template <typename Record, typename NameOf>
Record *FindByName(const List &list, const char *name, NameOf nameOf) {
    for (int32_t i = 0; i < list.count; ++i) {
        auto *record = static_cast<Record *>(list.items[i]);
        const char *recordName = nameOf(record);
        if (recordName != nullptr && CompareStrings(recordName, name) == 0) return record;
    }
    return nullptr;
}

}  // namespace

extern "C" {

KIRO_API int32_t GetSceneNumberOfMeshes(Scene *scene) { return scene->meshes.count; }
KIRO_API int32_t GetSceneNumberOfCameras(Scene *scene) { return scene->cameras.count; }
KIRO_API int32_t GetSceneNumberOfLights(Scene *scene) { return scene->lights.count; }
KIRO_API int32_t GetSceneNumberOfMaterials(Scene *scene) { return scene->materials.count; }
KIRO_API int32_t GetSceneNumberOfVisibleMeshes(Scene *scene) { return scene->visibleMeshCount; }

KIRO_API int32_t GetSceneTotalNumberOfMeshes(Scene *scene) {
    int32_t nodes = 0;
    for (int32_t i = 0; i < scene->meshes.count; ++i)
        nodes += CountNodeSubtree(&static_cast<Mesh *>(scene->meshes.items[i])->node);
    return nodes;
}

KIRO_API Mesh *SearchMeshByIndex(Scene *scene, int32_t index) {
    return static_cast<Mesh *>(ItemAt(scene->meshes, index));
}
KIRO_API Camera *SearchCameraByIndex(Scene *scene, int32_t index) {
    return static_cast<Camera *>(ItemAt(scene->cameras, index));
}
KIRO_API Light *SearchLightByIndex(Scene *scene, int32_t index) {
    return static_cast<Light *>(ItemAt(scene->lights, index));
}
KIRO_API Material *SearchMaterialByIndex(Scene *scene, int32_t index) {
    return static_cast<Material *>(ItemAt(scene->materials, index));
}

KIRO_API Mesh *SearchMeshByName(Scene *scene, const char *name) {
    return FindByName<Mesh>(scene->meshes, name, [](Mesh *m) -> const char * { return m->name; });
}
KIRO_API Camera *SearchCameraByName(Scene *scene, const char *name) {
    return FindByName<Camera>(scene->cameras, name, [](Camera *c) -> const char * { return c->name; });
}
KIRO_API Light *SearchLightByName(Scene *scene, const char *name) {
    return FindByName<Light>(scene->lights, name, [](Light *l) -> const char * { return l->name; });
}
KIRO_API Material *SearchMaterialByName(Scene *scene, const char *name) {
    return FindByName<Material>(scene->materials, name, [](Material *m) -> const char * { return m->name; });
}
KIRO_API Skeleton *SearchSkeletonByName(Scene *scene, const char *name) {
    // A skeleton is known by the name of its first (root) bone.
    return FindByName<Skeleton>(scene->skeletons, name, [](Skeleton *s) -> const char * {
        return (s->names != nullptr && s->boneCount > 0) ? s->names[0].text : nullptr;
    });
}
}
