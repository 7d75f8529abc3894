// The global scene list, scene creation and the buffers a scene keeps for the scene pass.
#include "core/fixed.h"
#include "core/hierarchy.h"
#include "core/render_buffer.h"
#include "core/scene_internal.h"
#include "kiro/memory.h"
#include "kiro/mesh.h"
#include "kiro/sort.h"

namespace {

Scene *sceneHead = nullptr;
Scene *sceneTail = nullptr;

}  // namespace

Scene *GetFirstScene() { return sceneHead; }

void LinkScene(Scene *scene) {
    scene->previous = sceneTail;
    scene->next = nullptr;
    if (sceneTail != nullptr) {
        sceneTail->next = scene;
    } else {
        sceneHead = scene;
    }
    sceneTail = scene;
}

void UnlinkScene(Scene *scene) {
    bool listed = false;
    for (Scene *s = sceneHead; s != nullptr; s = s->next) {
        if (s == scene) {
            listed = true;
            break;
        }
    }
    if (!listed) return;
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
    if (!IsMeshNode(node) || node->childCount == 0) return 1;
    int32_t count = 1;
    for (int32_t i = 0; i < node->childCount; ++i) count += CountNodeSubtree(node->children[i]);
    return count;
}

void RebuildScenePolygonBuffer(Scene *scene, int32_t newTotal) {
    RenderBuffer buffer{nullptr, nullptr};
    const bool allocated = AllocateRenderBuffer(newTotal, &buffer);
    FreeMemory(scene->polygonBuffer);
    scene->polygonBuffer = buffer.block;
    scene->queueStart = buffer.queue;
    scene->totalPolygonCount = newTotal;
    if (!allocated) scene->flags &= ~static_cast<uint32_t>(SceneFlagReady);  // no queue for these polygons
}

void RebuildSceneNodeArrays(Scene *scene) {
    int32_t nodes = 0;
    for (int32_t i = 0; i < scene->meshes.count; ++i) {
        nodes += CountNodeSubtree(&static_cast<Mesh *>(scene->meshes.items[i])->node);
    }
    FreeMemory(scene->nodeDepthKeys);
    FreeMemory(scene->nodeOrder);
    scene->nodeDepthKeys = nullptr;
    scene->nodeOrder = nullptr;
    if (nodes == 0) return;
    const uint32_t bytes = static_cast<uint32_t>(static_cast<size_t>(nodes) * sizeof(uint32_t));
    scene->nodeDepthKeys = static_cast<float *>(AllocateMemory(bytes));
    scene->nodeOrder = static_cast<uint32_t *>(AllocateMemory(bytes));
    if (scene->nodeDepthKeys == nullptr || scene->nodeOrder == nullptr) {
        FreeMemory(scene->nodeDepthKeys);
        FreeMemory(scene->nodeOrder);
        scene->nodeDepthKeys = nullptr;
        scene->nodeOrder = nullptr;
        return;
    }
    ResetRadixSort(nodes, scene->nodeOrder);
}

void MarkSceneReady(Scene *scene) {
    const bool queueReady = scene->totalPolygonCount == 0 || scene->polygonBuffer != nullptr;
    const bool nodesReady =
        scene->meshes.count == 0 || (scene->nodeDepthKeys != nullptr && scene->nodeOrder != nullptr);
    if (queueReady && nodesReady) scene->flags |= SceneFlagReady;
}

void DefaultSceneHook(void *argument, int32_t index, Scene *scene) {
    if (scene == nullptr || scene->userCallback == nullptr) return;
    if (scene->valueTable == nullptr || index < 1) return;  // nothing to forward
    scene->userCallback(argument, index, kiro_round_to_int(scene->valueTable[index - 1].second));
}

extern "C" {

KIRO_API Scene *CreateScene(void) {
    auto *scene = static_cast<Scene *>(AllocateMemory(sizeof(Scene)));
    if (scene == nullptr) return nullptr;
    scene->activeCamera = -1;
    scene->hook = DefaultSceneHook;
    LinkScene(scene);
    return scene;
}
}
