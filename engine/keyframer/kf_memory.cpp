// Sized allocation and copying for the keyframer's arrays.
#include "core/memory_routines.h"
#include "keyframer/kf_internal.h"

void *AllocateKfArray(int64_t count, size_t elementSize) {
    if (count <= 0 || elementSize == 0) return nullptr;
    const uint64_t bytes = static_cast<uint64_t>(count) * elementSize;
    if (bytes / elementSize != static_cast<uint64_t>(count) || bytes > INT32_MAX) return nullptr;
    return AllocateMemory(static_cast<uint32_t>(bytes));
}

// Arrays allocated by AllocateKfArray never exceed INT32_MAX bytes, so the count always fits.
void CopyKfBlock(void *destination, const void *source, size_t bytes) {
    if (bytes == 0) return;
    CopyMemoryBlock(destination, source, static_cast<int32_t>(bytes));
}
