// Drawing a filled and sorted render queue: in painter's order (farthest first) for depth-sorted
// frames, or opaque triangles first and then the sorted ones against the depth buffer.
#include "kiro/renderer.h"
#include "raster/draw_mode_table.h"
#include "render/scene_pass/clipper.h"
#include "render/scene_pass/queue_order.h"

namespace {

void DrawEntry(const RenderQueueEntry *entry, bool depthBuffered) {
    DrawQueuedPolygon(entry, LookupDrawMode(entry->flags, depthBuffered).draw);
}

// A client may call the render routines itself: counts beyond the queue are limited to it.
inline int32_t LimitToQueue(int32_t count, const Scene *scene) {
    return count > scene->totalPolygonCount ? scene->totalPolygonCount : count;
}

}  // namespace

void VisitDepthSortedQueue(const Scene *scene, QueueEntryVisitor visit) {
    const uint32_t *order = scene->polygonBuffer;
    const RenderQueueEntry *queue = scene->queueStart;
    for (int32_t k = LimitToQueue(scene->queuedPolygonCount, scene) - 1; k >= 0; --k) visit(&queue[order[k]], false);
}

void VisitDepthBufferedQueue(const Scene *scene, int32_t opaqueCount, int32_t sortedCount, QueueEntryVisitor visit) {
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

extern "C" {

KIRO_API void RenderSceneDepthSorted(Scene *scene) { VisitDepthSortedQueue(scene, DrawEntry); }

KIRO_API void RenderSceneDepthBuffered(Scene *scene, int32_t opaqueCount, int32_t sortedCount) {
    VisitDepthBufferedQueue(scene, opaqueCount, sortedCount, DrawEntry);
}

}  // extern "C"
