// The register walkers' shorter edge steps against the steps they replace, bit for bit: the column step
// that decides its carry on the flags of one subtraction, and the four-lane step that adds -0.0 where
// the shared step keeps a lane by a bitwise choice.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>

#include <emmintrin.h>
#include <xmmintrin.h>

#include "random_floats.h"
#include "raster/triangle_edge.h"

namespace {

struct Columns {
    int32_t x, xStep, numerator, denominator, errorTerm;
};

// Edges of every size the walkers meet and the ends of the range the step is defined for: denominators
// from 1 to the largest whose error term and numerator still sum within int32_t, remainders at 0 and
// just below the denominator, slopes and columns far to either side.
Columns RandomColumns(std::mt19937 &random) {
    std::uniform_int_distribution<int> kind(0, 5);
    std::uniform_int_distribution<int32_t> column(-(1 << 24), 1 << 24), slope(-4096, 4096);
    int32_t denominator = 1;
    switch (kind(random)) {
    case 0: denominator = 1; break;
    case 1: denominator = std::uniform_int_distribution<int32_t>(1, 64)(random); break;
    case 2: denominator = std::uniform_int_distribution<int32_t>(16, 1 << 20)(random); break;
    case 3: denominator = std::numeric_limits<int32_t>::max() / 2 + 1; break;
    default: denominator = std::uniform_int_distribution<int32_t>(1, std::numeric_limits<int32_t>::max() / 2)(random);
    }
    auto remainder = [&]() {
        switch (kind(random)) {
        case 0: return 0;
        case 1: return denominator - 1;
        default: return std::uniform_int_distribution<int32_t>(0, denominator - 1)(random);
        }
    };
    const int32_t numerator = remainder();
    const int32_t errorTerm = remainder();
    return {column(random), slope(random), numerator, denominator, errorTerm};
}

TEST(WalkerStepIdentity, KeptColumnStepEqualsTheColumnStep) {
    std::mt19937 random(61);
    int carries = 0, steps = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        Columns kept = RandomColumns(random);
        Columns expected = kept;
        for (int row = 0; row < 8; ++row) {
            const uint32_t keep =
                StepEdgeColumnsKept(kept.x, kept.errorTerm, kept.xStep, kept.numerator, kept.denominator);
            const uint32_t carry = StepEdgeColumns(expected.x, expected.errorTerm, expected.xStep, expected.numerator,
                                                   expected.denominator);
            ASSERT_EQ(keep, ~carry) << "trial " << trial << " row " << row;
            ASSERT_EQ(kept.x, expected.x) << "trial " << trial << " row " << row;
            ASSERT_EQ(kept.errorTerm, expected.errorTerm) << "trial " << trial << " row " << row;
            carries += carry != 0 ? 1 : 0;
            ++steps;
        }
    }
    // Both outcomes are met often.
    EXPECT_GT(carries, steps / 5);
    EXPECT_LT(carries, steps - steps / 5);
}

// Every lane from the shared float source (zeros of both signs, NaN, infinities, huge values), under
// either mask; both steps' lanes compared as bits.
TEST(WalkerStepIdentity, KeptLaneStepEqualsTheLaneStep) {
    std::mt19937 random(62);
    const __m128 negativeZero = _mm_set1_ps(-0.0f);
    for (int trial = 0; trial < 50000; ++trial) {
        alignas(16) float value[4], step[4], extra[4];
        for (int i = 0; i < 4; ++i) {
            value[i] = AnyFloat(random, WithInfinities::Yes);
            step[i] = AnyFloat(random, WithInfinities::Yes);
            extra[i] = AnyFloat(random, WithInfinities::Yes);
        }
        const __m128 v = _mm_load_ps(value), s = _mm_load_ps(step), e = _mm_load_ps(extra);
        for (const uint32_t carryMask : {0u, ~0u}) {
            const __m128 mask = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int32_t>(carryMask)));
            const __m128 keep = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int32_t>(~carryMask)));
            alignas(16) float expected[4], actual[4];
            _mm_store_ps(expected, StepLanes(v, s, e, mask));
            _mm_store_ps(actual, StepLanesKept(v, s, _mm_xor_ps(e, negativeZero), keep, negativeZero));
            for (int i = 0; i < 4; ++i) {
                ASSERT_EQ(std::bit_cast<uint32_t>(actual[i]), std::bit_cast<uint32_t>(expected[i]))
                    << "trial " << trial << " lane " << i << " carry " << (carryMask != 0) << ": " << value[i] << " + "
                    << step[i] << " + " << extra[i];
            }
        }
    }
}

}  // namespace
