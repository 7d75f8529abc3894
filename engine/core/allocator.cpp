// The engine's allocator: every record of the system comes from here, zero-filled.
#include <cstdlib>

#include "kiro/memory.h"

extern "C" {

KIRO_API void *AllocateMemory(uint32_t size) { return std::calloc(1, size); }
KIRO_API void *DbgAllocateMemory(uint32_t size) { return AllocateMemory(size); }
KIRO_API void FreeMemory(void *block) { std::free(block); }
KIRO_API void DbgFreeMemory(void *block) { FreeMemory(block); }

}
