// The order array and render-queue slots that meshes and scenes keep in one block (not exported).
#pragma once

#include <cstddef>
#include <cstdint>

#include "kiro/render_queue.h"

// Bytes of the order array of count polygons, rounded up so that the queue after it is aligned for
// its pointers.
inline size_t RenderBufferOrderBytes(size_t count) {
    return (count * sizeof(uint32_t) + 7u) & ~static_cast<size_t>(7u);
}

// Bytes of the whole block for count polygons: the order array, then one queue slot per polygon.
inline size_t RenderBufferBytes(size_t count) {
    return RenderBufferOrderBytes(count) + count * sizeof(RenderQueueEntry);
}

struct RenderBuffer {
    uint32_t *block;          // the order array at the start of the block, null for count 0
    RenderQueueEntry *queue;  // the first queue slot, just past the order array
};

// Allocates count order indices (written as the identity) followed by count queue slots, the queue
// aligned for its pointers. Count 0 gives no block. False, with out untouched, for a negative count, a
// size beyond the allocator's range or exhausted memory.
bool AllocateRenderBuffer(int32_t count, RenderBuffer *out);
