// The rasterizer's register-wide and early-out paths against the scalar forms they replace, bit for bit:
// the edge stepper's four-lane step, the Gouraud span's one-conversion start and packed accumulators,
// the depth-tested Gouraud set-up's four-lane corner values and span constants, the common Gouraud walk
// with its edges in registers, and the test that lets a set-up stop before its gradients when the walk
// would draw nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "common_walk_reference.h"
#include "core/fixed.h"
#include "random_edges.h"
#include "random_floats.h"
#include "raster/blend.h"
#include "raster/depth.h"
#include "raster/gouraud_depth_walk.h"
#include "raster/gouraud_setup_wide.h"
#include "raster/plane_gradients.h"
#include "raster/raster_state.h"
#include "raster/scanline_walk.h"
#include "raster/span_fillers.h"
#include "raster/triangle_corners.h"
#include "raster/triangle_sort.h"

namespace {

// One row of the edge, written as the scalar stepper was: value + step, then + extra on a carry.
template <int Carried, int N>
void StepScalar(TriangleEdge<N> &edge) {
    edge.x += edge.xStep;
    edge.y += 1;
    edge.height -= 1;
    for (int i = 0; i < Carried; ++i) edge.value[i] += edge.step[i];
    edge.errorTerm += edge.numerator;
    const bool carry = edge.errorTerm >= edge.denominator;
    if (carry) {
        edge.x += 1;
        edge.errorTerm -= edge.denominator;
        for (int i = 0; i < Carried; ++i) edge.value[i] = edge.value[i] + edge.stepExtra[i];
    }
}

template <int Carried, int N>
void CheckEdgeSteps(std::mt19937 &random) {
    for (int trial = 0; trial < 300; ++trial) {
        TriangleEdge<N> edge = RandomSteppingEdge<N>(random, 40, [](std::mt19937 &r) { return AnyFloat(r); });
        TriangleEdge<N> expected = edge;
        for (int row = 0; row < 40; ++row) {
            StepTriangleEdgeCarrying<Carried>(edge);
            StepScalar<Carried>(expected);
            ASSERT_EQ(edge.x, expected.x) << "trial " << trial << " row " << row;
            ASSERT_EQ(edge.errorTerm, expected.errorTerm);
            for (int i = 0; i < N; ++i) {
                ASSERT_EQ(std::bit_cast<uint32_t>(edge.value[i]), std::bit_cast<uint32_t>(expected.value[i]))
                    << "carried " << Carried << " of " << N << ", interpolant " << i << ", trial " << trial << " row "
                    << row;
            }
        }
    }
}

TEST(FastPathIdentity, EdgeStepEqualsTheScalarStepBitForBit) {
    std::mt19937 random(21);
    CheckEdgeSteps<4, 4>(random);  // the Gouraud left edge
    CheckEdgeSteps<6, 6>(random);  // the textured left edge: one register and two lanes alone
    CheckEdgeSteps<3, 6>(random);  // the textured right edge
    CheckEdgeSteps<9, 9>(random);  // the specular textured left edge: two registers and one alone
    CheckEdgeSteps<0, 4>(random);  // a right edge that carries nothing
}

// The Gouraud span as the scalar filler wrote it: each channel from kiro_round_to_int(value x 65536)
// plus its bias, bits 16 to 23 taken per pixel, the depth from DepthFromOneOverZ.
template <BlendMode Mode, bool DepthTested>
void GouraudModel(const TriangleEdge<GouraudInterpolants<DepthTested>> &left, int32_t width, uint32_t *color,
                  uint32_t *depth) {
    constexpr int c = DepthTested ? 1 : 0;
    const RasterState &rs = theRasterState;
    uint32_t red = static_cast<uint32_t>(kiro_round_to_int(left.value[c] * 65536.0f)) +
                   static_cast<uint32_t>(rs.channelBias[ChannelRed]);
    uint32_t green = static_cast<uint32_t>(kiro_round_to_int(left.value[c + 1] * 65536.0f)) +
                     static_cast<uint32_t>(rs.channelBias[ChannelGreen]);
    uint32_t blue = static_cast<uint32_t>(kiro_round_to_int(left.value[c + 2] * 65536.0f)) +
                    static_cast<uint32_t>(rs.channelBias[ChannelBlue]);
    uint32_t z = DepthTested ? static_cast<uint32_t>(kiro_round_to_int(left.value[0] * 1073741824.0f)) : 0u;
    for (int32_t i = left.x; i < left.x + width; ++i) {
        if (!DepthTested || z > depth[i]) {
            const uint32_t source =
                (((red >> 16) & 255u) << 16) | (((green >> 16) & 255u) << 8) | ((blue >> 16) & 255u);
            color[i] = BlendPixel<Mode>(source, color[i], rs.blendFactor);
            if (DepthTested && Mode == BlendMode::None) depth[i] = z;
        }
        red += static_cast<uint32_t>(rs.channelStep[ChannelRed]);
        green += static_cast<uint32_t>(rs.channelStep[ChannelGreen]);
        blue += static_cast<uint32_t>(rs.channelStep[ChannelBlue]);
        z += static_cast<uint32_t>(rs.depthStep);
    }
}

template <BlendMode Mode, bool DepthTested>
void CheckGouraudSpans(std::mt19937 &random) {
    constexpr int N = GouraudInterpolants<DepthTested>;
    std::uniform_int_distribution<uint32_t> word;
    std::uniform_int_distribution<int32_t> width(1, 24), x(0, 7), factor(1, 254), bias(0x7FFF, 0x8000);
    std::uniform_real_distribution<float> channel(-20.0f, 280.0f), inverseZ(0.0f, 1.5f);
    for (int trial = 0; trial < 400; ++trial) {
        RasterState &rs = theRasterState;
        rs.blendFactor = factor(random);
        rs.depthStep = static_cast<int32_t>(word(random) >> 8) - 0x800000;
        for (int ch = 0; ch < 3; ++ch) {
            rs.channelBias[ch] = bias(random);
            rs.channelStep[ch] = static_cast<int32_t>(word(random) >> 10) - 0x200000;
        }
        TriangleEdge<N> left{};
        left.x = x(random);
        // Mostly colours of a real triangle, now and then a value no conversion holds.
        for (int i = 0; i < N; ++i) left.value[i] = trial % 5 == 4 ? AnyFloat(random) : channel(random);
        if (DepthTested && trial % 5 != 4) left.value[0] = inverseZ(random);
        const int32_t w = width(random);
        std::vector<uint32_t> color(40), depth(40);
        for (uint32_t &p : color) p = word(random) & 0x00FFFFFFu;
        for (uint32_t &d : depth) d = word(random) >> 1;
        std::vector<uint32_t> expectedColor = color, expectedDepth = depth;
        rs.colorRow = color.data();
        rs.depthRow = depth.data();
        SpanGouraud<Mode, DepthTested>(&left, w);
        GouraudModel<Mode, DepthTested>(left, w, expectedColor.data(), expectedDepth.data());
        ASSERT_EQ(color, expectedColor) << "mode " << static_cast<int>(Mode) << " depth " << DepthTested << " trial "
                                        << trial;
        ASSERT_EQ(depth, expectedDepth) << "mode " << static_cast<int>(Mode) << " trial " << trial;
    }
}

TEST(FastPathIdentity, GouraudSpanEqualsTheScalarSpanInEveryMode) {
    std::mt19937 random(22);
    CheckGouraudSpans<BlendMode::None, true>(random);
    CheckGouraudSpans<BlendMode::Add, true>(random);
    CheckGouraudSpans<BlendMode::Blend, true>(random);
    CheckGouraudSpans<BlendMode::Sub, true>(random);
    CheckGouraudSpans<BlendMode::None, false>(random);
    CheckGouraudSpans<BlendMode::Blend, false>(random);
}

uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }

