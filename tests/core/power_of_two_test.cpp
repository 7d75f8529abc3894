// The power-of-two tests used for texture sizes.
#include <gtest/gtest.h>

#include "core/power_of_two.h"

namespace {

TEST(PowerOfTwo, EveryPowerAndItsNeighbours) {
    for (int n = 0; n < 32; ++n) {
        const uint32_t power = 1u << n;
        EXPECT_EQ(IsPowerOfTwo(power), 1) << n;
        if (n < 31) {
            EXPECT_EQ(GetPowerOfTwoExponent(static_cast<int32_t>(power)), n);
        }
        if (power > 2) {
            EXPECT_EQ(IsPowerOfTwo(power - 1), 0) << n;
            EXPECT_EQ(GetPowerOfTwoExponent(static_cast<int32_t>(power - 1)), -1) << n;
        }
        if (n < 31 && n > 0) {
            EXPECT_EQ(IsPowerOfTwo(power + 1), 0) << n;
            EXPECT_EQ(GetPowerOfTwoExponent(static_cast<int32_t>(power + 1)), -1) << n;
        }
    }
}

TEST(PowerOfTwo, StatedValues) {
    EXPECT_EQ(IsPowerOfTwo(0), 0);
    EXPECT_EQ(IsPowerOfTwo(1), 1);
    EXPECT_EQ(IsPowerOfTwo(0x80000000u), 1);
    EXPECT_EQ(IsPowerOfTwo(6), 0);
    EXPECT_EQ(IsPowerOfTwo(0xFFFFFFFFu), 0);
    EXPECT_EQ(GetPowerOfTwoExponent(1), 0);
    EXPECT_EQ(GetPowerOfTwoExponent(256), 8);
    EXPECT_EQ(GetPowerOfTwoExponent(0), -1);
    EXPECT_EQ(GetPowerOfTwoExponent(6), -1);
    EXPECT_EQ(GetPowerOfTwoExponent(-1), -1);
    EXPECT_EQ(GetPowerOfTwoExponent(-256), -1);
}

// The top bit alone: the shifts work on the unsigned bits, so the count ends (a sign-extending shift
// would never reach zero).
TEST(PowerOfTwo, TheTopBitTerminates) { EXPECT_EQ(GetPowerOfTwoExponent(INT32_MIN), 31); }

}  // namespace
