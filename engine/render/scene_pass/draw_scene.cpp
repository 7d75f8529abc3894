// DrawScene: one frame of a scene, from the checks that it can be drawn to the drawn render queue.
#include "core/camera_internal.h"
#include "core/hierarchy_walk.h"
#include "core/scene_internal.h"
#include "kiro/camera.h"
#include "kiro/light.h"
#include "kiro/renderer.h"
#include "kiro/sort.h"
#include "raster/render_state.h"
#include "render/scene_pass/mesh_processors.h"
#include "render/scene_pass/mesh_projection.h"
#include "render/scene_pass/queue_order.h"
#include "render/scene_pass/scene_pass.h"

namespace {

constexpr uint32_t LeftOutOfFrame = MeshFlagSkipped | MeshFlagHidden | MeshFlagCulled;  // 0x26000

// Runs the processor of the mesh's kind and lighting; the number of triangles it queued.
int32_t QueueMeshOfKind(Mesh *mesh) {
    const int32_t lit = (mesh->flags & MeshShadeMask) == MeshShadeUnlit ? 0 : 1;
    switch (mesh->kind) {
    case MeshKindRigid:
        SetupMeshProjection(mesh, CurrentViewport, CurrentCamera);
        return MeshProcessorTable[0 + lit](mesh);
    case MeshKindSkinned:
        CalcSkeletonPose(mesh);
        if (mesh->flags & MeshFlagCulled) return 0;
        SkinAndProjectMesh(mesh, CurrentViewport, CurrentCamera);
        CalcSkinnedFaceNormals(mesh);
        return MeshProcessorTable[2 + lit](mesh);
    case MeshKindBillboard:
        SetupMeshProjection(mesh, CurrentViewport, CurrentCamera);
        return MeshProcessorTable[4 + lit](mesh);
    default: return 0;
    }
}

void CopyWorkingPositions(Scene *scene, Camera *camera) {
    camera->eyeWorking = camera->eye;
    camera->targetWorking = camera->target;
    for (int32_t i = 0; i < scene->meshes.count; ++i) {
        Light **lights = static_cast<Mesh *>(scene->meshes.items[i])->lights;
        if (lights == nullptr) continue;
        for (int32_t k = 0; k < KIRO_MESH_MAX_LIGHTS && lights[k] != nullptr; ++k) {
            lights[k]->positionWorking = lights[k]->position;
            lights[k]->targetWorking = lights[k]->target;
        }
    }
}

}  // namespace

void BuildRenderQueueNode(Scene *scene, NodeHeader *node) {
    WalkNodeTree(node, [scene](NodeHeader *at) {
        if ((at->type & NodeTypeMask) != NodeTypeMesh) return false;  // nothing below a camera or light is queued
        Mesh *mesh = reinterpret_cast<Mesh *>(at);
        if (!(mesh->flags & LeftOutOfFrame)) scene->queuedPolygonCount += QueueMeshOfKind(mesh);
        return true;
    });
}

int32_t BuildRenderQueue(Scene *scene) {
    NoteSceneDrawn(scene);  // the pass writes the node arrays and the queue; the next rebuild undoes it
    Camera *camera = CurrentCamera;
    CopyWorkingPositions(scene, camera);
    CalcSceneWorldMatrices(scene);
    AdjustCameraFocale(CurrentViewport, camera);
    UpdateCameraViewMatrix(camera);
    CalcModelViewMatrices(scene);

    const int32_t count = scene->meshes.count;
    const bool depthBuffered = (CurrentViewport->flags & VIEWPORT_DEPTH_BUFFER) != 0;
    if (depthBuffered) {
        // Nearest top-level mesh first, starting from last frame's order: an unchanged order costs one pass.
        for (int32_t i = 0; i < count; ++i) {
            scene->nodeDepthKeys[i] = static_cast<Mesh *>(scene->meshes.items[i])->modelViewMatrix.m[2][3];
        }
        RadixFloatSorter(count, scene->nodeDepthKeys, scene->nodeOrder);
    }
    scene->visibleMeshCount = 0;
    for (int32_t j = 0; j < count; ++j) {
        const int32_t index = depthBuffered ? static_cast<int32_t>(scene->nodeOrder[j]) : j;
        Mesh *mesh = static_cast<Mesh *>(scene->meshes.items[index]);
        if (mesh->node.childCount > 0) {
            BuildRenderQueueNode(scene, &mesh->node);
            continue;
        }
        if (mesh->flags & LeftOutOfFrame) continue;
        ++scene->visibleMeshCount;
        scene->queuedPolygonCount += QueueMeshOfKind(mesh);
    }
    return scene->totalPolygonCount != 0 ? 1 : 0;
}

extern "C" {

KIRO_API void DrawScene(Scene *scene) {
    // A record CreateScene did not make is refused, as by every scene call: it has no buffers the
    // engine laid out, so nothing of it is read and nothing drawn.
    if (!IsEngineScene(scene)) return;
    Viewport *viewport = scene->viewport;
    if (!(scene->flags & SceneFlagReady) || scene->meshes.count == 0 || scene->cameras.count == 0 ||
        viewport == nullptr || scene->activeCamera == -1 || !(viewport->flags & VIEWPORT_DRAWABLE)) {
        return;
    }
    Camera *camera = SearchCameraByIndex(scene, scene->activeCamera);
    if (camera == nullptr) return;  // an active index that names no camera draws nothing
    SetRenderInfos(viewport, camera);
    scene->queuedPolygonCount = 0;
    const bool depthBuffered = (viewport->flags & VIEWPORT_DEPTH_BUFFER) != 0;
    StartRenderQueue(scene->queueStart, scene->totalPolygonCount, depthBuffered);
    if (!BuildRenderQueue(scene)) return;
    KeepOnlyFrameSlots(scene, QueueCursors.sortedCount, QueueCursors.opaqueCount);
    uint32_t *order = scene->polygonBuffer;
    if (depthBuffered) {
        RadixQueueSorter(QueueCursors.sortedCount, scene->queueStart, order);
        DrawFrameDepthBuffered(scene, QueueCursors.opaqueCount, QueueCursors.sortedCount);
    } else {
        RadixQueueSorter(scene->queuedPolygonCount, scene->queueStart, order);
        DrawFrameDepthSorted(scene);
    }
}

}  // extern "C"
