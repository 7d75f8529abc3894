// Fills: a plain 32-bit implementation and a 64-bit one, chosen by CpuFeatureFlags bit 0.
//
// Stores go through memcpy so that any destination alignment is allowed; the compiler turns each
// into one move of the stated width. The 64-bit values live in general-purpose registers, which
// share no state with the floating-point unit, so nothing needs releasing afterwards.
#include <cstring>

#include "core/memory.h"

namespace {

inline void Store16(uint8_t *p, uint16_t v) { std::memcpy(p, &v, sizeof v); }
inline void Store32(uint8_t *p, uint32_t v) { std::memcpy(p, &v, sizeof v); }
inline void Store64(uint8_t *p, uint64_t v) { std::memcpy(p, &v, sizeof v); }

void FillBytesPlain(uint8_t *p, uint8_t value, uint32_t count) {
    const uint32_t pattern = value * 0x01010101u;
    for (uint32_t i = count / 4; i != 0; --i, p += 4) Store32(p, pattern);
    for (uint32_t i = count % 4; i != 0; --i) *p++ = value;
}

void FillBytesWide(uint8_t *p, uint8_t value, uint32_t count) {
    const uint64_t pattern = value * 0x0101010101010101ull;
    for (uint32_t i = count / 16; i != 0; --i, p += 16) {
        Store64(p, pattern);
        Store64(p + 8, pattern);
    }
    for (uint32_t i = count % 16; i != 0; --i) *p++ = value;
}

void FillWordsPlain(uint8_t *p, uint16_t value, uint32_t words) {
    const uint32_t pattern = value * 0x00010001u;
    for (uint32_t i = words / 2; i != 0; --i, p += 4) Store32(p, pattern);
    if (words % 2) Store16(p, value);
}

void FillWordsWide(uint8_t *p, uint16_t value, uint32_t words) {
    const uint64_t pattern = value * 0x0001000100010001ull;
    for (uint32_t i = words / 8; i != 0; --i, p += 16) {
        Store64(p, pattern);
        Store64(p + 8, pattern);
    }
    for (uint32_t i = words % 8; i != 0; --i, p += 2) Store16(p, value);
}

void FillDwordsPlain(uint8_t *p, uint32_t value, uint32_t dwords) {
    for (uint32_t i = dwords; i != 0; --i, p += 4) Store32(p, value);
}

void FillDwordsWide(uint8_t *p, uint32_t value, uint32_t dwords) {
    const uint64_t pattern = value * 0x0000000100000001ull;
    for (uint32_t i = dwords / 4; i != 0; --i, p += 16) {
        Store64(p, pattern);
        Store64(p + 8, pattern);
    }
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
