// One block per render buffer: an order array of 32-bit indices, then the queue entries.
#include "core/render_buffer.h"

#include <cstddef>

#include "kiro/memory.h"
#include "kiro/sort.h"

bool AllocateRenderBuffer(int32_t count, RenderBuffer *out, int64_t slots) {
    if (count < 0) return false;
    if (count == 0) {
        out->block = nullptr;
        out->queue = nullptr;
        return true;
    }
    if (slots < count) slots = count;
    slots += slots & 1;  // even: the order array then needs no padding before the queue
    // The block's size in 64 bits first: a 32-bit size_t (a WebAssembly build) would wrap.
    if (static_cast<uint64_t>(slots) * (sizeof(uint32_t) + sizeof(RenderQueueEntry)) > UINT32_MAX) return false;
    const size_t n = static_cast<size_t>(slots);
    const size_t orderBytes = RenderBufferOrderBytes(n);
    const size_t total = RenderBufferBytes(n);
    if (total > UINT32_MAX) return false;
    auto *block = static_cast<uint32_t *>(AllocateMemory(static_cast<uint32_t>(total)));
    if (block == nullptr) return false;
    ResetRadixSort(static_cast<int32_t>(slots), block);
    out->block = block;
    out->queue = reinterpret_cast<RenderQueueEntry *>(reinterpret_cast<unsigned char *>(block) + orderBytes);
    return true;
}
