// Byte-wise radix sorters, least significant byte first, sharing one scratch buffer.
//
// None moves keys: each reorders a permutation of key positions. All four byte histograms come from
// one walk over the keys; a pass whose byte is the same for every key is skipped; and the long and
// float sorters stop after that walk when the incoming permutation already orders the keys (a depth
// order that persists from frame to frame costs one walk).
#include <bit>
#include <cstring>
#include <utility>

#include "core/memory_routines.h"
#include "core/radix_sort.h"
#include "kiro/render_queue.h"
#include "kiro/sort.h"

namespace {

enum class KeyOrder {
    Unsigned,  // plain byte order
    Signed,    // two's complement: top-byte buckets 128-255 go first, in their own order
    Float,     // sign and magnitude: top-byte buckets 128-255 go first, reversed, filled backwards
};

struct SorterState {
    uint32_t histogram[4][256];
    uint32_t negativeCount;
    uint32_t offset[256];
    uint32_t *scratch;
    int32_t capacity;
};

SorterState state;

// Grows the scratch buffer to exactly n entries; it never shrinks. A failed allocation leaves no
// buffer, and the sort that asked for it then leaves its permutation as it came.
bool ReserveScratch(int32_t n) {
    if (state.capacity >= n) return true;
    FreeMemory(state.scratch);
    state.scratch = nullptr;
    state.capacity = 0;
    const uint64_t bytes = static_cast<uint64_t>(n) * sizeof(uint32_t);
    if (bytes > UINT32_MAX) return false;
    state.scratch = static_cast<uint32_t *>(AllocateMemory(static_cast<uint32_t>(bytes)));
    if (state.scratch == nullptr) return false;
    state.capacity = n;
    return true;
}

inline uint32_t KeyByte(uint32_t key, int b) { return (key >> (8 * b)) & 0xFF; }

void CountKey(uint32_t key) {
    for (int b = 0; b < 4; ++b) ++state.histogram[b][KeyByte(key, b)];
}

// True when every key has the same value in byte b.
bool ByteIsCommon(int b, uint32_t n) {
    for (uint32_t v = 0; v < 256; ++v) {
        if (state.histogram[b][v] != 0) return state.histogram[b][v] == n;
    }
    return true;
}

void CountNegatives() {
    state.negativeCount = 0;
    for (uint32_t v = 128; v < 256; ++v) state.negativeCount += state.histogram[3][v];
}

void SetAscendingOffsets(const uint32_t *count, uint32_t first, uint32_t last, uint32_t start) {
    for (uint32_t v = first; v <= last; ++v) {
        state.offset[v] = start;
        start += count[v];
    }
}

void SetBucketOffsets(int b, KeyOrder order) {
    const uint32_t *count = state.histogram[b];
    if (b < 3 || order == KeyOrder::Unsigned) {
        SetAscendingOffsets(count, 0, 255, 0);
        return;
    }
    SetAscendingOffsets(count, 0, 127, state.negativeCount);
    if (order == KeyOrder::Signed) {
        SetAscendingOffsets(count, 128, 255, 0);
        return;
    }
    // Negative floats: the greatest magnitude (bucket 255) first; each offset is its bucket's end.
    uint32_t end = 0;
    for (uint32_t v = 255; v >= 128; --v) {
        end += count[v];
        state.offset[v] = end;
    }
}

// CopyMemoryBlock takes a signed 32-bit byte count; large permutations go over in pieces.
void CopyIndices(uint32_t *dest, const uint32_t *src, uint32_t n) {
    constexpr uint32_t kPiece = 0x10000000;  // entries per piece: 1 GiB
    while (n != 0) {
        const uint32_t entries = n < kPiece ? n : kPiece;
        CopyMemoryBlock(dest, src, static_cast<int32_t>(entries * sizeof(uint32_t)));
        dest += entries;
        src += entries;
        n -= entries;
    }
}

// The four scatter passes over the permutation in indices; KeyAt(i) gives key i as a 32-bit word.
template <typename KeyAt>
void RunPasses(uint32_t n, uint32_t *indices, KeyOrder order, KeyAt keyAt) {
    if (order != KeyOrder::Unsigned) CountNegatives();
    uint32_t *current = indices;
    uint32_t *next = state.scratch;
    int performed = 0;
    for (int b = 0; b < 4; ++b) {
        const bool reverseNegatives = b == 3 && order == KeyOrder::Float;
        // An all-negative float list still needs its top-byte pass: that pass reverses it.
        if (ByteIsCommon(b, n) && !(reverseNegatives && state.negativeCount == n)) continue;
        SetBucketOffsets(b, order);
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t i = current[k];
            const uint32_t v = KeyByte(keyAt(i), b);
            if (reverseNegatives && v >= 128) {
                next[--state.offset[v]] = i;
            } else {
                next[state.offset[v]++] = i;
            }
        }
        std::swap(current, next);
        ++performed;
    }
    if (performed % 2 == 1) CopyIndices(indices, current, n);
}