// Corner values and span constants of the depth-tested Gouraud set-up against the scalar forms it
// replaced: ColorRed/Green/Blue beside 1/z, and per channel ColorRoundingBias and kiro_round_to_int of
// dX x 65536, DepthStepFromGradient for the depth lane, over ordinary, zero, huge and NaN values.
TEST(FastPathIdentity, GouraudDepthSetUpEqualsTheScalarSetUp) {
    std::mt19937 random(24);
    std::uniform_int_distribution<uint32_t> word;
    for (int trial = 0; trial < 5000; ++trial) {
        const uint32_t color = word(random);
        const float inverseZ = AnyFloat(random);
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, GouraudCornerValues(color, inverseZ));
        ASSERT_EQ(Bits(lanes[0]), Bits(inverseZ)) << "trial " << trial;
        ASSERT_EQ(Bits(lanes[1]), Bits(ColorRed(color))) << std::hex << color;
        ASSERT_EQ(Bits(lanes[2]), Bits(ColorGreen(color))) << std::hex << color;
        ASSERT_EQ(Bits(lanes[3]), Bits(ColorBlue(color))) << std::hex << color;

        PlaneGradients<4> gradients;
        TriangleCorner<4> corner0{0, 0, {}};
        for (int i = 0; i < 4; ++i) {
            gradients.dX[i] = AnyFloat(random);
            // The bias falls to dY when dX equals the corner value: make that case common.
            corner0.value[i] = trial % 3 == 0 ? gradients.dX[i] : AnyFloat(random);
            gradients.dY[i] = AnyFloat(random);
        }
        RasterState &rs = theRasterState;
        rs.blendFactor = trial;
        const GouraudSpanConstants wide = StoreGouraudDepthConstants(rs, gradients, corner0);
        ASSERT_EQ(rs.depthStep, DepthStepFromGradient(gradients.dX[0])) << "trial " << trial;
        const int32_t lanesOfChannel[3] = {1, 2, 3};
        for (int ch = 0; ch < 3; ++ch) {
            const int i = lanesOfChannel[ch];
            ASSERT_EQ(rs.channelBias[ch], ColorRoundingBias(gradients.dX[i], gradients.dY[i], corner0.value[i]))
                << "trial " << trial << " channel " << ch;
            ASSERT_EQ(rs.channelStep[ch], kiro_round_to_int(gradients.dX[i] * 65536.0f))
                << "trial " << trial << " channel " << ch;
        }
        // What the common filler keeps in registers is what it would read from the raster state.
        const GouraudSpanConstants read = GouraudSpanConstants::FromRasterState(rs);
        alignas(16) int32_t a[4], b[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(a), wide.bias);
        _mm_store_si128(reinterpret_cast<__m128i *>(b), read.bias);
        ASSERT_TRUE(std::equal(a, a + 4, b)) << "trial " << trial;
        _mm_store_si128(reinterpret_cast<__m128i *>(a), wide.step);
        _mm_store_si128(reinterpret_cast<__m128i *>(b), read.step);
        ASSERT_TRUE(std::equal(a, a + 4, b)) << "trial " << trial;
        ASSERT_EQ(wide.depthStep, read.depthStep);
        ASSERT_EQ(wide.blendFactor, read.blendFactor);
    }
}

