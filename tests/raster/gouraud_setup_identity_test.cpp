// The Gouraud set-up's shorter forms against what they replace, bit for bit: the edges' integer parts
// (one range word, shared first rows, two products in the start dividend) against a 64-bit model of the
// floor-division edge, and the span constants the common walk keeps against the stored ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>

#include "common/same_bits.h"
#include "random_floats.h"
#include "raster/gouraud_edge_columns.h"
#include "raster/gouraud_setup_wide.h"
#include "raster/raster_state.h"
#include "raster/scanline_walk.h"
#include "raster/span_gouraud.h"
#include "raster/triangle_sort.h"

namespace {

// The edge from (tx, ty) to (bx, by) as the rasterizer's conventions write it, in 64 bits with a floor
// division by hand: first row, rows, start column and error term, slope and its remainder.
struct ModelEdge {
    int64_t y, height, x, errorTerm, xStep, numerator, denominator;
};

int64_t FloorDiv(int64_t n, int64_t d) { return n / d - ((n % d != 0) && ((n < 0) != (d < 0)) ? 1 : 0); }

ModelEdge ModelOf(int64_t tx, int64_t ty, int64_t bx, int64_t by) {
    ModelEdge e{};
    e.y = FloorDiv(ty + 15, 16);
    e.height = FloorDiv(by + 15, 16) - e.y;
    if (e.height <= 0) return e;
    const int64_t dN = by - ty, dM = bx - tx;
    e.denominator = 16 * dN;
    const int64_t start = 16 * e.y * dM + 16 * dN - ty * dM + tx * dN - 1;
    e.x = FloorDiv(start, e.denominator);
    e.errorTerm = start - e.x * e.denominator;
    if (e.height > 1) {
        e.xStep = FloorDiv(16 * dM, e.denominator);
        e.numerator = 16 * dM - e.xStep * e.denominator;
    }
    return e;
}

void ExpectEdge(const TriangleEdge<4> &edge, const ModelEdge &model, const char *name, int trial) {
    ASSERT_EQ(edge.y, model.y) << name << ", trial " << trial;
    ASSERT_EQ(edge.height, model.height) << name << ", trial " << trial;
    if (model.height <= 0) return;  // an edge without rows is never read past its first row and height
    ASSERT_EQ(edge.x, model.x) << name << ", trial " << trial;
    ASSERT_EQ(edge.errorTerm, model.errorTerm) << name << ", trial " << trial;
    ASSERT_EQ(edge.denominator, model.denominator) << name << ", trial " << trial;
    ASSERT_EQ(edge.xStep, model.xStep) << name << ", trial " << trial;
    ASSERT_EQ(edge.numerator, model.numerator) << name << ", trial " << trial;
}

// Corners of three kinds: a few pixels apart anywhere in the 32-bit edges' range (small triangles at the
// far sides and corners of it), anywhere in that range, and around its limits, where the range word
// changes its answer and the 64-bit edges take over.
TriangleCorner<4> RandomCorner(std::mt19937 &random, int kind, int32_t ox, int32_t oy) {
    constexpr int32_t limit = SmallEdgeCoordinateLimit;
    std::uniform_int_distribution<int32_t> near(-6 * 16, 6 * 16), wide(-limit, limit), edge(-3, 3), side(0, 1);
    TriangleCorner<4> c{};
    switch (kind) {
    case 0:
        c.x = std::clamp(ox + near(random), -limit, limit);
        c.y = std::clamp(oy + near(random), -limit, limit);
        break;
    case 1:
        c.x = wide(random);
        c.y = wide(random);
        break;
    default:
        c.x = (side(random) != 0 ? limit : -limit) + edge(random);
        c.y = side(random) != 0 ? wide(random) : (side(random) != 0 ? limit : -limit) + edge(random);
        if (side(random) != 0) std::swap(c.x, c.y);
        break;
    }
    return c;
}

TEST(GouraudSetupIdentity, EdgeColumnsEqualTheFloorDivisionModel) {
    std::mt19937 random(32);
    std::uniform_int_distribution<int32_t> origin(-SmallEdgeCoordinateLimit, SmallEdgeCoordinateLimit), kind(0, 2);
    int withRows = 0, wide = 0;
    for (int trial = 0; trial < 200000; ++trial) {
        const int k = trial < 100000 ? 0 : kind(random);
        const int32_t ox = origin(random), oy = origin(random);
        TriangleCorner<4> corners[3];
        for (TriangleCorner<4> &c : corners) c = RandomCorner(random, k, ox, oy);
        if (CornersShareOneRow(corners[0].y, corners[1].y, corners[2].y)) continue;
        const TriangleOrder order = SortTriangleCorners(corners[0].y, corners[1].y, corners[2].y);
        TriangleEdges<4> edges;
        SetupGouraudEdgeColumns(edges, order, corners);
        const TriangleCorner<4> &t = corners[order.top], &m = corners[order.middle], &b = corners[order.bottom];
        ExpectEdge(edges.topToBottom, ModelOf(t.x, t.y, b.x, b.y), "top to bottom", trial);
        ExpectEdge(edges.topToMiddle, ModelOf(t.x, t.y, m.x, m.y), "top to middle", trial);
        ExpectEdge(edges.middleToBottom, ModelOf(m.x, m.y, b.x, b.y), "middle to bottom", trial);
        withRows += edges.topToBottom.height > 1 ? 1 : 0;
        wide += CornersFitSmallEdgesQuick(corners) ? 0 : 1;
    }
    EXPECT_GT(withRows, 50000);
    EXPECT_GT(wide, 1000);  // the 64-bit edges were taken too
}

// The range word accepts exactly the corners within [-limit, limit) and never one the 32-bit edges
// cannot take; INT32_MIN (a corner that could not be converted) is out of range.
TEST(GouraudSetupIdentity, RangeWordAcceptsOnlyCornersTheSmallEdgesTake) {
    constexpr int32_t limit = SmallEdgeCoordinateLimit;
    const int32_t values[] = {0,          1,         -1,        limit - 1, limit,   -limit,
                              -limit - 1, limit + 1, INT32_MIN, INT32_MAX, 1 << 20, -(1 << 20)};
    for (const int32_t v : values) {
        for (int coordinate = 0; coordinate < 6; ++coordinate) {
            TriangleCorner<4> corners[3] = {{5, 7, {}}, {-9, 3, {}}, {2, -4, {}}};
            (coordinate % 2 == 0 ? corners[coordinate / 2].x : corners[coordinate / 2].y) = v;
            const bool quick = CornersFitSmallEdgesQuick(corners);
            EXPECT_EQ(quick, v >= -limit && v < limit) << v << " in coordinate " << coordinate;
            if (quick) {
                EXPECT_TRUE(CornersFitSmallEdges(corners)) << v;
            }
        }
    }
}

// The constants the common walk keeps without writing the raster state are those the stored form returns.
TEST(GouraudSetupIdentity, KeptSpanConstantsEqualTheStoredOnes) {
    std::mt19937 random(33);
    RasterState &rs = theRasterState;
    for (int trial = 0; trial < 20000; ++trial) {
        PlaneGradients<4> gradients;
        TriangleCorner<4> corner0{0, 0, {}};
        for (int i = 0; i < 4; ++i) {
            gradients.dX[i] = AnyFloat(random);
            corner0.value[i] = trial % 3 == 0 ? gradients.dX[i] : AnyFloat(random);
            gradients.dY[i] = AnyFloat(random);
        }
        rs.blendFactor = trial;
        const GouraudSpanConstants kept = GouraudDepthConstants(rs, gradients, corner0);
        const GouraudSpanConstants stored = StoreGouraudDepthConstants(rs, gradients, corner0);
        ASSERT_TRUE(SameLanes(kept.bias, stored.bias)) << "trial " << trial;
        ASSERT_TRUE(SameLanes(kept.step, stored.step)) << "trial " << trial;
        ASSERT_EQ(kept.depthStep, stored.depthStep) << "trial " << trial;
        ASSERT_EQ(kept.blendFactor, stored.blendFactor) << "trial " << trial;
    }
}

}  // namespace
