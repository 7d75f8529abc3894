// Table-driven square root and reciprocal square root for normals, lighting and bounding radii.
//
// Each table holds, for the 1024 floats from 0.5 to just under 2 that differ in the exponent's low
// bit and the nine highest mantissa bits, the ten mantissa bits 13 to 22 of the function's value.
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "core/fast_sqrt.h"

namespace {

constexpr uint32_t kTableSize = 1024;
constexpr uint32_t kTableMantissaMask = 0x007FE000;
constexpr uint32_t kExponentMask = 0x7F800000;

struct FastTable {
    bool built;
    uint32_t entry[kTableSize];
};

FastTable rsqrtTable;
FastTable sqrtTable;

inline float TableArgument(uint32_t i) { return std::bit_cast<float>(0x3F000000u | (i << 14)); }
inline uint32_t TableIndex(uint32_t bits) { return (bits >> 14) & 0x3FF; }

}  // namespace

void InitFastRSqrtTable() {
    if (rsqrtTable.built) return;
    for (uint32_t i = 0; i < kTableSize; ++i) {
        const float root = std::sqrt(TableArgument(i));
        const float reciprocal = 1.0f / root;
        rsqrtTable.entry[i] = std::bit_cast<uint32_t>(reciprocal) & kTableMantissaMask;
    }
    // 1/sqrt(1) = 1 would give mantissa 0 under the exponent of 0.5; the largest mantissa keeps the
    // result just below 1 instead.
    rsqrtTable.entry[512] = kTableMantissaMask;
    rsqrtTable.built = true;
}

void InitFastSqrtTable() {
    if (sqrtTable.built) return;
    for (uint32_t i = 0; i < kTableSize; ++i) {
        sqrtTable.entry[i] = std::bit_cast<uint32_t>(std::sqrt(TableArgument(i))) & kTableMantissaMask;
    }
    sqrtTable.built = true;
}

float CalcFastRSqrt(float x) {
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    const uint32_t exponent = ((0xBE000000u - (bits & kExponentMask)) >> 1) & kExponentMask;
    return std::bit_cast<float>(exponent | rsqrtTable.entry[TableIndex(bits)]);
}

float CalcFastSqrt(float x) {
    const float magnitude = std::fabs(x);
    // The refinement divides by x: zero, denormals, infinities and NaN take the exact root instead.
    if (!(magnitude >= FLT_MIN && magnitude <= FLT_MAX)) return std::sqrt(magnitude);
    const uint32_t bits = std::bit_cast<uint32_t>(magnitude);
    const uint32_t exponent = (((bits & kExponentMask) + 0x3F800000u) >> 1) & kExponentMask;
    const float y = std::bit_cast<float>(exponent | sqrtTable.entry[TableIndex(bits)]);
    return y * (3.0f - y * y / magnitude) * 0.5f;
}
