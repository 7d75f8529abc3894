// One block per render buffer: an order array of 32-bit indices, then the queue entries.
#include "core/render_buffer.h"

#include <cstddef>

#include "kiro/memory.h"
#include "kiro/sort.h"

bool AllocateRenderBuffer(int32_t count, RenderBuffer *out) {
    if (count < 0) return false;
    if (count == 0) {
        out->block = nullptr;
        out->queue = nullptr;
        return true;
    }
    const size_t n = static_cast<size_t>(count);
    const size_t orderBytes = RenderBufferOrderBytes(n);
    const size_t total = RenderBufferBytes(n);
    if (total > UINT32_MAX) return false;
    auto *block = static_cast<uint32_t *>(AllocateMemory(static_cast<uint32_t>(total)));
    if (block == nullptr) return false;
    ResetRadixSort(count, block);
    out->block = block;
    out->queue = reinterpret_cast<RenderQueueEntry *>(reinterpret_cast<unsigned char *>(block) + orderBytes);
    return true;
}
