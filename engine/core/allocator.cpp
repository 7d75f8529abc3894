// The engine's allocator: every record of the system comes from here, zero-filled.
#include <cstdlib>

#include "core/allocation_source.h"
#include "kiro/memory.h"

namespace {

void *SystemAllocate(uint32_t size) { return std::calloc(1, size); }
void SystemRelease(void *block) { std::free(block); }

constexpr AllocationSource kSystemSource{SystemAllocate, SystemRelease};
AllocationSource g_source = kSystemSource;

}  // namespace

void SetAllocationSource(const AllocationSource *source) { g_source = source != nullptr ? *source : kSystemSource; }

extern "C" {

KIRO_API void *AllocateMemory(uint32_t size) { return g_source.allocate(size); }
KIRO_API void *DbgAllocateMemory(uint32_t size) { return AllocateMemory(size); }
KIRO_API void FreeMemory(void *block) { g_source.release(block); }
KIRO_API void DbgFreeMemory(void *block) { FreeMemory(block); }
}
