// The textured set-up's one-comparison test for 32-bit edge divisions against the per-coordinate test
// it replaces: never true where a coordinate is out of the 32-bit range, and the same answer but for a
// coordinate at +limit itself (which then takes the 64-bit form).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "raster/scanline_walk.h"
#include "raster/textured_edge_columns.h"

namespace {

TEST(TexturedSmallEdges, OneComparisonAgreesWithTheCoordinateTests) {
    constexpr int32_t limit = SmallEdgeCoordinateLimit;
    const int32_t edges[] = {0,      1,          -1,        limit - 1, limit,     limit + 1,  -limit + 1,
                             -limit, -limit - 1, INT32_MAX, INT32_MIN, 2 * limit, -2 * limit, 1 << 30};
    std::mt19937 random(71);
    std::uniform_int_distribution<int> pick(0, sizeof edges / sizeof edges[0] - 1), kind(0, 3);
    std::uniform_int_distribution<int32_t> near(-limit - 4, limit + 4), any(INT32_MIN, INT32_MAX);
    int small = 0, large = 0;
    for (int trial = 0; trial < 200000; ++trial) {
        TriangleCorner<6> corners[3];
        const auto coordinate = [&]() {
            switch (kind(random)) {
            case 0: return edges[pick(random)];
            case 1: return any(random);
            default: return near(random);
            }
        };
        // Mostly one coordinate at a time out of a fitting triangle, so that each place is tested.
        for (TriangleCorner<6> &c : corners) {
            c.x = trial % 2 == 0 ? near(random) % limit : coordinate();
            c.y = trial % 2 == 0 ? near(random) % limit : coordinate();
        }
        if (trial % 2 == 0) {
            int32_t *places[] = {&corners[0].x, &corners[0].y, &corners[1].x,
                                 &corners[1].y, &corners[2].x, &corners[2].y};
            *places[trial / 2 % 6] = coordinate();
        }
        bool atLimit = false;
        for (const TriangleCorner<6> &c : corners) atLimit = atLimit || c.x == limit || c.y == limit;
        const bool expected = CornersFitSmallEdges(corners);
        const bool actual = CornersFitSmallEdgesAtOnce(corners);
        ASSERT_TRUE(!actual || expected) << "a 32-bit division out of range, trial " << trial;
        ASSERT_TRUE(atLimit || actual == expected) << "trial " << trial;
        small += actual;
        large += !actual;
    }
    EXPECT_GT(small, 20000);
    EXPECT_GT(large, 20000);
}

}  // namespace
