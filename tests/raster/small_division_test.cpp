// The multiply-for-divide of the textured spans against the division operator itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "raster/small_division.h"

namespace {

TEST(DivideBySmall, MatchesTruncatingDivisionForEveryDivisor) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    const int32_t edges[] = {0,     1,      -1,        15,        -15,           16,           -16,
                             65535, -65536, INT32_MAX, INT32_MIN, INT32_MIN + 1, INT32_MAX - 1};
    for (int32_t d = 1; d <= 16; ++d) {
        for (int32_t n : edges) {
            const int64_t expected = static_cast<int64_t>(n) / d;  // INT32_MIN / 1 fits only in 64 bits
            EXPECT_EQ(DivideBySmall(n, d), static_cast<int32_t>(static_cast<uint32_t>(expected))) << n << " / " << d;
        }
        // Every multiple of d and its neighbours, around zero and at the ends of the range.
        for (int32_t k = -1000; k <= 1000; ++k) {
            for (int32_t n : {k * d - 1, k * d, k * d + 1}) ASSERT_EQ(DivideBySmall(n, d), n / d) << n << " / " << d;
        }
        for (int i = 0; i < 200000; ++i) {
            const int32_t n = any(random);
            if (n == INT32_MIN) continue;
            ASSERT_EQ(DivideBySmall(n, d), n / d) << n << " / " << d;
        }
    }
}

}  // namespace
