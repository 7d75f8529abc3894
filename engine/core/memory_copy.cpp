// CopyMemoryBlock: forward copy through one of three paths chosen by CpuFeatureFlags.
//
//   plain      count/4 32-bit moves, then count mod 4 bytes
//   wide       (64-bit registers, 32768 bytes or more) 64-byte blocks of eight 8-byte loads then
//              eight 8-byte stores, then count mod 64 bytes
//   streaming  (prefetch and non-temporal stores) tuned by size: in-cache below 64 KB, cache-bypassing
//              stores below 197 KB, and above that 8 KB of source touched ahead of each 128 blocks;
//              blocks move through SSE2 registers, 16 bytes at a time where the alignment allows
#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstring>

#include "core/memory_routines.h"

namespace {

constexpr uint32_t kBlockBytes = 64;
constexpr uint32_t kWideMinimumBytes = 32768;
constexpr uint32_t kNoAlignAbove = 32768;  // the window (32768, 65536] copies unaligned
constexpr uint32_t kNoAlignUpTo = 65536;
constexpr uint32_t kInCacheBlockLimit = 1024;   // below 64 KB
constexpr uint32_t kUncachedBlockLimit = 3152;  // below 197 KB
constexpr uint32_t kTouchBlocks = 128;          // 8192 source bytes touched per round
constexpr uintptr_t kPrefetchDistance = 568;

// A 64-byte block held in four SSE registers between its loads and its stores.
struct Block {
    __m128i part[4];
};

inline Block LoadBlock(const uint8_t *src) {
    Block b;
    for (int i = 0; i < 4; ++i) b.part[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 16 * i));
    return b;
}

inline void StoreBlock(uint8_t *dest, const Block &b) {
    for (int i = 0; i < 4; ++i) _mm_storeu_si128(reinterpret_cast<__m128i *>(dest + 16 * i), b.part[i]);
}

inline void StreamQword(uint8_t *dest, __m128i value) {
    _mm_stream_si64(reinterpret_cast<long long *>(dest), _mm_cvtsi128_si64(value));
}

// Non-temporal stores bypass the cache, so a large destination does not evict the working set.
// The widest store the destination's alignment allows: 16-byte stores when it is 16-aligned, 8-byte
// stores at both ends around three 16-byte ones when it is 8-aligned, else eight 8-byte stores.
enum class StreamAlignment { Sixteen, Eight, None };

template <StreamAlignment alignment>
inline void StreamBlock(uint8_t *dest, const Block &b) {
    if constexpr (alignment == StreamAlignment::Sixteen) {
        for (int i = 0; i < 4; ++i) _mm_stream_si128(reinterpret_cast<__m128i *>(dest + 16 * i), b.part[i]);
    } else if constexpr (alignment == StreamAlignment::Eight) {
        StreamQword(dest, b.part[0]);
        for (int i = 0; i < 3; ++i) {
            const __m128i straddle = _mm_or_si128(_mm_srli_si128(b.part[i], 8), _mm_slli_si128(b.part[i + 1], 8));
            _mm_stream_si128(reinterpret_cast<__m128i *>(dest + 8 + 16 * i), straddle);
        }
        StreamQword(dest + 56, _mm_srli_si128(b.part[3], 8));
    } else {
        for (int i = 0; i < 4; ++i) {
            StreamQword(dest + 16 * i, b.part[i]);
            StreamQword(dest + 16 * i + 8, _mm_srli_si128(b.part[i], 8));
        }
    }
}

// A prefetch never faults, so the hint may point past the source; the address is formed as an
// integer because a pointer beyond the object would be undefined.
inline void PrefetchAhead(const uint8_t *src) {
    _mm_prefetch(reinterpret_cast<const char *>(reinterpret_cast<uintptr_t>(src) + kPrefetchDistance), _MM_HINT_NTA);
}

// Reads one word in every 64 bytes of the next round's source, from its end down, so the whole
// 8 KB is in the cache before the stores start.
inline void TouchSource(const uint8_t *src) {
    for (uint32_t offset = kTouchBlocks * kBlockBytes; offset != 0;) {
        offset -= kBlockBytes;
        uint32_t word;
        std::memcpy(&word, src + offset, sizeof word);
        __asm__ volatile("" : : "r"(word));
    }
}

inline void CopyTailWords(uint8_t *&dest, const uint8_t *&src, uint32_t count) {
    for (uint32_t i = count / 4; i != 0; --i, dest += 4, src += 4) std::memcpy(dest, src, 4);
    for (uint32_t i = count % 4; i != 0; --i) *dest++ = *src++;
}

