// The edge stepper: floor division, the first column on every row, and edges of large
// (supersampled) targets whose set-up products do not fit 32 bits.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "raster/plane_gradients.h"
#include "raster/triangle_edge.h"
#include "raster/triangle_sort.h"

namespace {

TEST(FloorDivMod, NegativeDividendsRoundDown) {
    struct Case {
        int64_t n, d, q, r;
    } cases[] = {{7, 2, 3, 1}, {-7, 2, -4, 1}, {-8, 2, -4, 0}, {0, 5, 0, 0}, {-1, 16, -1, 15}, {15, 16, 0, 15}};
    for (const Case &c : cases) {
        const FloorQuotient f = FloorDivMod(c.n, c.d);
        EXPECT_EQ(f.quotient, c.q) << c.n << "/" << c.d;
        EXPECT_EQ(f.remainder, c.r) << c.n << "/" << c.d;
    }
    EXPECT_EQ(CeilFixed28_4(0), 0);
    EXPECT_EQ(CeilFixed28_4(1), 1);
    EXPECT_EQ(CeilFixed28_4(16), 1);
    EXPECT_EQ(CeilFixed28_4(-1), 0);
    EXPECT_EQ(CeilFixed28_4(-16), -1);
    EXPECT_EQ(CeilFixed28_4(-17), -1);
}

// The first column at or right of the edge on row y, straight from the edge's equation.
int64_t ExactColumn(int64_t tx, int64_t ty, int64_t bx, int64_t by, int64_t y) {
    const int64_t dN = by - ty, dM = bx - tx;
    const int64_t numerator = tx * dN + (16 * y - ty) * dM;  // x on row y, in 28.4 units x dN
    const int64_t denominator = 16 * dN;
    return -FloorDivMod(-numerator, denominator).quotient;  // ceiling
}

TEST(TriangleEdge, SteppedColumnsEqualTheExactCeilingOnEveryRow) {
    std::mt19937 random(3);
    // Up to 16384 pixels: far beyond the 2048 that 32-bit set-up products allow.
    std::uniform_int_distribution<int32_t> coordinate(-16384 * 16, 16384 * 16);
    for (int trial = 0; trial < 400; ++trial) {
        int32_t tx = coordinate(random), ty = coordinate(random), bx = coordinate(random), by = coordinate(random);
        if (ty > by) std::swap(ty, by), std::swap(tx, bx);
        TriangleEdge<0> edge{};
        if (!SetupEdgeSteps(edge, tx, ty, bx, by)) continue;
        EXPECT_EQ(edge.y, CeilFixed28_4(ty));
        for (int32_t row = 0; edge.height > 0; ++row) {
            ASSERT_EQ(edge.x, ExactColumn(tx, ty, bx, by, edge.y)) << "trial " << trial << " row " << row;
            ASSERT_GE(edge.errorTerm, 0);
            ASSERT_LT(edge.errorTerm, edge.denominator);
            StepTriangleEdge(edge);
        }
    }
}

// The 32-bit set-up that triangles within 1024 pixels take: the same columns and error terms as the
// exact ceiling, up to the coordinate limit itself; a coordinate past it, or one that could not be
// converted, sends the triangle to the 64-bit set-up.
TEST(TriangleEdge, SmallEdgesEqualTheExactCeilingUpToTheirLimit) {
    std::mt19937 random(4);
    const int32_t limit = SmallEdgeCoordinateLimit;
    std::uniform_int_distribution<int32_t> coordinate(-limit, limit), corner(0, 3);
    for (int trial = 0; trial < 2000; ++trial) {
        int32_t c[4];
        for (int32_t &v : c) v = coordinate(random);
        if (trial % 4 == 0) c[corner(random)] = trial % 8 == 0 ? limit : -limit;  // the extremes
        int32_t tx = c[0], ty = c[1], bx = c[2], by = c[3];
        if (ty > by) std::swap(ty, by), std::swap(tx, bx);
        TriangleEdge<0> edge{};
        if (!SetupEdgeSteps<true>(edge, tx, ty, bx, by)) continue;
        for (int32_t row = 0; edge.height > 0; ++row) {
            ASSERT_EQ(edge.x, ExactColumn(tx, ty, bx, by, edge.y)) << "trial " << trial << " row " << row;
            ASSERT_GE(edge.errorTerm, 0);
            ASSERT_LT(edge.errorTerm, edge.denominator);
            StepTriangleEdge(edge);
        }
    }
    EXPECT_TRUE(FitsSmallEdges(limit));
    EXPECT_TRUE(FitsSmallEdges(-limit));
    EXPECT_FALSE(FitsSmallEdges(limit + 1));
    EXPECT_FALSE(FitsSmallEdges(-limit - 1));
    EXPECT_FALSE(FitsSmallEdges(INT32_MIN));
    EXPECT_FALSE(FitsSmallEdges(INT32_MAX));
}

TEST(TriangleEdge, InterpolantsArePreSteppedToTheFirstPixelCentre) {
    // P = 2x + 3y over a triangle: the edge value at (x, y) must be P there.
    TriangleCorner<1> corners[3] = {{8, 4, {0}}, {100, 36, {0}}, {20, 90, {0}}};
    for (auto &c : corners) c.value[0] = 2.0f * c.x / 16.0f + 3.0f * c.y / 16.0f;
    const PlaneGradients<1> g = ComputeAreaGradients(corners);
    EXPECT_FLOAT_EQ(g.dX[0], 2.0f);
    EXPECT_FLOAT_EQ(g.dY[0], 3.0f);
    const PlaneGradients<1> h = ComputePixelGradients(corners);
    EXPECT_FLOAT_EQ(h.dX[0], 2.0f);
    EXPECT_FLOAT_EQ(h.dY[0], 3.0f);
    TriangleEdge<1> edge;
    SetupTriangleEdge(edge, 0, 2, corners, g);
    while (edge.height > 0) {
        EXPECT_NEAR(edge.value[0], 2.0f * edge.x + 3.0f * edge.y, 1e-3f);
        StepTriangleEdge(edge);
    }
}

// The portable edge step (a WebAssembly build's) against the x86-64 instructions, on edges as the
// set-ups make them and on words no edge has: error terms at and past the denominator, sums that pass
// 2^31 and 2^32, negative steps and denominators.
TEST(TriangleEdge, ThePortableColumnStepIsTheInstructionsOnEveryInput) {
    std::mt19937 rng(79);
    const int32_t extremes[] = {0, 1, -1, 2, INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1, 65536, -65536};
    const auto draw = [&](int kind) {
        if (kind == 0) return extremes[rng() % 10];
        if (kind == 1) return static_cast<int32_t>(rng() % 4096);
        return static_cast<int32_t>(rng());
    };
    for (int i = 0; i < 2000000; ++i) {
        int32_t x = draw(i % 3), error = draw((i / 3) % 3), step = draw((i / 9) % 3), numerator = draw((i / 27) % 3),
                denominator = draw((i / 81) % 3);
        int32_t portableX = x, portableError = error;
        const uint32_t mask = StepEdgeColumns(x, error, step, numerator, denominator);
        const uint32_t portableMask = StepEdgeColumnsPortable(portableX, portableError, step, numerator, denominator);
        ASSERT_EQ(portableMask, mask) << i;
        ASSERT_EQ(portableX, x) << i;
        ASSERT_EQ(portableError, error) << i;
    }
}

TEST(SortTriangleCorners, TopMiddleBottomAndSide) {
    struct Case {
        int32_t y0, y1, y2, top, middle, bottom;
    } cases[] = {{1, 2, 0, 2, 0, 1}, {0, 1, 2, 0, 1, 2}, {0, 2, 1, 0, 2, 1}, {2, 1, 0, 2, 1, 0},
                 {1, 0, 2, 1, 0, 2}, {2, 0, 1, 1, 2, 0}, {0, 0, 1, 1, 0, 2}, {1, 1, 0, 2, 1, 0}};
    for (const Case &c : cases) {
        const TriangleOrder o = SortTriangleCorners(c.y0, c.y1, c.y2);
        EXPECT_EQ(o.top, c.top);
        EXPECT_EQ(o.middle, c.middle);
        EXPECT_EQ(o.bottom, c.bottom);
    }
    EXPECT_TRUE(CornersShareOneRow(5, 5, 5));
    EXPECT_FALSE(CornersShareOneRow(5, 5, 6));
}

}  // namespace