// The common Gouraud triangle's walk with its edges in registers against the edge set-up and walk it
// replaces, both drawing with the same filler body: the same pixels, depth words and final row pointers
// for triangles from sub-pixel to a few dozen pixels, either winding, over a buffer of random depths (so
// that some pixels fail their test).
TEST(FastPathIdentity, GouraudDepthWalkInRegistersEqualsTheEdgeWalk) {
    std::mt19937 random(25);
    constexpr int32_t size = 48;
    std::uniform_int_distribution<int32_t> coordinate(0, size * 16 - 1), spread(0, 2);
    std::uniform_int_distribution<uint32_t> word;
    std::uniform_real_distribution<float> inverseZ(0.0f, 1.0f);
    RasterState &rs = theRasterState;
    int drawn = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        // Small triangles mostly, now and then one across the whole buffer.
        const int32_t reach = spread(random) == 0 ? size * 16 : 6 * 16;
        const int32_t ox = coordinate(random), oy = coordinate(random);
        TriangleCorner<4> corners[3];
        for (TriangleCorner<4> &c : corners) {
            c.x = std::clamp(ox + std::uniform_int_distribution<int32_t>(-reach, reach)(random), 0, size * 16 - 1);
            c.y = std::clamp(oy + std::uniform_int_distribution<int32_t>(-reach, reach)(random), 0, size * 16 - 1);
            _mm_storeu_ps(c.value.data(), GouraudCornerValues(word(random), inverseZ(random)));
        }
        if (CornersShareOneRow(corners[0].y, corners[1].y, corners[2].y)) continue;
        const TriangleOrder order = SortTriangleCorners(corners[0].y, corners[1].y, corners[2].y);
        TriangleEdges<4> edges;
        SetupTriangleEdgeColumns(edges, order, corners);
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

        rs.colorRow = color.data();
        rs.depthRow = depth.data();
        WalkCommonGouraudTriangle(edges, order, corners, gradients, constants);
        const uint32_t *colorEnd = rs.colorRow;
        const uint32_t *depthEnd = rs.depthRow;

        rs.colorRow = expectedColor.data();
        rs.depthRow = expectedDepth.data();
        SetupTriangleEdgeValues<0>(edges, order, corners, gradients);
        WalkThroughEdgeWalk(edges, order.middleOnRight(), constants);
        ASSERT_EQ(color, expectedColor) << "trial " << trial;
        ASSERT_EQ(depth, expectedDepth) << "trial " << trial;
        ASSERT_EQ(colorEnd - color.data(), rs.colorRow - expectedColor.data()) << "trial " << trial;
        ASSERT_EQ(depthEnd - depth.data(), rs.depthRow - expectedDepth.data()) << "trial " << trial;
        drawn += color != before ? 1 : 0;
    }
    EXPECT_GT(drawn, 1000);
}

