// The table-driven square roots: the stated values, bit-exact tables, and their accuracy.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "core/fast_sqrt.h"

namespace {

class FastSqrtTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        InitFastRSqrtTable();
        InitFastSqrtTable();
        InitFastRSqrtTable();  // later calls change nothing
        InitFastSqrtTable();
    }
};

TEST_F(FastSqrtTest, StatedValues) {
    EXPECT_EQ(CalcFastRSqrt(1.0f), 0.99951171875f);
    EXPECT_EQ(CalcFastRSqrt(4.0f), 0.499755859375f);
    EXPECT_EQ(CalcFastRSqrt(2.0f), 0.70703125f);
    EXPECT_EQ(CalcFastSqrt(4.0f), 2.0f);
    EXPECT_EQ(CalcFastSqrt(100.0f), 10.0f);
    EXPECT_EQ(CalcFastSqrt(2.0f), 1.4142135f);
}

// Bits 13 to 22 of the function at each table point, recomputed in double precision: the result
// of the lookup at every table argument carries them.
TEST_F(FastSqrtTest, EveryTableEntryHoldsTheRoundedMantissaBits) {
    for (uint32_t i = 0; i < 1024; ++i) {
        const float f = std::bit_cast<float>(0x3F000000u | (i << 14));
        const float root = static_cast<float>(std::sqrt(static_cast<double>(f)));
        const float reciprocal = static_cast<float>(1.0 / static_cast<double>(root));
        const uint32_t expectedR = i == 512 ? 0x007FE000u : std::bit_cast<uint32_t>(reciprocal) & 0x007FE000u;
        EXPECT_EQ(std::bit_cast<uint32_t>(CalcFastRSqrt(f)) & 0x007FE000u, expectedR) << i;
    }
}

TEST_F(FastSqrtTest, AccuracyOverManyMagnitudes) {
    for (float x = 1e-30f; x < 1e30f; x *= 1.37f) {
        const double exact = std::sqrt(static_cast<double>(x));
        EXPECT_NEAR(CalcFastRSqrt(x) * exact, 1.0, 1.0 / 512) << x;
        EXPECT_NEAR(CalcFastSqrt(x) / exact, 1.0, 1e-5) << x;
    }
}

TEST_F(FastSqrtTest, ZeroNegativeAndDenormalArgumentsGiveTheRootOfTheMagnitude) {
    EXPECT_EQ(CalcFastSqrt(0.0f), 0.0f);
    EXPECT_EQ(CalcFastSqrt(-0.0f), 0.0f);
    EXPECT_EQ(CalcFastSqrt(-4.0f), 2.0f);
    EXPECT_EQ(CalcFastRSqrt(-4.0f), CalcFastRSqrt(4.0f));  // the sign bit takes no part
    const float denormal = 1e-40f;
    EXPECT_FLOAT_EQ(CalcFastSqrt(denormal), std::sqrt(denormal));
    EXPECT_TRUE(std::isinf(CalcFastSqrt(INFINITY)));
}

}  // namespace
