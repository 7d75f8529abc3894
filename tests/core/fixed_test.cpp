// The one float-to-integer conversion: nearest with ties to even, INT32_MIN for whatever does not fit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/fixed.h"

namespace {

TEST(RoundToInt, NearestTiesToEvenAndIndefiniteOutOfRange) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        int32_t expected;
    } cases[] = {
        {0.5f, 0},
        {1.5f, 2},
        {2.5f, 2},
        {-0.5f, 0},
        {-1.5f, -2},
        {-2.5f, -2},
        {0.49999997f, 0},
        {-7.75f, -8},
        {2147483520.0f, 2147483520},
        {-2147483648.0f, INT32_MIN},
        {2147483648.0f, INT32_MIN},
        {-2147483904.0f, INT32_MIN},
        {inf, INT32_MIN},
        {-inf, INT32_MIN},
        {std::nanf(""), INT32_MIN},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(kiro_round_to_int(c.value), c.expected) << c.value;
        EXPECT_EQ(kiro_round_to_int_portable(c.value), c.expected) << c.value;
    }
}

// The portable form (a WebAssembly build's) against the x86 conversion: a stride through every bit
// pattern, and every float near the ends of the 32-bit range and near the halves below 2^23.
TEST(RoundToInt, ThePortableFormIsTheInstructionForEveryFloat) {
    const auto check = [](uint32_t bits) {
        const float v = std::bit_cast<float>(bits);
        ASSERT_EQ(kiro_round_to_int_portable(v), kiro_round_to_int(v)) << std::hexfloat << v;
    };
    for (uint64_t bits = 0; bits < (uint64_t{1} << 32); bits += 251) check(static_cast<uint32_t>(bits));
    for (const float edge : {2147483648.0f, -2147483648.0f, 8388608.0f, -8388608.0f, 0.5f, -0.5f}) {
        const uint32_t middle = std::bit_cast<uint32_t>(edge);
        for (uint32_t bits = middle - 4096; bits != middle + 4096; ++bits) check(bits);
    }
}

}  // namespace
