// The random clients' own draws against this standard library's distributions: a seed must make the
// sequences it made before the draws were written out, which only libstdc++'s own draws can tell.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "stress/seeded_draws.h"

namespace {

TEST(SeededDraws, IntegersAreTheLibrarysOwn) {
    std::mt19937 ranges(7);
    for (int round = 0; round < 2000; ++round) {
        // Small ranges as the clients draw, wide ones where rejection happens, negative bounds.
        const int kind = round % 4;
        const int lo = kind == 0 ? 0 : static_cast<int>(ranges() % 2001) - 1000;
        const int span = kind == 3 ? static_cast<int>(ranges() % 0x7FFFFFFFu) : static_cast<int>(ranges() % 300);
        const int hi = static_cast<int>(static_cast<int64_t>(lo) + span > INT32_MAX ? INT32_MAX : lo + span);
        std::mt19937 mine(static_cast<uint32_t>(round)), theirs(static_cast<uint32_t>(round));
        for (int i = 0; i < 200; ++i) {
            ASSERT_EQ(SeededInt(mine, lo, hi), std::uniform_int_distribution<int>(lo, hi)(theirs))
                << "range [" << lo << ", " << hi << "] draw " << i;
        }
    }
}

TEST(SeededDraws, FloatsAreTheLibrarysOwn) {
    const float bounds[][2] = {{0.0f, 1.0f}, {-1.0f, 1.0f}, {-500.0f, 500.0f}, {0.001f, 0.002f}, {-1e30f, 1e30f}};
    for (const auto &b : bounds) {
        std::mt19937 mine(11), theirs(11);
        for (int i = 0; i < 200000; ++i) {
            const float a = SeededReal(mine, b[0], b[1]);
            const float e = std::uniform_real_distribution<float>(b[0], b[1])(theirs);
            ASSERT_EQ(std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(e))
                << "[" << b[0] << ", " << b[1] << ") " << i;
        }
    }
}

TEST(SeededDraws, ShufflesAreTheLibrarysOwn) {
    // Even and odd lengths of both kinds: swaps two to a draw below 65536 items, one to a draw above.
    for (const size_t n : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{8}, size_t{77}, size_t{300},
                           size_t{65535}, size_t{65536}, size_t{70001}}) {
        std::vector<uint32_t> mine(n), theirs(n);
        for (size_t i = 0; i < n; ++i) mine[i] = theirs[i] = static_cast<uint32_t>(i);
        std::mt19937 a(static_cast<uint32_t>(n) + 5), b(static_cast<uint32_t>(n) + 5);
        SeededShuffle(mine, a);
        std::shuffle(theirs.begin(), theirs.end(), b);
        EXPECT_EQ(mine, theirs) << n << " items";
        EXPECT_EQ(a(), b()) << n << " items: the generators moved on differently";
    }
}

}  // namespace
