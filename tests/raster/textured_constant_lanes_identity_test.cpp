// The Gouraud textured span constants a triangle hands its in-line spans from the set-up's registers,
// against the ones the spans read back from RasterState after the scalar set-up stored them, bit for
// bit, over any gradients and corner values and every texel addressing.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include <emmintrin.h>

#include "common/same_bits.h"
#include "random_floats.h"
#include "raster/raster_state.h"
#include "raster/textured_gradients.h"
#include "raster/textured_lanes.h"
#include "raster/textured_span.h"
#include "raster/textured_span_lanes.h"

namespace {

template <TexelAddressing A>
void ExpectSameSource(const TexelSource<A> &a, const TexelSource<A> &e) {
    EXPECT_EQ(a.texels, e.texels);
    if constexpr (A == TexelAddressing::Clamped) {
        EXPECT_EQ(a.rowLength, e.rowLength);
        EXPECT_EQ(a.limitU, e.limitU);
        EXPECT_EQ(a.limitV, e.limitV);
    } else {
        EXPECT_TRUE(SameLanes(a.masks, e.masks));
        EXPECT_TRUE(SameLanes(a.multipliers, e.multipliers));
    }
}

template <TexelAddressing A>
void CheckAddressing(std::mt19937 &random) {
    using Setup = TexturedSpanSetup<TexturedColor::Gouraud, BlendMode::None, A>;
    std::uniform_int_distribution<int32_t> coordinate(-40, 200), word(INT32_MIN, INT32_MAX);
    RasterState &rs = theRasterState;
    TrueColorPixel texels[4] = {};
    for (int trial = 0; trial < 5000; ++trial) {
        TriangleCorner<6> corners[3];
        for (TriangleCorner<6> &c : corners) {
            c.x = coordinate(random);
            c.y = coordinate(random);
            for (float &v : c.value) v = AnyFloat(random, WithInfinities::Yes);
        }
        PlaneGradients<6> g;
        for (float &v : g.dX) v = AnyFloat(random, WithInfinities::Yes);
        for (float &v : g.dY) v = AnyFloat(random, WithInfinities::Yes);
        // The rounding rules turn on exact zeros and on gradients equal to the corner's value.
        if (trial % 5 == 0) g.dX[1] = g.dX[2] = 0.0f;
        if (trial % 5 == 1) {
            for (int i = 3; i < 6; ++i) g.dX[i] = corners[0].value[i];
        }
        // Whatever an earlier triangle left, and this triangle's texture, blend factor and mask.
        rs.texels = texels + trial % 4;
        rs.texelRowOrShift = trial % 15;
        rs.wrapMaskU = rs.texelLastColumn = trial % 64;
        rs.wrapMaskV = rs.texelLastRow = trial % 32;
        rs.blendFactor = word(random);
        rs.maskColor = static_cast<TrueColorPixel>(word(random));
        for (int i = 0; i < RasterChannelCount; ++i) rs.channelBias[i] = rs.channelStep[i] = word(random);

        const TexturedConstantLanes<6> lanes = FormTexturedConstantLanes(g, corners);
        const Setup actual = TexturedSpanSetupFromLanes<BlendMode::None, A>(rs, lanes);
        StoreTexturedGradients(g, corners);
        const Setup expected = Setup::FromRasterState(rs);

        ExpectSameSource(actual.source, expected.source);
        ASSERT_EQ(actual.shading.factor, expected.shading.factor);
        ASSERT_TRUE(SameLanes(actual.shading.bias, expected.shading.bias)) << "trial " << trial;
        ASSERT_TRUE(SameLanes(actual.shading.steps, expected.shading.steps)) << "trial " << trial;
        // The gradients a span reads (the per-run ones it forms itself), the biases as stored and as
        // the pair the span adds, and the depth step.
        ASSERT_TRUE(SameFloat(actual.gradients.dOneOverZdX, expected.gradients.dOneOverZdX)) << "trial " << trial;
        ASSERT_TRUE(SameFloat(actual.gradients.dUOverZdX, expected.gradients.dUOverZdX)) << "trial " << trial;
        ASSERT_TRUE(SameFloat(actual.gradients.dVOverZdX, expected.gradients.dVOverZdX)) << "trial " << trial;
        ASSERT_EQ(actual.gradients.uRounding, expected.gradients.uRounding) << "trial " << trial;
        ASSERT_EQ(actual.gradients.vRounding, expected.gradients.vRounding) << "trial " << trial;
        ASSERT_TRUE(SameLanes(actual.rounding, expected.rounding)) << "trial " << trial;
        ASSERT_EQ(actual.depthStep, expected.depthStep) << "trial " << trial;
        ASSERT_EQ(actual.mask, expected.mask);
    }
}

TEST(TexturedConstantLanesIdentity, SpanSetupFromLanesEqualsTheStoredScalarConstants) {
    std::mt19937 random(61);
    CheckAddressing<TexelAddressing::Clamped>(random);
    CheckAddressing<TexelAddressing::Wrapped>(random);
    CheckAddressing<TexelAddressing::WrappedSmall>(random);
}

}  // namespace
