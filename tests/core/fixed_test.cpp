// The one float-to-integer conversion: nearest with ties to even, INT32_MIN for whatever does not fit.
#include <gtest/gtest.h>

#include <cmath>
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
    for (const auto &c : cases) EXPECT_EQ(kiro_round_to_int(c.value), c.expected) << c.value;
}

}  // namespace
