// The global scene list and scene creation.
#include "core/fixed.h"
#include "core/hierarchy.h"
#include "core/hierarchy_walk.h"
#include "core/scene_internal.h"
#include "core/scene_listing.h"
#include "kiro/memory.h"
#include "kiro/mesh.h"

namespace {

Scene *sceneHead = nullptr;
Scene *sceneTail = nullptr;

// The records CreateScene made and no delete freed yet. The global list cannot tell them: an engine
// start or release empties it and leaves its scenes to the client, whose calls must still find their
// books. The set answers for an address the client hands in. The table is given back with the last
// scene, so that no block outlives the scenes.
PointerSet madeScenes = {};

}  // namespace

Scene *GetFirstScene() { return sceneHead; }

bool IsEngineScene(const Scene *scene) { return ContainsPointer(&madeScenes, scene); }

bool IsMeshListedByAnyScene(Mesh *mesh) { return CountListingScenes(ListedKind::Mesh, mesh) > 0; }

void ForgetScene(Scene *scene) {
    UnlinkScene(scene);
    ErasePointer(&madeScenes, scene);
    if (madeScenes.count == 0) ReleasePointerSet(&madeScenes);
}

void LinkScene(Scene *scene) {
    scene->previous = sceneTail;
    scene->next = nullptr;
    if (sceneTail != nullptr) {
        sceneTail->next = scene;
    } else {
        sceneHead = scene;
    }
    sceneTail = scene;
    BooksOf(scene).listed = true;
}

void UnlinkScene(Scene *scene) {
    // The books say whether it is listed: no walk of the list, so that taking every scene out costs
    // time in proportion to their number.
    SceneBooks &books = BooksOf(scene);
    if (!books.listed) return;
    books.listed = false;
    if (scene->previous != nullptr) {
        scene->previous->next = scene->next;
    } else {
        sceneHead = scene->next;
    }
    if (scene->next != nullptr) {
        scene->next->previous = scene->previous;
    } else {
        sceneTail = scene->previous;
    }
    scene->previous = nullptr;
    scene->next = nullptr;
}

int32_t GetSceneMeshIndex(Scene *scene, Mesh *mesh) { return GetListElementIndex(&scene->meshes, mesh); }
int32_t GetSceneCameraIndex(Scene *scene, Camera *camera) { return GetListElementIndex(&scene->cameras, camera); }
int32_t GetSceneLightIndex(Scene *scene, Light *light) { return GetListElementIndex(&scene->lights, light); }
int32_t GetSceneMaterialIndex(Scene *scene, Material *material) {
    return GetListElementIndex(&scene->materials, material);
}
int32_t GetSceneSkeletonIndex(Scene *scene, Skeleton *skeleton) {
    return GetListElementIndex(&scene->skeletons, skeleton);
}

int32_t CountNodeSubtree(NodeHeader *node) {
    int32_t count = 0;
    WalkNodeTree(node, [&count](NodeHeader *at) {
        ++count;
        return IsMeshNode(at);  // nothing below a camera or light is counted
    });
    return count;
}

void DefaultSceneHook(void *argument, int32_t index, Scene *scene) {
    if (scene == nullptr || scene->userCallback == nullptr) return;
    if (scene->valueTable == nullptr || index < 1) return;  // nothing to forward
    scene->userCallback(argument, index, kiro_round_to_int(scene->valueTable[index - 1].second));
}

extern "C" {

KIRO_API Scene *CreateScene(void) {
    auto *record = static_cast<SceneRecord *>(AllocateMemory(sizeof(SceneRecord)));
    if (record == nullptr) return nullptr;
    Scene *scene = &record->scene;  // the books after it start empty: zeroed memory
    if (!ReservePointerSet(&madeScenes, madeScenes.count + 1)) {
        FreeMemory(record);
        return nullptr;
    }
    InsertPointer(&madeScenes, scene);
    scene->activeCamera = -1;
    scene->hook = DefaultSceneHook;
    LinkScene(scene);
    return scene;
}
}
