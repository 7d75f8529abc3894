// The shared walk's pixel test against the test it replaces (its edges' columns stepped with a branch on
// the carry) and against the walk itself, on triangles from a few pixels to far past the target, so that
// the column steps meet long runs of carries, slopes of many columns and 64-bit edge set-ups.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "raster/raster_state.h"
#include "raster/scanline_walk.h"
#include "raster/triangle_edge.h"
#include "raster/triangle_sort.h"

namespace {

// The pixel test as first written: each edge's columns stepped with a branch on the carry, row by row
// until a row has a pixel.
template <int N>
bool HasPixelsModel(const TriangleEdges<N> &edges, bool middleOnRight) {
    struct Columns {
        int32_t x, xStep, numerator, denominator, errorTerm;
        void Step() {
            x += xStep;
            errorTerm += numerator;
            if (errorTerm >= denominator) {
                x += 1;
                errorTerm -= denominator;
            }
        }
    };
    const auto columnsOf = [](const TriangleEdge<N> &e) {
        return Columns{e.x, e.xStep, e.numerator, e.denominator, e.errorTerm};
    };
    Columns longEdge = columnsOf(edges.topToBottom), shortEdge = columnsOf(edges.topToMiddle);
    for (int part = 0; part < 2; ++part) {
        const int32_t rows = part == 0 ? edges.topToMiddle.height : edges.middleToBottom.height;
        if (part == 1) shortEdge = columnsOf(edges.middleToBottom);
        for (int32_t row = 0; row < rows; ++row) {
            if (middleOnRight ? shortEdge.x > longEdge.x : longEdge.x > shortEdge.x) return true;
            longEdge.Step();
            shortEdge.Step();
        }
    }
    return false;
}

struct CornerScale {
    const char *name;
    int32_t extent;  // corners within +-extent in 28.4 units
    int32_t slack;   // the third corner within +-slack of the line through the other two (0: anywhere)
    int32_t trials;
    bool walkToo;  // also count the walk's spans (its rows are then few enough)
};

// Corners of a triangle: two anywhere within the extent, the third anywhere too or, for slivers, near
// the line between them, so that many rows are empty and a pixel, if any, lies far down.
void DrawCorners(std::mt19937 &random, const CornerScale &scale, TriangleCorner<1> (&corners)[3]) {
    std::uniform_int_distribution<int32_t> coordinate(-scale.extent, scale.extent);
    for (TriangleCorner<1> &c : corners) c = {coordinate(random), coordinate(random), {0.0f}};
    if (scale.slack > 0) {
        std::uniform_int_distribution<int32_t> along(0, 256), off(-scale.slack, scale.slack);
        const int64_t t = along(random);
        corners[2].x =
            static_cast<int32_t>(corners[0].x + (corners[1].x - int64_t{corners[0].x}) * t / 256) + off(random);
        corners[2].y =
            static_cast<int32_t>(corners[0].y + (corners[1].y - int64_t{corners[0].y}) * t / 256) + off(random);
    }
}

TEST(PixelTestIdentity, TheFlagCarryTestAgreesWithTheBranchingOneAndTheWalk) {
    const CornerScale scales[] = {
        {"a few pixels", 16 * 6, 0, 20000, true},
        {"tens of pixels", 16 * 60, 0, 20000, true},
        {"slivers of tens of pixels", 16 * 60, 24, 20000, true},
        {"a target of 1024 pixels", 16 * 1024, 0, 4000, true},
        {"slivers across the target", 16 * 1024, 20, 4000, true},
        // Past the 32-bit set-up's limit: the 64-bit edges, long slopes; the models only.
        {"far past the target", 16 * 40000, 0, 2000, false},
        {"slivers far past the target", 16 * 40000, 40, 2000, false},
    };
    RasterState &rs = theRasterState;
    std::vector<uint32_t> row(1);
    for (const CornerScale &scale : scales) {
        std::mt19937 random(97);
        int drawn = 0, empty = 0;
        for (int32_t trial = 0; trial < scale.trials; ++trial) {
            TriangleCorner<1> corners[3];
            DrawCorners(random, scale, corners);
            if (CornersShareOneRow(corners[0].y, corners[1].y, corners[2].y)) continue;
            const TriangleOrder order = SortTriangleCorners(corners[0].y, corners[1].y, corners[2].y);
            TriangleEdges<1> edges;
            SetupTriangleEdges<0>(edges, order, corners, PlaneGradients<1>{});
            const bool predicted = TriangleHasPixels(edges, order.middleOnRight());
            ASSERT_EQ(predicted, HasPixelsModel(edges, order.middleOnRight())) << scale.name << " trial " << trial;
            if (scale.walkToo) {
                // A pitch of 0 moves no row pointer; the walk only counts its spans.
                rs.colorRow = row.data();
                rs.pitchBytes = 0;
                rs.pitchPixels = 0;
                int spans = 0;
                WalkTriangle<false, 0>(
                    edges, order.middleOnRight(),
                    [&spans](const TriangleEdge<1> &, const TriangleEdge<1> &, int32_t) { ++spans; });
                ASSERT_EQ(predicted, spans > 0) << scale.name << " trial " << trial;
            }
            (predicted ? drawn : empty) += 1;
        }
        // Both answers are met (counter-clockwise corners give none, so about half are empty).
        EXPECT_GT(drawn, scale.trials / 10) << scale.name;
        EXPECT_GT(empty, scale.trials / 10) << scale.name;
    }
}

}  // namespace
