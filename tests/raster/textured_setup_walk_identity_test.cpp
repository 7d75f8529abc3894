// The textured set-up and walk as a triangle runs them (register-wide interpolant set-up, then the
// edge steps that keep a right edge's fourth lane only by its being +0) against the scalar set-up and
// the shared walk, bit for bit, at every span, over random small triangles with any floats.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "common/same_bits.h"
#include "raster/raster_state.h"
#include "raster/textured_edge_columns.h"
#include "raster/textured_fillers.h"
#include "raster/textured_gradients.h"
#include "raster/textured_lanes.h"
#include "raster/textured_walk.h"
#include "raster/triangle_sort.h"

namespace {

// Ordinary values, both zeros, huge values, infinities and NaN.
float AnySetupFloat(std::mt19937 &random) {
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_real_distribution<float> small(-300.0f, 300.0f), large(-1e30f, 1e30f);
    switch (kind(random)) {
    case 0: return 0.0f;
    case 1: return -0.0f;
    case 2: return large(random);
    case 3: return std::numeric_limits<float>::quiet_NaN();
    case 4: return std::numeric_limits<float>::infinity();
    default: return small(random);
    }
}

// What a walk hands a span: the row, the width and the interpolants both edges carry there.
template <int N>
struct SetupSpanCall {
    int64_t row;
    int32_t width, leftX;
    std::array<float, N> left;
    std::array<float, 4> right;  // 1/z, u/z, v/z and the fourth lane the right step keeps
};

template <int N>
void CheckSetupAndWalk(std::mt19937 &random, int &spans) {
    std::uniform_int_distribution<int32_t> coordinate(-40, 200);
    std::vector<uint32_t> target(64 * 32), depth(64 * 32);
    RasterState &rs = theRasterState;
    for (int trial = 0; trial < 4000; ++trial) {
        TriangleCorner<N> corners[3];
        for (TriangleCorner<N> &c : corners) {
            c.x = coordinate(random);
            c.y = std::abs(coordinate(random));
            for (float &v : c.value) v = AnySetupFloat(random);
        }
        if (CornersShareOneRow(corners[0].y, corners[1].y, corners[2].y)) continue;
        const TriangleOrder order = SortTriangleCorners(corners[0].y, corners[1].y, corners[2].y);
        const bool middleOnRight = order.middleOnRight();

        TriangleEdges<N> actual;
        SetupTexturedEdgeColumns(actual, order, corners);
        SetupTexturedInterpolants<TexturedRightInterpolants>(actual, order, corners);

        TriangleEdges<N> expected;
        SetupTriangleEdgeColumns(expected, order, corners);
        const PlaneGradients<N> g = ComputeAreaGradients(corners);
        SetupTriangleEdgeValues<TexturedRightInterpolants>(expected, order, corners, g);

        const auto walk = [&](bool textured, TriangleEdges<N> &e) {
            std::vector<SetupSpanCall<N>> calls;
            rs.colorRow = target.data();
            rs.depthRow = depth.data();
            rs.pitchPixels = 64;
            rs.pitchBytes = 256;
            auto record = [&](const TriangleEdge<N> &left, const TriangleEdge<N> &right, int32_t width) {
                SetupSpanCall<N> call{rs.colorRow - target.data(), width, left.x, left.value, {}};
                for (int i = 0; i < 4; ++i) call.right[i] = right.value[i];
                calls.push_back(call);
            };
            if (textured) WalkTexturedTriangle<true, TexturedRightInterpolants>(e, middleOnRight, record);
            else WalkTriangle<true, TexturedRightInterpolants>(e, middleOnRight, record);
            return calls;
        };
        const std::vector<SetupSpanCall<N>> got = walk(true, actual), want = walk(false, expected);
        ASSERT_EQ(got.size(), want.size()) << "trial " << trial;
        for (size_t k = 0; k < got.size(); ++k) {
            ASSERT_EQ(got[k].row, want[k].row) << "trial " << trial;
            ASSERT_EQ(got[k].width, want[k].width) << "trial " << trial;
            ASSERT_EQ(got[k].leftX, want[k].leftX) << "trial " << trial;
            for (int i = 0; i < N; ++i) {
                ASSERT_TRUE(SameFloat(got[k].left[i], want[k].left[i]))
                    << "left " << i << ", trial " << trial << ", span " << k;
            }
            for (int i = 0; i < 4; ++i) {
                ASSERT_TRUE(SameFloat(got[k].right[i], want[k].right[i]))
                    << "right " << i << ", trial " << trial << ", span " << k;
            }
            // The fourth lane is +0 itself, not merely a zero: a -0 would stay -0 and a NaN spread.
            ASSERT_EQ(std::bit_cast<uint32_t>(got[k].right[3]), 0u) << "trial " << trial;
        }
        spans += static_cast<int>(got.size());
    }
}

TEST(TexturedSetupWalkIdentity, LaneSetupAndWalkEqualTheScalarSetupAndSharedWalk) {
    std::mt19937 random(51);
    int spans = 0;
    CheckSetupAndWalk<6>(random, spans);  // Gouraud textured
    CheckSetupAndWalk<9>(random, spans);  // Gouraud specular textured
    EXPECT_GT(spans, 10000);              // enough rows walked to mean something
}

}  // namespace
