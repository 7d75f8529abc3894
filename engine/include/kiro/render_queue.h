/* Kiro engine: the render queue entry, one triangle queued for the current frame. */
#ifndef KIRO_RENDER_QUEUE_H
#define KIRO_RENDER_QUEUE_H

#include "kiro/types.h"

/* The depth key stays the first field: the queue sorter reads it from every entry. Code steps
   through a queue by sizeof(RenderQueueEntry). */
typedef struct RenderQueueEntry {
    float depthKey;       /* sum (not mean) of the view z of the three corners; larger is farther */
    Mesh *mesh;           /* the mesh the triangle belongs to */
    MeshPolygon *polygon; /* the triangle */
    uint32_t flags;       /* its RenderFlags for this frame */
} RenderQueueEntry;

#endif /* KIRO_RENDER_QUEUE_H */
