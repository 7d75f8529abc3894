// Truncating division by a small divisor through a multiply: the last perspective run of every
// textured span divides by its length, and a hardware division costs more than the rest of a short span.
#pragma once

#include <array>
#include <cstdint>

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