// The early-out predicate against the walk itself: it must say "no pixel" exactly when the walk calls
// no span. Small triangles on a fine grid, so that empty, one-row and sliver triangles are common.
TEST(FastPathIdentity, TriangleHasPixelsExactlyWhenTheWalkDrawsASpan) {
    std::mt19937 random(23);
    std::uniform_int_distribution<int32_t> coordinate(-40, 72);  // 28.4: a few pixels around the origin
    RasterState &rs = theRasterState;
    std::vector<uint32_t> row(1);
    int empty = 0, drawn = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        TriangleCorner<1> corners[3];
        for (TriangleCorner<1> &c : corners) c = {coordinate(random), coordinate(random), {0.0f}};
        const TriangleOrder order = SortTriangleCorners(corners[0].y, corners[1].y, corners[2].y);
        TriangleEdges<1> edges;
        SetupTriangleEdges<0>(edges, order, corners, PlaneGradients<1>{});
        const bool predicted = TriangleHasPixels(edges, order.middleOnRight());
        // The walk moves no row pointer with a pitch of 0; it only counts the spans.
        rs.colorRow = row.data();
        rs.pitchBytes = 0;
        rs.pitchPixels = 0;
        int spans = 0;
        WalkTriangle<false, 0>(edges, order.middleOnRight(),
                               [&spans](const TriangleEdge<1> &, const TriangleEdge<1> &, int32_t) { ++spans; });
        ASSERT_EQ(predicted, spans > 0) << "trial " << trial;
        (spans > 0 ? drawn : empty) += 1;
    }
    // Both answers occur often enough to mean something.
    EXPECT_GT(empty, 2000);
    EXPECT_GT(drawn, 2000);
}

}  // namespace
