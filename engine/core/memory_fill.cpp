// Fills: a plain 32-bit implementation and a wide one, chosen by CpuFeatureFlags bit 0.
//
// Stores go through memcpy (or unaligned vector stores) so that any destination alignment is allowed.
// The wide path writes 16 bytes per store from an SSE2 register, which every x86-64 processor has;
// SSE registers share no state with the x87 unit, so nothing needs releasing afterwards. Both paths
// write exactly the same bytes.
#include <cstring>

#include <emmintrin.h>

#include "core/memory_routines.h"

namespace {

inline void Store16(uint8_t *p, uint16_t v) { std::memcpy(p, &v, sizeof v); }
inline void Store32(uint8_t *p, uint32_t v) { std::memcpy(p, &v, sizeof v); }

// blocks 16-byte copies of pattern from p, four to a step; returns the end.
inline uint8_t *FillBlocks16(uint8_t *p, __m128i pattern, uint32_t blocks) {
    for (; blocks >= 4; blocks -= 4, p += 64) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p), pattern);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p + 16), pattern);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p + 32), pattern);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p + 48), pattern);
    }
    for (; blocks != 0; --blocks, p += 16) _mm_storeu_si128(reinterpret_cast<__m128i *>(p), pattern);
    return p;
}

void FillBytesPlain(uint8_t *p, uint8_t value, uint32_t count) {
    const uint32_t pattern = value * 0x01010101u;
    for (uint32_t i = count / 4; i != 0; --i, p += 4) Store32(p, pattern);
    for (uint32_t i = count % 4; i != 0; --i) *p++ = value;
}

void FillBytesWide(uint8_t *p, uint8_t value, uint32_t count) {
    p = FillBlocks16(p, _mm_set1_epi8(static_cast<char>(value)), count / 16);
    for (uint32_t i = count % 16; i != 0; --i) *p++ = value;
}

void FillWordsPlain(uint8_t *p, uint16_t value, uint32_t words) {
    const uint32_t pattern = value * 0x00010001u;
    for (uint32_t i = words / 2; i != 0; --i, p += 4) Store32(p, pattern);
    if (words % 2) Store16(p, value);
}

void FillWordsWide(uint8_t *p, uint16_t value, uint32_t words) {
    p = FillBlocks16(p, _mm_set1_epi16(static_cast<short>(value)), words / 8);
    for (uint32_t i = words % 8; i != 0; --i, p += 2) Store16(p, value);
}

void FillDwordsPlain(uint8_t *p, uint32_t value, uint32_t dwords) {
    for (uint32_t i = dwords; i != 0; --i, p += 4) Store32(p, value);
}

void FillDwordsWide(uint8_t *p, uint32_t value, uint32_t dwords) {
    p = FillBlocks16(p, _mm_set1_epi32(static_cast<int>(value)), dwords / 4);
    for (uint32_t i = dwords % 4; i != 0; --i, p += 4) Store32(p, value);
}

// Indexed by CpuFeatureFlags bit 0.
using FillBytesPath = void (*)(uint8_t *, uint8_t, uint32_t);
using FillWordsPath = void (*)(uint8_t *, uint16_t, uint32_t);
using FillDwordsPath = void (*)(uint8_t *, uint32_t, uint32_t);
constexpr FillBytesPath kFillBytesPaths[2] = {FillBytesPlain, FillBytesWide};
constexpr FillWordsPath kFillWordsPaths[2] = {FillWordsPlain, FillWordsWide};
constexpr FillDwordsPath kFillDwordsPaths[2] = {FillDwordsPlain, FillDwordsWide};

inline uint32_t WidePathIndex() { return CpuFeatureFlags & CpuFeatureWide64; }

}  // namespace

void *FillMemory8(void *dest, uint8_t value, int32_t count) {
    if (dest == nullptr || count < 1) return dest;
    kFillBytesPaths[WidePathIndex()](static_cast<uint8_t *>(dest), value, static_cast<uint32_t>(count));
    return dest;
}

void *FillMemory16(void *dest, uint16_t value, int32_t countBytes) {
    if (dest == nullptr || countBytes < 1) return dest;
    kFillWordsPaths[WidePathIndex()](static_cast<uint8_t *>(dest), value, static_cast<uint32_t>(countBytes) / 2);
    return dest;
}

void *FillMemory32(void *dest, uint32_t value, int32_t countBytes) {
    if (dest == nullptr || countBytes < 1) return dest;
    kFillDwordsPaths[WidePathIndex()](static_cast<uint8_t *>(dest), value, static_cast<uint32_t>(countBytes) / 4);
    return dest;
}
