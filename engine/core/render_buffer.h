// The order array and render-queue slots that meshes and scenes keep in one block (not exported).
#pragma once

#include <cstdint>

#include "kiro/render_queue.h"

struct RenderBuffer {
    uint32_t *block;          // the order array at the start of the block, null for count 0
    RenderQueueEntry *queue;  // the first queue slot, just past the order array
};

// Allocates count order indices (written as the identity) followed by count queue slots, the queue
// aligned for its pointers. Count 0 gives no block. False, with out untouched, for a negative count, a
// size beyond the allocator's range or exhausted memory.
bool AllocateRenderBuffer(int32_t count, RenderBuffer *out);