void ClearHistograms() { std::memset(state.histogram, 0, sizeof state.histogram); }

}  // namespace

int32_t GetRadixScratchCapacity() { return state.capacity; }

extern "C" {

KIRO_API void InitRadixSort(void) {
    FreeMemory(state.scratch);
    state.scratch = nullptr;
    state.capacity = 0;
}

KIRO_API void ReleaseRadixSort(void) {
    state.capacity = 0;
    FreeMemory(state.scratch);
    state.scratch = nullptr;
}

KIRO_API void ResetRadixSort(int32_t n, uint32_t *indices) {
    ReserveScratch(n);
    for (int32_t i = 0; i < n; ++i) indices[i] = static_cast<uint32_t>(i);
}

KIRO_API void RadixLongSorter(int32_t n, const uint32_t *keys, uint32_t *indices, int32_t signedKeys) {
    if (!ReserveScratch(n)) return;
    ClearHistograms();
    const uint32_t count = n > 0 ? static_cast<uint32_t>(n) : 0;
    bool ascending = true;
    for (uint32_t k = 0; k < count; ++k) {
        CountKey(keys[k]);
        if (k > 0 && ascending) {
            const uint32_t previous = keys[indices[k - 1]];
            const uint32_t key = keys[indices[k]];
            ascending = signedKeys ? static_cast<int32_t>(key) >= static_cast<int32_t>(previous) : key >= previous;
        }
    }
    if (count == 0 || ascending) return;
    RunPasses(count, indices, signedKeys ? KeyOrder::Signed : KeyOrder::Unsigned,
              [keys](uint32_t i) { return keys[i]; });
}

KIRO_API void RadixFloatSorter(int32_t n, const float *keys, uint32_t *indices) {
    if (!ReserveScratch(n)) return;
    ClearHistograms();
    const uint32_t count = n > 0 ? static_cast<uint32_t>(n) : 0;
    bool ascending = true;
    for (uint32_t k = 0; k < count; ++k) {
        CountKey(std::bit_cast<uint32_t>(keys[k]));
        // A pair that does not compare greater or equal (a NaN among them) counts as out of order.
        if (k > 0 && ascending) ascending = keys[indices[k]] >= keys[indices[k - 1]];
    }
    if (count == 0 || ascending) return;
    RunPasses(count, indices, KeyOrder::Float, [keys](uint32_t i) { return std::bit_cast<uint32_t>(keys[i]); });
}

KIRO_API void RadixQueueSorter(int32_t n, const RenderQueueEntry *entries, uint32_t *order) {
    const bool haveScratch = ReserveScratch(n);
    ClearHistograms();
    const uint32_t count = n > 0 ? static_cast<uint32_t>(n) : 0;
    for (uint32_t k = 0; k < count; ++k) {
        CountKey(std::bit_cast<uint32_t>(entries[k].depthKey));
        order[k] = k;
    }
    if (count == 0 || !haveScratch) return;
    RunPasses(count, order, KeyOrder::Float,
              [entries](uint32_t i) { return std::bit_cast<uint32_t>(entries[i].depthKey); });
}
}
