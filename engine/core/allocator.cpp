// The engine's allocator: every record of the system comes from here, zero-filled.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "core/allocation_source.h"
#include "core/child_arrays.h"
#include "kiro/memory.h"

namespace {

#if defined(__linux__)
// A block spanning whole huge pages (a big mesh's polygons and vertices, a large frame or depth buffer)
// is streamed through every frame, and on 4 KiB pages each page of it takes a TLB entry of its own.
// Such a block starts on a huge page boundary and the system may back its whole huge pages by huge
// pages; its tail stays on small ones, so the block takes no more memory than before.
constexpr size_t kHugePage = size_t{2} << 20;

void *AllocateOnHugePages(uint32_t size) {
    void *block = std::aligned_alloc(kHugePage, (static_cast<size_t>(size) + kHugePage - 1u) & ~(kHugePage - 1u));
    if (block == nullptr) return nullptr;
    // Advice before the first touch, so that the zero fill faults the pages in as huge ones; refused
    // advice leaves small pages, which work the same.
    madvise(block, static_cast<size_t>(size) & ~(kHugePage - 1u), MADV_HUGEPAGE);
    std::memset(block, 0, size);
    return block;
}
#endif

void *SystemAllocate(uint32_t size) {
#if defined(__linux__)
    if (size >= kHugePage) {
        if (void *block = AllocateOnHugePages(size)) return block;
    }
#endif
    return std::calloc(1, size);
}
void SystemRelease(void *block) { std::free(block); }

constexpr AllocationSource kSystemSource{SystemAllocate, SystemRelease};
AllocationSource g_source = kSystemSource;

}  // namespace

void SetAllocationSource(const AllocationSource *source) { g_source = source != nullptr ? *source : kSystemSource; }

extern "C" {

KIRO_API void *AllocateMemory(uint32_t size) { return g_source.allocate(size); }
KIRO_API void *DbgAllocateMemory(uint32_t size) { return AllocateMemory(size); }
KIRO_API void FreeMemory(void *block) {
    ForgetChildArray(block);  // a children array freed by anyone is no longer the engine's
    g_source.release(block);
}
KIRO_API void DbgFreeMemory(void *block) { FreeMemory(block); }
}