namespace {

TEST(RoundingBias, ColorRuleComparesTheGradientWithCornerZero) {
    EXPECT_EQ(ColorRoundingBias(1.0f, 0.0f, 0.0f), 0x8000);
    EXPECT_EQ(ColorRoundingBias(1.0f, 0.0f, 2.0f), 0x7FFF);    // growing, but below corner 0's value
    EXPECT_EQ(ColorRoundingBias(0.0f, 0.0f, 0.0f), 0x8000);    // constant 0
    EXPECT_EQ(ColorRoundingBias(0.0f, 0.0f, 200.0f), 0x7FFF);  // constant above 0
    EXPECT_EQ(ColorRoundingBias(5.0f, -1.0f, 5.0f), 0x7FFF);   // equal: the y gradient decides
    EXPECT_EQ(ColorRoundingBias(5.0f, 6.0f, 5.0f), 0x8000);
}

TEST(RoundingBias, TexelRuleFollowsTheDirectionOfU) {
    // u/z = 3 at w = 0.5 (u = 6); d(u/z)/dx = 1 with d(1/z)/dx = 0: u grows to the right.
    EXPECT_EQ(TexelRoundingBias(1.0f, 0.0f, 0.0f, 0.0f, 3.0f, 0.5f), 0x8000);
    EXPECT_EQ(TexelRoundingBias(-1.0f, 0.0f, 0.0f, 0.0f, 3.0f, 0.5f), 0x7FFF);
    // Constant along x: the y gradient decides, 0 counting as growing.
    EXPECT_EQ(TexelRoundingBias(0.0f, -1.0f, 0.0f, 0.0f, 3.0f, 0.5f), 0x7FFF);
    EXPECT_EQ(TexelRoundingBias(0.0f, 0.0f, 0.0f, 0.0f, 3.0f, 0.5f), 0x8000);
    // u/z grows but 1/z grows faster: u itself falls.
    EXPECT_EQ(TexelRoundingBias(0.1f, 0.0f, 0.1f, 0.0f, 3.0f, 0.5f), 0x7FFF);
    // An x term that is NaN decides nothing: the y term does, as for 0.
    const float nan = std::nanf("");
    EXPECT_EQ(TexelRoundingBias(nan, -1.0f, 0.0f, 0.0f, 3.0f, 0.5f), 0x7FFF);
    EXPECT_EQ(TexelRoundingBias(nan, 1.0f, 0.0f, 0.0f, 3.0f, 0.5f), 0x8000);
    // The colour rule with NaN: not above 0, so 0x7FFF.
    EXPECT_EQ(ColorRoundingBias(nan, 1.0f, 0.0f), 0x7FFF);
}

}  // namespace
