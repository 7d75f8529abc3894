// The shorter edge steps against what they replace, bit for bit: the column steps that decide their carry
// on the flags of one subtraction, and the register walkers' four-lane step that adds -0.0 where the
// shared step keeps a lane by a bitwise choice; and the common Gouraud triangle as its set-up and
// walk run it, from edges set up over garbage, against the edge walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <emmintrin.h>
#include <xmmintrin.h>

#include "common_walk_reference.h"
#include "random_floats.h"
#include "raster/gouraud_depth_walk.h"
#include "raster/gouraud_edge_columns.h"
#include "raster/gouraud_setup_wide.h"
#include "raster/plane_gradients.h"
#include "raster/raster_state.h"
#include "raster/scanline_walk.h"
#include "raster/span_gouraud.h"
#include "raster/triangle_edge.h"
#include "raster/triangle_sort.h"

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

// One row down as the stepper was first written: x by its slope, then on a carry of the error term one
// column more and the denominator taken off.
uint32_t StepColumnsModel(Columns &c) {
    c.x += c.xStep;
    c.errorTerm += c.numerator;
    if (c.errorTerm >= c.denominator) {
        c.x += 1;
        c.errorTerm -= c.denominator;
        return ~0u;
    }
    return 0u;
}

// Both column steps decided on the flags (the shared one, whose mask says carry, and the register
// walkers' one, whose mask says no carry) against the model, row after row.
TEST(WalkerStepIdentity, ColumnStepsEqualTheCarryModel) {
    std::mt19937 random(61);
    int carries = 0, steps = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        Columns shared = RandomColumns(random);
        Columns kept = shared, expected = shared;
        for (int row = 0; row < 8; ++row) {
            const uint32_t carry = StepColumnsModel(expected);
            const uint32_t sharedMask =
                StepEdgeColumns(shared.x, shared.errorTerm, shared.xStep, shared.numerator, shared.denominator);
            const uint32_t keep =
                StepEdgeColumnsKept(kept.x, kept.errorTerm, kept.xStep, kept.numerator, kept.denominator);
            ASSERT_EQ(sharedMask, carry) << "trial " << trial << " row " << row;
            ASSERT_EQ(shared.x, expected.x) << "trial " << trial << " row " << row;
            ASSERT_EQ(shared.errorTerm, expected.errorTerm) << "trial " << trial << " row " << row;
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

// Every field of the three edges set to garbage first, as an uninitialised record may hold: whatever the
// set-up leaves unset must never reach a pixel, a depth word or a row pointer.
void FillWithGarbage(TriangleEdges<4> &edges, std::mt19937 &random) {
    std::uniform_int_distribution<int32_t> any(std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max());
    for (TriangleEdge<4> *e : {&edges.topToBottom, &edges.topToMiddle, &edges.middleToBottom}) {
        e->x = any(random);
        e->xStep = any(random);
        e->numerator = any(random);
        e->denominator = any(random);
        e->errorTerm = any(random);
        e->y = any(random);
        e->height = any(random);
        for (int i = 0; i < 4; ++i) {
            e->value[i] = AnyFloat(random);
            e->step[i] = AnyFloat(random);
            e->stepExtra[i] = AnyFloat(random);
        }
    }
}

// Small triangles on a coarse grid of 28.4 positions, so that corners often share a row (edges without
// rows) or lie on a pixel centre, either winding; now and then one across the buffer. The common path
// (SetupGouraudEdgeColumns into garbage, then the register walk) against SetupTriangleEdgeColumns and
// the edge walk with the same filler body.
TEST(WalkerStepIdentity, CommonGouraudTriangleEqualsTheEdgeWalk) {
    std::mt19937 random(63);
    constexpr int32_t size = 40;
    std::uniform_int_distribution<int32_t> origin(0, size * 16 - 1), step(-12, 12), quarter(0, 3), wide(0, 5);
    std::uniform_int_distribution<uint32_t> word;
    std::uniform_real_distribution<float> inverseZ(0.0f, 1.0f);
    RasterState &rs = theRasterState;
    int drawn = 0, withoutRows = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        const int32_t ox = origin(random), oy = origin(random);
        const int32_t scale = wide(random) == 0 ? 16 * 4 : 4 * quarter(random) + 4;
        TriangleCorner<4> corners[3];
        for (TriangleCorner<4> &c : corners) {
            c.x = std::clamp(ox + step(random) * scale, 0, size * 16 - 1);
            c.y = std::clamp(oy + step(random) * scale, 0, size * 16 - 1);
            _mm_storeu_ps(c.value.data(), GouraudCornerValues(word(random), inverseZ(random)));
        }
        if (CornersShareOneRow(corners[0].y, corners[1].y, corners[2].y)) continue;
        const TriangleOrder order = SortTriangleCorners(corners[0].y, corners[1].y, corners[2].y);
        const PlaneGradients<4> gradients = ComputePixelGradients(corners);
        rs.pitchBytes = size * 4;
        rs.pitchPixels = size;
        rs.blendFactor = 0;
        const GouraudSpanConstants constants = StoreGouraudDepthConstants(rs, gradients, corners[0]);

        std::vector<uint32_t> color(size * size), depth(size * size);
        for (uint32_t &p : color) p = word(random) & 0xFFFFFFu;
        for (uint32_t &d : depth) d = word(random) >> 2;
        const std::vector<uint32_t> before = color;
        std::vector<uint32_t> expectedColor = color, expectedDepth = depth;

        TriangleEdges<4> edges;
        FillWithGarbage(edges, random);
        SetupGouraudEdgeColumns(edges, order, corners);
        withoutRows += (edges.topToMiddle.height <= 0 ? 1 : 0) + (edges.middleToBottom.height <= 0 ? 1 : 0);
        rs.colorRow = color.data();
        rs.depthRow = depth.data();
        WalkCommonGouraudTriangle(edges, order, corners, gradients, constants);
        const uint32_t *colorEnd = rs.colorRow;
        const uint32_t *depthEnd = rs.depthRow;

        TriangleEdges<4> reference;
        SetupTriangleEdgeColumns(reference, order, corners);
        SetupTriangleEdgeValues<0>(reference, order, corners, gradients);
        rs.colorRow = expectedColor.data();
        rs.depthRow = expectedDepth.data();
        WalkThroughEdgeWalk(reference, order.middleOnRight(), constants);
        ASSERT_EQ(color, expectedColor) << "trial " << trial;
        ASSERT_EQ(depth, expectedDepth) << "trial " << trial;
        ASSERT_EQ(colorEnd - color.data(), rs.colorRow - expectedColor.data()) << "trial " << trial;
        ASSERT_EQ(depthEnd - depth.data(), rs.depthRow - expectedDepth.data()) << "trial " << trial;
        drawn += color != before ? 1 : 0;
    }
    EXPECT_GT(drawn, 1500);
    EXPECT_GT(withoutRows, 1000);
}

}  // namespace
