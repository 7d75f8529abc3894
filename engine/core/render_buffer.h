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

// Allocates a block for count polygons, or for slots when that is more (room for polygons to come):
// its order indices, written as the identity over every slot, then as many queue slots, the queue
// aligned for its pointers. The slot count is rounded up to an even one, which the order array then
// fills exactly, so that it reads back from where the queue starts (RenderBufferSlots). Count 0 gives
// no block. False, with out untouched, for a negative count, a size beyond the allocator's range or
// exhausted memory.
bool AllocateRenderBuffer(int32_t count, RenderBuffer *out, int64_t slots = 0);

// The polygons a block of AllocateRenderBuffer holds.
inline int64_t RenderBufferSlots(const RenderBuffer &buffer) {
    return (reinterpret_cast<const unsigned char *>(buffer.queue) -
            reinterpret_cast<const unsigned char *>(buffer.block)) /
           static_cast<int64_t>(sizeof(uint32_t));
}
