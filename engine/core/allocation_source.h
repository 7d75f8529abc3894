// The memory source under AllocateMemory and FreeMemory, replaceable so that tests can fail a chosen
// allocation, count what is still held and watch the bytes around each block.
#pragma once

#include <cstdint>

struct AllocationSource {
    void *(*allocate)(uint32_t size);  // size bytes, zero-filled, or null
    void (*release)(void *block);      // a block of allocate, or null (then nothing)
};

// Installs another source (null restores the system's); blocks must go back to the source they came
// from, so a test installs its own before it allocates and restores the system's after it freed all.
void SetAllocationSource(const AllocationSource *source);
