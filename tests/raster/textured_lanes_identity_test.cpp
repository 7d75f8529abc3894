// The textured set-up's register-wide loops and short-span paths against the scalar forms they
// replace, bit for bit, over ordinary and extreme inputs: the gradients, the stored span constants
// and the edge interpolants.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "raster/raster_state.h"
#include "raster/textured_gradients.h"
#include "raster/textured_lanes.h"

namespace {

// Floats a set-up can meet: ordinary values, both zeros, values no conversion holds, infinities and NaN.
float AnyFloat(std::mt19937 &random) {
    std::uniform_int_distribution<int> kind(0, 11);
    std::uniform_real_distribution<float> small(-300.0f, 300.0f), unit(0.0f, 1.5f), large(-1e12f, 1e12f);
    switch (kind(random)) {
    case 0: return 0.0f;
    case 1: return -0.0f;
    case 2: return large(random);
    case 3: return std::numeric_limits<float>::quiet_NaN();
    case 4: return -std::numeric_limits<float>::infinity();
    case 5: return unit(random);
    default: return small(random);
    }
}

// A 28.4 coordinate: mostly a few pixels around the origin, now and then anywhere in range.
int32_t AnyCoordinate(std::mt19937 &random) {
    if (std::uniform_int_distribution<int>(0, 7)(random) == 0) {
        return std::uniform_int_distribution<int32_t>(-(1 << 20), 1 << 20)(random);
    }
    return std::uniform_int_distribution<int32_t>(-40, 72)(random);
}

template <int N>
void RandomCorners(std::mt19937 &random, TriangleCorner<N> *corners) {
    for (int k = 0; k < 3; ++k) {
        corners[k].x = AnyCoordinate(random);
        corners[k].y = AnyCoordinate(random);
        for (float &v : corners[k].value) v = AnyFloat(random);
    }
}

// Equal bits, or both NaN: which NaN a product of two NaNs gives depends on the operand order the
// compiler chose for a commutative operation, and every consumer (conversion, comparison) treats
// all NaNs alike.
bool SameFloat(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}

template <size_t N>
void ExpectSameFloats(const std::array<float, N> &actual, const std::array<float, N> &expected, const char *what,
                      int trial) {
    for (size_t i = 0; i < N; ++i) {
        ASSERT_TRUE(SameFloat(actual[i], expected[i]))
            << what << "[" << i << "] " << actual[i] << " vs " << expected[i] << ", trial " << trial;
    }
}

template <int N>
void CheckGradients(std::mt19937 &random) {
    for (int trial = 0; trial < 4000; ++trial) {
        TriangleCorner<N> corners[3];
        RandomCorners(random, corners);
        if (trial % 7 == 0) corners[2] = corners[1];  // no area: the reciprocal is infinite
        const PlaneGradients<N> expected = ComputeAreaGradients(corners);
        const PlaneGradients<N> actual = ComputeAreaGradientsLanes(corners);
        ExpectSameFloats(actual.dX, expected.dX, "dX", trial);
        ExpectSameFloats(actual.dY, expected.dY, "dY", trial);
    }
}

TEST(TexturedLanesIdentity, GradientsEqualTheScalarGradients) {
    std::mt19937 random(31);
    CheckGradients<6>(random);  // one register and an overlapping one
    CheckGradients<9>(random);  // two registers and an overlapping one
    CheckGradients<3>(random);  // the scalar form itself
}

// The span constants as a record, so that one comparison covers every word either form may write.
struct SpanConstantsImage {
    TexturedSpanConstants texturedSpan;
    int32_t depthStep;
    int32_t channelStep[RasterChannelCount];
    int32_t channelBias[RasterChannelCount];
};

SpanConstantsImage TakeSpanConstants() {
    const RasterState &rs = theRasterState;
    SpanConstantsImage image;
    std::memcpy(&image.texturedSpan, &rs.texturedSpan, sizeof image.texturedSpan);
    image.depthStep = rs.depthStep;
    std::memcpy(image.channelStep, rs.channelStep, sizeof image.channelStep);
    std::memcpy(image.channelBias, rs.channelBias, sizeof image.channelBias);
    return image;
}

// Fills the span constants with a marker, so that a word one form writes and the other leaves shows.
void MarkSpanConstants() {
    RasterState &rs = theRasterState;
    std::memset(&rs.texturedSpan, 0x5A, sizeof rs.texturedSpan);
    rs.depthStep = 0x5A5A5A5A;
    for (int i = 0; i < RasterChannelCount; ++i) rs.channelStep[i] = rs.channelBias[i] = 0x5A5A5A5A + i;
}

void ExpectSameSpanConstants(const SpanConstantsImage &a, const SpanConstantsImage &e, int trial) {
    const TexturedSpanConstants &t = a.texturedSpan, &u = e.texturedSpan;
    ASSERT_TRUE(SameFloat(t.dOneOverZdX, u.dOneOverZdX) && SameFloat(t.dOneOverZdX16, u.dOneOverZdX16) &&
                SameFloat(t.dUOverZdX, u.dUOverZdX) && SameFloat(t.dUOverZdX16, u.dUOverZdX16) &&
                SameFloat(t.dVOverZdX, u.dVOverZdX) && SameFloat(t.dVOverZdX16, u.dVOverZdX16))
        << "trial " << trial;
    ASSERT_EQ(t.uRounding, u.uRounding) << "trial " << trial;
    ASSERT_EQ(t.vRounding, u.vRounding) << "trial " << trial;
    ASSERT_EQ(a.depthStep, e.depthStep) << "trial " << trial;
    for (int i = 0; i < RasterChannelCount; ++i) {
        ASSERT_EQ(a.channelStep[i], e.channelStep[i]) << "channel " << i << ", trial " << trial;
        ASSERT_EQ(a.channelBias[i], e.channelBias[i]) << "channel " << i << ", trial " << trial;
    }
}

template <int N>
void CheckSpanConstants(std::mt19937 &random) {
    for (int trial = 0; trial < 4000; ++trial) {
        TriangleCorner<N> corners[3];
        RandomCorners(random, corners);
        PlaneGradients<N> g;
        for (float &v : g.dX) v = AnyFloat(random);
        for (float &v : g.dY) v = AnyFloat(random);
        // The rounding rules turn on exact zeros and on gradients equal to the corner's value.
        if (trial % 5 == 0) g.dX[1] = g.dX[2] = 0.0f;
        if (trial % 5 == 1) {
            for (int i = 3; i < N; ++i) g.dX[i] = corners[0].value[i];
        }
        MarkSpanConstants();
        StoreTexturedGradients(g, corners);
        const SpanConstantsImage expected = TakeSpanConstants();
        MarkSpanConstants();
        StoreTexturedGradientsLanes(g, corners);
        ExpectSameSpanConstants(TakeSpanConstants(), expected, trial);
    }
}

TEST(TexturedLanesIdentity, SpanConstantsEqualTheScalarConstants) {
    std::mt19937 random(32);
    CheckSpanConstants<6>(random);
    CheckSpanConstants<9>(random);
    CheckSpanConstants<3>(random);
}

template <int Carried, int N>
void CheckEdgeValues(std::mt19937 &random) {
    std::uniform_int_distribution<int32_t> column(-300, 300), height(-1, 4), step(-5, 5);
    for (int trial = 0; trial < 4000; ++trial) {
        TriangleCorner<N> corners[3];
        RandomCorners(random, corners);
        PlaneGradients<N> g;
        for (float &v : g.dX) v = AnyFloat(random);
        for (float &v : g.dY) v = AnyFloat(random);
        // An edge as SetupEdgeColumns leaves it, with interpolants from an earlier triangle.
        TriangleEdge<N> edge;
        edge.x = column(random);
        edge.y = CeilFixed28_4(corners[0].y);
        edge.height = height(random);
        edge.xStep = step(random);
        edge.numerator = edge.errorTerm = 0;
        edge.denominator = 16;
        for (int i = 0; i < N; ++i) {
            edge.value[i] = AnyFloat(random);
            edge.step[i] = AnyFloat(random);
            edge.stepExtra[i] = AnyFloat(random);
        }
        TriangleEdge<N> expected = edge;
        SetupEdgeValues<Carried>(expected, corners[0], g);
        SetupEdgeValuesLanes<Carried>(edge, corners[0], g);
        ASSERT_EQ(edge.x, expected.x);
        ExpectSameFloats(edge.value, expected.value, "value", trial);
        ExpectSameFloats(edge.step, expected.step, "step", trial);
        ExpectSameFloats(edge.stepExtra, expected.stepExtra, "stepExtra", trial);
    }
}

TEST(TexturedLanesIdentity, EdgeValuesEqualTheScalarEdgeValues) {
    std::mt19937 random(33);
    CheckEdgeValues<6, 6>(random);  // the Gouraud textured left edge
    CheckEdgeValues<3, 6>(random);  // its right edge
    CheckEdgeValues<9, 9>(random);  // the specular left edge
    CheckEdgeValues<3, 9>(random);  // its right edge
    CheckEdgeValues<3, 3>(random);  // unlit and flat: the scalar form itself
}

}  // namespace
