// Truncating division by a small divisor through a multiply: the last perspective run of every
// textured span divides by its length, and a hardware division costs more than the rest of a short span.
#pragma once

#include <array>
#include <cstdint>

#include <emmintrin.h>

// Reciprocals for divisors 1 to 16: m = ceil(2^(32 + l) / d) with 2^l >= d. For every n < 2^32,
// floor(n x m / 2^(32 + l)) is exactly floor(n / d), and m < 2^33 keeps n x m (n <= 2^31) in 64 bits.
struct SmallReciprocal {
    uint64_t multiplier;
    uint32_t shift;
};

constexpr std::array<SmallReciprocal, 17> MakeSmallReciprocals() {
    std::array<SmallReciprocal, 17> table{};
    for (uint32_t d = 1; d <= 16; ++d) {
        uint32_t l = 0;
        while ((1u << l) < d) ++l;
        const uint64_t power = uint64_t{1} << (32 + l);
        table[d] = {(power + d - 1) / d, 32 + l};
    }
    return table;
}

inline constexpr std::array<SmallReciprocal, 17> SmallReciprocals = MakeSmallReciprocals();

// n / d rounded toward zero, as the integer division operator gives it, for 1 <= d <= 16.
constexpr int32_t DivideBySmall(int32_t n, int32_t d) {
    const SmallReciprocal &r = SmallReciprocals[static_cast<uint32_t>(d)];
    // The sign handled with a mask, not a branch: the differences a span divides go either way.
    const uint32_t sign = 0u - (static_cast<uint32_t>(n) >> 31);  // all ones for a negative n
    const uint32_t magnitude = (static_cast<uint32_t>(n) ^ sign) - sign;
    const uint32_t quotient = static_cast<uint32_t>((magnitude * r.multiplier) >> r.shift);
    return static_cast<int32_t>((quotient ^ sign) - sign);
}

// The same division for two dividends at once in one register, by multipliers of 32 bits: for
// magnitudes up to 2^31 (INT32_MIN's included), m = ceil(2^(31 + l) / d) with 2^l >= d is below 2^32
// and floor(n x m / 2^(31 + l)) is exactly floor(n / d) (m d - 2^(31 + l) < d <= 2^l), so one unsigned
// 32 x 32-bit multiply per lane does.
struct PairReciprocal {
    uint32_t multiplier;
    uint32_t shift;
};

constexpr std::array<PairReciprocal, 17> MakePairReciprocals() {
    std::array<PairReciprocal, 17> table{};
    for (uint32_t d = 1; d <= 16; ++d) {
        uint32_t l = 0;
        while ((1u << l) < d) ++l;
        const uint64_t power = uint64_t{1} << (31 + l);
        table[d] = {static_cast<uint32_t>((power + d - 1) / d), 31 + l};
    }
    return table;
}

inline constexpr std::array<PairReciprocal, 17> PairReciprocals = MakePairReciprocals();

// Lanes 0 and 1 of n, each DivideBySmall(n, d) (1 <= d <= 16), in lanes 0 and 1 of the result; the
// sign handled with masks as there.
inline __m128i DividePairBySmall(__m128i n, int32_t d) {
    const PairReciprocal &r = PairReciprocals[static_cast<uint32_t>(d)];
    const __m128i sign = _mm_srai_epi32(n, 31);  // all ones for a negative lane
    const __m128i magnitude = _mm_sub_epi32(_mm_xor_si128(n, sign), sign);
    // Lanes 0 and 1 to 0 and 2, where the multiply takes its operands; 64-bit products there, whose
    // quotients (below 2^32) come back to lanes 0 and 1.
    const __m128i spread = _mm_shuffle_epi32(magnitude, _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i product = _mm_mul_epu32(spread, _mm_set1_epi32(static_cast<int32_t>(r.multiplier)));
    const __m128i quotient = _mm_srl_epi64(product, _mm_cvtsi32_si128(static_cast<int32_t>(r.shift)));
    const __m128i packed = _mm_shuffle_epi32(quotient, _MM_SHUFFLE(3, 1, 2, 0));
    return _mm_sub_epi32(_mm_xor_si128(packed, sign), sign);
}