void CopyPlain(uint8_t *dest, const uint8_t *src, uint32_t count) { CopyTailWords(dest, src, count); }

// The 64-bit path moves each block through eight 64-bit registers: all loads first, then all stores.
void CopyWide(uint8_t *dest, const uint8_t *src, uint32_t count) {
    for (uint32_t b = count / kBlockBytes; b != 0; --b, dest += kBlockBytes, src += kBlockBytes) {
        uint64_t word[8];
        for (int i = 0; i < 8; ++i) std::memcpy(&word[i], src + 8 * i, 8);
        for (int i = 0; i < 8; ++i) std::memcpy(dest + 8 * i, &word[i], 8);
    }
    for (uint32_t i = count % kBlockBytes; i != 0; --i) *dest++ = *src++;
}

template <StreamAlignment alignment>
void CopyStreamingBlocks(uint8_t *&dest, const uint8_t *&src, uint32_t blocks) {
    for (; blocks != 0; --blocks, dest += kBlockBytes, src += kBlockBytes) {
        PrefetchAhead(src);
        StreamBlock<alignment>(dest, LoadBlock(src));
    }
}

template <StreamAlignment alignment>
void CopyTouchedBlocks(uint8_t *&dest, const uint8_t *&src, uint32_t blocks) {
    for (; blocks >= kTouchBlocks; blocks -= kTouchBlocks) {
        TouchSource(src);
        for (uint32_t b = 0; b < kTouchBlocks; ++b, dest += kBlockBytes, src += kBlockBytes) {
            StreamBlock<alignment>(dest, LoadBlock(src));
        }
    }
    CopyStreamingBlocks<alignment>(dest, src, blocks);
}

using BlockCopy = void (*)(uint8_t *&, const uint8_t *&, uint32_t);

BlockCopy ForAlignment(const uint8_t *dest, BlockCopy sixteen, BlockCopy eight, BlockCopy none) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(dest);
    if ((address & 15) == 0) return sixteen;
    if ((address & 7) == 0) return eight;
    return none;
}

void CopyStreaming(uint8_t *dest, const uint8_t *src, uint32_t n) {
    if (n >= kBlockBytes) {
        if (!(n > kNoAlignAbove && n <= kNoAlignUpTo)) {
            const uint32_t head = static_cast<uint32_t>(-reinterpret_cast<uintptr_t>(dest) & 7u);
            for (uint32_t i = 0; i < head; ++i) *dest++ = *src++;
            n -= head;
        }
        uint32_t blocks = n / kBlockBytes;
        if (blocks < kInCacheBlockLimit) {
            for (; blocks != 0; --blocks, dest += kBlockBytes, src += kBlockBytes) {
                PrefetchAhead(src);
                StoreBlock(dest, LoadBlock(src));
            }
        } else if (blocks < kUncachedBlockLimit) {
            ForAlignment(dest, CopyStreamingBlocks<StreamAlignment::Sixteen>,
                         CopyStreamingBlocks<StreamAlignment::Eight>,
                         CopyStreamingBlocks<StreamAlignment::None>)(dest, src, blocks);
        } else {
            ForAlignment(dest, CopyTouchedBlocks<StreamAlignment::Sixteen>, CopyTouchedBlocks<StreamAlignment::Eight>,
                         CopyTouchedBlocks<StreamAlignment::None>)(dest, src, blocks);
        }
    }
    CopyTailWords(dest, src, n % kBlockBytes);
    // The non-temporal stores must be visible to every later load before the copy counts as done.
    _mm_sfence();
}

enum CopyPath { kCopyPlain, kCopyWide, kCopyStreaming };
using CopyFunction = void (*)(uint8_t *, const uint8_t *, uint32_t);
constexpr CopyFunction kCopyPaths[] = {CopyPlain, CopyWide, CopyStreaming};

CopyPath ChooseCopyPath(uint32_t count) {
    if (CpuFeatureFlags & (CpuFeatureStreaming | CpuFeature3DNowExt)) return kCopyStreaming;
    if ((CpuFeatureFlags & CpuFeatureWide64) && count >= kWideMinimumBytes) return kCopyWide;
    return kCopyPlain;
}

}  // namespace

void *CopyMemoryBlock(void *dest, const void *src, int32_t count) {
    if (dest == nullptr || src == nullptr || count < 1) return nullptr;
    const uint32_t n = static_cast<uint32_t>(count);
    kCopyPaths[ChooseCopyPath(n)](static_cast<uint8_t *>(dest), static_cast<const uint8_t *>(src), n);
    return dest;
}
