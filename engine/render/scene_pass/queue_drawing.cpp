// Drawing a filled and sorted render queue: in painter's order (farthest first) for depth-sorted
// frames, or opaque triangles first and then the sorted ones against the depth buffer.
#include "core/scene_internal.h"
#include "kiro/camera.h"
#include "kiro/mesh.h"
#include "kiro/renderer.h"
#include "kiro/viewport.h"
#include "raster/render_state.h"
#include "render/scene_pass/clipper.h"
#include "render/scene_pass/entry_drawer.h"
#include "render/scene_pass/queue_order.h"

namespace {

// A client may call the render routines itself: counts beyond the queue are limited to it, and a
// count of 0 or less (the most negative one too, which the walks could not count down from) is none.
inline int32_t LimitToQueue(int32_t count, const Scene *scene) {
    if (count <= 0) return 0;
    return count > scene->totalPolygonCount ? scene->totalPolygonCount : count;
}

// The entry at position k of the sorted order. A client's walk (Checked) passes over a position that
// names no slot of the queue, which only a queue whose lay-out failed could hold.
template <bool Checked, typename Visitor>
inline void VisitOrdered(const RenderQueueEntry *queue, const uint32_t *order, int32_t k, int32_t capacity,
                         Visitor &visit, bool depthBuffered) {
    const uint32_t slot = order[k];
    if (Checked && slot >= static_cast<uint32_t>(capacity)) return;
    visit(&queue[slot], depthBuffered);
}

// The two drawing orders, over any visitor taking (entry, depthBuffered).
template <bool Checked = false, typename Visitor>
inline void WalkDepthSortedQueue(const Scene *scene, Visitor &visit) {
    const uint32_t *order = scene->polygonBuffer;
    const RenderQueueEntry *queue = scene->queueStart;
    const int32_t capacity = scene->totalPolygonCount;
    if (Checked && (order == nullptr || queue == nullptr)) return;
    for (int32_t k = LimitToQueue(scene->queuedPolygonCount, scene) - 1; k >= 0; --k) {
        VisitOrdered<Checked>(queue, order, k, capacity, visit, false);
    }
}

template <bool Checked = false, typename Visitor>
inline void WalkDepthBufferedQueue(const Scene *scene, int32_t opaqueCount, int32_t sortedCount, Visitor &visit) {
    const uint32_t *order = scene->polygonBuffer;
    const RenderQueueEntry *queue = scene->queueStart;
    const int32_t capacity = scene->totalPolygonCount;
    if (Checked && (order == nullptr || queue == nullptr)) return;
    opaqueCount = LimitToQueue(opaqueCount, scene);
    sortedCount = LimitToQueue(sortedCount, scene);
    if (opaqueCount > 0) {
        for (int32_t position = capacity - opaqueCount; position < capacity; ++position) visit(&queue[position], true);
    }
    for (int32_t k = sortedCount - 1; k >= 0; --k) VisitOrdered<Checked>(queue, order, k, capacity, visit, true);
}

// The scene pass's own walk: a slot the scene pass did not fill since the queue was laid out holds no
// triangle and is passed over.
struct DrawQueued {
    void operator()(const RenderQueueEntry *entry, TriangleEntry draw) const {
        if (entry->mesh == nullptr || entry->polygon == nullptr) return;
        DrawQueuedPolygon(entry, draw);
    }
};

// The outcodes of a corner, from its view depth and screen position, as the projection gives them.
inline void RefreshCornerOutcode(MeshVertex *vertex, const Camera &camera) {
    const float z = vertex->viewPosition.z;
    uint32_t code;
    if (!(z > camera.nearPlane)) {
        code = ClipOutcodeNear;  // a NaN depth too: it is clipped, never drawn as it stands
    } else if (z > camera.farPlane) {
        code = ClipOutcodeFar;
    } else {
        code = ComputeScreenOutcode(vertex->screenX, vertex->screenY, CurrentClipper);
    }
    vertex->word = (vertex->word & ~static_cast<uint32_t>(VertexOutcodeMask)) | code;
}

// A client's walk, in the render state the client set (or the last frame, 2D call or delete left).
// Between the frame and this call the client may have given a polygon other corners (whose screen
// positions may date from a frame of a larger viewport), resized a viewport, or made another viewport,
// clip rectangle or camera current: each corner's outcodes are worked out again against the current
// camera and clip rectangle, so that whatever lies outside is clipped, never drawn past the target.
struct DrawClientQueued {
    const Camera *camera;
    void operator()(const RenderQueueEntry *entry, TriangleEntry draw) const {
        Mesh *mesh = entry->mesh;
        const MeshPolygon *polygon = entry->polygon;
        if (mesh == nullptr || polygon == nullptr || mesh->vertices == nullptr) return;
        for (int32_t k = 0; k < 3; ++k) {
            const uint32_t index = polygon->vertexIndex[k];
            if (index >= static_cast<uint32_t>(mesh->vertexCount)) return;
            RefreshCornerOutcode(&mesh->vertices[index], *camera);
        }
        DrawQueuedPolygon(entry, draw);
    }
};

// Whether a client's call draws the scene's queue: the scene has a queue laid out for its polygons
// (its last lay-out did not run out of memory), and the render state names a camera and a viewport
// that can be drawn into.
bool CanDrawClientQueue(const Scene *scene) {
    return (scene->flags & SceneFlagReady) && CurrentCamera != nullptr && DrawableCurrentViewport() != nullptr;
}

// Calls a visitor function per entry.
struct CallVisitor {
    QueueEntryVisitor visit;
    void operator()(const RenderQueueEntry *entry, bool depthBuffered) const { visit(entry, depthBuffered); }
};

}  // namespace

void VisitDepthSortedQueue(const Scene *scene, QueueEntryVisitor visit) {
    CallVisitor call{visit};
    WalkDepthSortedQueue(scene, call);
}

void VisitDepthBufferedQueue(const Scene *scene, int32_t opaqueCount, int32_t sortedCount, QueueEntryVisitor visit) {
    CallVisitor call{visit};
    WalkDepthBufferedQueue(scene, opaqueCount, sortedCount, call);
}

void DrawFrameDepthSorted(Scene *scene) {
    EntryDrawer<DrawQueued> draw(DrawQueued{}, false);
    WalkDepthSortedQueue(scene, draw);
}

void DrawFrameDepthBuffered(Scene *scene, int32_t opaqueCount, int32_t sortedCount) {
    EntryDrawer<DrawQueued> draw(DrawQueued{}, true);
    WalkDepthBufferedQueue(scene, opaqueCount, sortedCount, draw);
}

extern "C" {

KIRO_API void RenderSceneDepthSorted(Scene *scene) {
    if (!IsEngineScene(scene)) return;  // refused as by every scene call: its queue is no scene pass's
    if (!CanDrawClientQueue(scene)) return;
    const ClientClipScope clip(*CurrentViewport);
    EntryDrawer<DrawClientQueued> draw(DrawClientQueued{CurrentCamera}, false);
    WalkDepthSortedQueue<true>(scene, draw);
}

KIRO_API void RenderSceneDepthBuffered(Scene *scene, int32_t opaqueCount, int32_t sortedCount) {
    if (!IsEngineScene(scene)) return;  // as RenderSceneDepthSorted
    if (!CanDrawClientQueue(scene)) return;
    const ClientClipScope clip(*CurrentViewport);
    EntryDrawer<DrawClientQueued> draw(DrawClientQueued{CurrentCamera}, true);
    WalkDepthBufferedQueue<true>(scene, opaqueCount, sortedCount, draw);
}

}  // extern "C"
