// Drawing a filled and sorted render queue: in painter's order (farthest first) for depth-sorted
// frames, or opaque triangles first and then the sorted ones against the depth buffer.
#include "core/scene_internal.h"
#include "kiro/renderer.h"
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

// The two drawing orders, over any visitor taking (entry, depthBuffered).
template <typename Visitor>
inline void WalkDepthSortedQueue(const Scene *scene, Visitor &visit) {
    const uint32_t *order = scene->polygonBuffer;
    const RenderQueueEntry *queue = scene->queueStart;
    for (int32_t k = LimitToQueue(scene->queuedPolygonCount, scene) - 1; k >= 0; --k) visit(&queue[order[k]], false);
}

template <typename Visitor>
inline void WalkDepthBufferedQueue(const Scene *scene, int32_t opaqueCount, int32_t sortedCount, Visitor &visit) {
    const uint32_t *order = scene->polygonBuffer;
    const RenderQueueEntry *queue = scene->queueStart;
    const int32_t capacity = scene->totalPolygonCount;
    opaqueCount = LimitToQueue(opaqueCount, scene);
    sortedCount = LimitToQueue(sortedCount, scene);
    if (opaqueCount > 0) {
        for (int32_t position = capacity - opaqueCount; position < capacity; ++position) visit(&queue[position], true);
    }
    for (int32_t k = sortedCount - 1; k >= 0; --k) visit(&queue[order[k]], true);
}

// A client may call the render routines itself, with counts of its own: a slot the scene pass did not
// fill since the queue was laid out holds no triangle and is passed over.
struct DrawQueued {
    void operator()(const RenderQueueEntry *entry, TriangleEntry draw) const {
        if (entry->mesh == nullptr || entry->polygon == nullptr) return;
        DrawQueuedPolygon(entry, draw);
    }
};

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

extern "C" {

KIRO_API void RenderSceneDepthSorted(Scene *scene) {
    if (!IsEngineScene(scene)) return;  // refused as by every scene call: its queue is no scene pass's
    EntryDrawer<DrawQueued> draw(DrawQueued{}, false);
    WalkDepthSortedQueue(scene, draw);
}

KIRO_API void RenderSceneDepthBuffered(Scene *scene, int32_t opaqueCount, int32_t sortedCount) {
    if (!IsEngineScene(scene)) return;  // as RenderSceneDepthSorted
    EntryDrawer<DrawQueued> draw(DrawQueued{}, true);
    WalkDepthBufferedQueue(scene, opaqueCount, sortedCount, draw);
}

}  // extern "C"
