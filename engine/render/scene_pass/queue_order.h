// The order in which a filled render queue is drawn, apart from the drawing itself.
#pragma once

#include <cstdint>

#include "kiro/render_queue.h"
#include "kiro/scene.h"

// Called once per entry to draw, in drawing order; depthBuffered picks the entry's odd slot.
typedef void (*QueueEntryVisitor)(const RenderQueueEntry *entry, bool depthBuffered);

// Depth-sorted frame: the queued entries by descending depth key (the sorter's order read backwards).
void VisitDepthSortedQueue(const Scene *scene, QueueEntryVisitor visit);
// Depth-buffered frame: the opaque entries in storage order from capacity - opaqueCount up, then the
// sorted ones by descending depth key. Counts beyond the queue are limited to it.
void VisitDepthBufferedQueue(const Scene *scene, int32_t opaqueCount, int32_t sortedCount, QueueEntryVisitor visit);

// The scene pass's own drawing of the queue it has just filled, in the render state it has just set:
// every slot it reads was written by this frame, so nothing is checked again.
void DrawFrameDepthSorted(Scene *scene);
void DrawFrameDepthBuffered(Scene *scene, int32_t opaqueCount, int32_t sortedCount);
