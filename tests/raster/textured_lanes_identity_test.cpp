// The textured set-up's register-wide loops and the span's short paths against the scalar forms they
// replace, bit for bit, over ordinary and extreme inputs: the gradients, the stored span constants,
// the edge interpolants and their steps down the rows, and whole Gouraud textured spans.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "common/same_bits.h"
#include "random_edges.h"
#include "raster/raster_state.h"
#include "raster/small_division.h"
#include "raster/textured_edge_columns.h"
#include "raster/textured_gradients.h"
#include "raster/textured_lanes.h"
#include "raster/textured_span.h"
#include "raster/textured_walk.h"
#include "raster/triangle_sort.h"

namespace {

// Floats a set-up can meet: ordinary values, both zeros, values no conversion holds, infinities and NaN.
float AnyTexturedFloat(std::mt19937 &random) {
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
        for (float &v : corners[k].value) v = AnyTexturedFloat(random);
    }
}

template <size_t N>
void ExpectSameFloats(const std::array<float, N> &actual, const std::array<float, N> &expected, const char *what,
                      int trial) {
    for (size_t i = 0; i < N; ++i) {
        ASSERT_TRUE(SameFloat(actual[i], expected[i]))
            << what << "[" << i << "] " << actual[i] << " vs " << expected[i] << ", trial " << trial;
    }
}

// Every value of each channel of the colour and the specular, with the other channels and the top
// bytes random, and any floats for 1/z, u/z and v/z.
TEST(TexturedLanesIdentity, CornerValuesEqualTheScalarCornerValues) {
    std::mt19937 random(30);
    std::uniform_int_distribution<uint32_t> word;
    for (int trial = 0; trial < 3 * 256 * 16; ++trial) {
        const int shift = 8 * (trial % 3);
        const uint32_t channel = static_cast<uint32_t>(trial / 3 % 256) << shift;
        const uint32_t c = (word(random) & ~(0xFFu << shift)) | channel;
        const uint32_t s = (word(random) & ~(0xFFu << shift)) | channel;
        const float w = AnyTexturedFloat(random), u = AnyTexturedFloat(random), v = AnyTexturedFloat(random);
        TriangleCorner<9> specular;
        PutCornerValuesLanes(specular, w, u, v, c, s);
        ExpectSameFloats(specular.value,
                         std::array<float, 9>{w, u, v, ColorRed(c), ColorGreen(c), ColorBlue(c), ColorRed(s),
                                              ColorGreen(s), ColorBlue(s)},
                         "specular corner", trial);
        TriangleCorner<6> gouraud;
        PutCornerValuesLanes(gouraud, w, u, v, c, s);
        ExpectSameFloats(gouraud.value, std::array<float, 6>{w, u, v, ColorRed(c), ColorGreen(c), ColorBlue(c)},
                         "corner", trial);
        TriangleCorner<3> unlit;
        PutCornerValuesLanes(unlit, w, u, v, c, s);
        ExpectSameFloats(unlit.value, std::array<float, 3>{w, u, v}, "unlit corner", trial);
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
        for (float &v : g.dX) v = AnyTexturedFloat(random);
        for (float &v : g.dY) v = AnyTexturedFloat(random);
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
        for (float &v : g.dX) v = AnyTexturedFloat(random);
        for (float &v : g.dY) v = AnyTexturedFloat(random);
        // An edge as SetupEdgeColumns leaves it, with interpolants from an earlier triangle.
        TriangleEdge<N> edge;
        edge.x = column(random);
        edge.y = CeilFixed28_4(corners[0].y);
        edge.height = height(random);
        edge.xStep = step(random);
        edge.numerator = edge.errorTerm = 0;
        edge.denominator = 16;
        for (int i = 0; i < N; ++i) {
            edge.value[i] = AnyTexturedFloat(random);
            edge.step[i] = AnyTexturedFloat(random);
            edge.stepExtra[i] = AnyTexturedFloat(random);
        }
        const TriangleEdge<N> before = edge;
        TriangleEdge<N> expected = edge;
        SetupEdgeValues<Carried>(expected, corners[0], g);
        SetupEdgeValuesLanes<Carried>(edge, corners[0], g);
        // A right edge of four or more interpolants forms lanes 0 to 3 (3 as +0) and leaves the rest
        // as they were: those are compared with the scalar form's there, the rest with the edge before.
        if (Carried < N && N >= 4 && before.height > 0) {
            for (int i = 4; i < N; ++i) {
                ASSERT_EQ(std::bit_cast<uint32_t>(edge.value[i]), std::bit_cast<uint32_t>(before.value[i]));
                ASSERT_EQ(std::bit_cast<uint32_t>(edge.step[i]), std::bit_cast<uint32_t>(before.step[i]));
                ASSERT_EQ(std::bit_cast<uint32_t>(edge.stepExtra[i]), std::bit_cast<uint32_t>(before.stepExtra[i]));
                edge.value[i] = expected.value[i];
                edge.step[i] = expected.step[i];
                edge.stepExtra[i] = expected.stepExtra[i];
            }
        }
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

void ExpectSameColumns(const TriangleEdge<6> &a, const TriangleEdge<6> &e, const char *which, int trial) {
    EXPECT_EQ(a.x, e.x) << which << ", trial " << trial;
    EXPECT_EQ(a.xStep, e.xStep) << which << ", trial " << trial;
    EXPECT_EQ(a.numerator, e.numerator) << which << ", trial " << trial;
    EXPECT_EQ(a.denominator, e.denominator) << which << ", trial " << trial;
    EXPECT_EQ(a.errorTerm, e.errorTerm) << which << ", trial " << trial;
    EXPECT_EQ(a.y, e.y) << which << ", trial " << trial;
    ASSERT_EQ(a.height, e.height) << which << ", trial " << trial;
}

// The one-pass integer parts against the shared set-up, on small triangles (edges of no row, one row
// and a few), sliver triangles, and corners far out, where the products need their 64 bits.
TEST(TexturedLanesIdentity, EdgeColumnsEqualTheSharedEdgeColumns) {
    std::mt19937 random(38);
    std::uniform_int_distribution<int32_t> far(-(1 << 26), 1 << 26);
    int oneRow = 0, empty = 0;
    for (int trial = 0; trial < 30000; ++trial) {
        TriangleCorner<6> corners[3];
        for (TriangleCorner<6> &c : corners) {
            c.x = trial % 10 == 9 ? far(random) : AnyCoordinate(random);
            c.y = trial % 10 == 9 ? far(random) : AnyCoordinate(random);
        }
        if (trial % 10 == 8) corners[2].y = corners[1].y;  // a flat top or bottom
        const TriangleOrder order = SortTriangleCorners(corners[0].y, corners[1].y, corners[2].y);
        TriangleEdges<6> actual, expected;
        SetupTexturedEdgeColumns(actual, order, corners);
        SetupTriangleEdgeColumns(expected, order, corners);
        ExpectSameColumns(actual.topToBottom, expected.topToBottom, "long edge", trial);
        ExpectSameColumns(actual.topToMiddle, expected.topToMiddle, "upper edge", trial);
        ExpectSameColumns(actual.middleToBottom, expected.middleToBottom, "lower edge", trial);
        oneRow += expected.topToMiddle.height == 1;
        empty += expected.topToMiddle.height == 0;
        // And the early-outs read the same answer off them (not walked down a far triangle's rows).
        if (trial % 10 != 9) {
            ASSERT_EQ(TexturedTriangleHasPixels(actual, order.middleOnRight()),
                      TriangleHasPixels(expected, order.middleOnRight()));
        }
    }
    EXPECT_GT(oneRow, 2000);
    EXPECT_GT(empty, 2000);
}

template <int Carried, int N>
void CheckTexturedEdgeSteps(std::mt19937 &random) {
    for (int trial = 0; trial < 1000; ++trial) {
        TriangleEdge<N> edge = RandomSteppingEdge<N>(random, 20, AnyTexturedFloat);
        // A right edge's uncarried interpolants as its set-up leaves them (EdgeValuesEqualTheScalarEdgeValues):
        // +0 in value, step and stepExtra, which its step keeps +0.
        for (int i = Carried; i < N; ++i) edge.value[i] = edge.step[i] = edge.stepExtra[i] = 0.0f;
        TriangleEdge<N> expected = edge;
        const int32_t y = edge.y, height = edge.height;
        for (int row = 0; row < 20; ++row) {
            StepEdgeLanes<Carried>(edge);
            StepTriangleEdgeCarrying<Carried>(expected);
            ASSERT_EQ(edge.x, expected.x) << "trial " << trial << " row " << row;
            // The lane step leaves y and height to the walk, which counts the rows itself.
            ASSERT_EQ(edge.y, N >= 4 ? y : expected.y);
            ASSERT_EQ(edge.height, N >= 4 ? height : expected.height);
            ASSERT_EQ(edge.errorTerm, expected.errorTerm);
            ExpectSameFloats(edge.value, expected.value, "value", trial);
        }
    }
}

TEST(TexturedLanesIdentity, EdgeStepsEqualTheSharedEdgeSteps) {
    std::mt19937 random(36);
    CheckTexturedEdgeSteps<6, 6>(random);  // a register of four and one of two
    CheckTexturedEdgeSteps<3, 6>(random);  // a right edge: lane 3 and beyond stay +0
    CheckTexturedEdgeSteps<9, 9>(random);  // two registers of four and one alone
    CheckTexturedEdgeSteps<3, 9>(random);
    CheckTexturedEdgeSteps<3, 3>(random);  // the shared step itself
}

// What a walk hands its spans: the row pointer and both edges as they stand at each call.
struct SpanCall {
    int64_t row;
    int32_t width;
    TriangleEdge<6> left, right;
};

// The textured walk against the shared walk over small triangles whose edges carry random values: the
// same spans in the same order, with the same edges, and the row pointers left in the same place.
TEST(TexturedLanesIdentity, TexturedWalkEqualsTheSharedWalk) {
    std::mt19937 random(37);
    std::uniform_int_distribution<int32_t> coordinate(-40, 120);
    std::vector<uint32_t> target(64 * 16), depth(64 * 16);
    RasterState &rs = theRasterState;
    int spans = 0;
    for (int trial = 0; trial < 5000; ++trial) {
        TriangleCorner<6> corners[3];
        for (TriangleCorner<6> &c : corners) {
            c.x = coordinate(random);
            c.y = std::abs(coordinate(random));
            for (float &v : c.value) v = AnyTexturedFloat(random);
        }
        const TriangleOrder order = SortTriangleCorners(corners[0].y, corners[1].y, corners[2].y);
        const PlaneGradients<6> g = ComputeAreaGradients(corners);
        TriangleEdges<6> edges;
        SetupTriangleEdgeColumns(edges, order, corners);
        SetupTriangleEdgeValues<3>(edges, order, corners, g);
        TriangleEdges<6> expectedEdges = edges;
        const auto walk = [&](bool textured, TriangleEdges<6> &e, std::vector<SpanCall> &calls) {
            rs.colorRow = target.data();
            rs.depthRow = depth.data();
            rs.pitchPixels = 16;
            rs.pitchBytes = 64;
            auto record = [&](const TriangleEdge<6> &left, const TriangleEdge<6> &right, int32_t width) {
                calls.push_back({rs.colorRow - target.data(), width, left, right});
                ASSERT_EQ(rs.depthRow - depth.data(), rs.colorRow - target.data());
            };
            if (textured) WalkTexturedTriangle<true, 3>(e, order.middleOnRight(), record);
            else WalkTriangle<true, 3>(e, order.middleOnRight(), record);
            return std::pair{rs.colorRow - target.data(), rs.depthRow - depth.data()};
        };
        std::vector<SpanCall> actual, expected;
        const auto actualEnd = walk(true, edges, actual);
        const auto expectedEnd = walk(false, expectedEdges, expected);
        ASSERT_EQ(actualEnd, expectedEnd) << "trial " << trial;
        ASSERT_EQ(actual.size(), expected.size()) << "trial " << trial;
        for (size_t k = 0; k < actual.size(); ++k) {
            ASSERT_EQ(actual[k].row, expected[k].row) << "trial " << trial;
            ASSERT_EQ(actual[k].width, expected[k].width) << "trial " << trial;
            ASSERT_EQ(actual[k].left.x, expected[k].left.x) << "trial " << trial;
            ExpectSameFloats(actual[k].left.value, expected[k].left.value, "left", trial);
            ExpectSameFloats(actual[k].right.value, expected[k].right.value, "right", trial);
        }
        spans += static_cast<int>(actual.size());
    }
    EXPECT_GT(spans, 5000);  // the triangles draw rows enough to mean something
}

// The two-lane division of the last run's steps against DivideBySmall, which it replaces, and the
// division operator, for every divisor: the ends of the range, the multiples of the divisor and their
// neighbours near zero and near both ends, and random pairs.
TEST(TexturedLanesIdentity, PairDivisionEqualsDivideBySmall) {
    std::mt19937 random(35);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    int checked = 0;
    const auto check = [&checked](int32_t a, int32_t b, int32_t d) {
        const __m128i q = DividePairBySmall(_mm_setr_epi32(a, b, 0, 0), d);
        const int32_t qa = _mm_cvtsi128_si32(q), qb = _mm_cvtsi128_si32(_mm_srli_si128(q, 4));
        ASSERT_EQ(qa, DivideBySmall(a, d)) << a << " / " << d;
        ASSERT_EQ(qb, DivideBySmall(b, d)) << b << " / " << d;
        // 64 bits: INT32_MIN / 1 wraps back to INT32_MIN, as the 32-bit operator would give it.
        ASSERT_EQ(qa, static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(a) / d))) << a << " / " << d;
        ++checked;
    };
    for (int32_t d = 1; d <= 16; ++d) {
        const int32_t ends[] = {0, 1, -1, 15, -16, INT32_MAX, INT32_MIN, INT32_MIN + 1, INT32_MAX - 1};
        for (int32_t a : ends) {
            for (int32_t b : ends) check(a, b, d);
        }
        const int64_t top = INT32_MAX / d, bottom = INT32_MIN / d;
        for (int64_t k = -3000; k <= 3000; ++k) {
            for (int64_t e = -1; e <= 1; ++e) {
                const int64_t nearTop = (top - 3001 + (k + 3000) / 2) * d + e;
                const int64_t nearBottom = (bottom + 3001 - (k + 3000) / 2) * d + e;
                check(static_cast<int32_t>(k * d + e), static_cast<int32_t>(nearTop), d);
                check(static_cast<int32_t>(nearBottom), static_cast<int32_t>(-(k * d + e)), d);
            }
        }
        for (int i = 0; i < 50000; ++i) check(any(random), any(random), d);
    }
    EXPECT_GT(checked, 16 * 60000);
}

// The Gouraud textured span as the scalar filler wrote it: every span in runs (the run-end values
// formed even for a span of one run), the last run's steps by the division operator, each colour
// channel from kiro_round_to_int(value x 65536) plus its bias.
template <TexelTest Test, bool DepthTested, bool Wraps, BlendMode Mode>
void GouraudTexturedModel(const TriangleEdge<6> &left, const TriangleEdge<6> &right, int32_t width, uint32_t *color,
                          uint32_t *depth) {
    const RasterState &rs = theRasterState;
    const TexturedSpanConstants &c = rs.texturedSpan;
    uint32_t channel[3];
    for (int i = 0; i < 3; ++i) {
        channel[i] = static_cast<uint32_t>(kiro_round_to_int(left.value[3 + i] * 65536.0f)) +
                     static_cast<uint32_t>(rs.channelBias[i]);
    }
    uint32_t z = static_cast<uint32_t>(kiro_round_to_int(left.value[0] * 1073741824.0f));
    int32_t x = left.x;
    auto pixel = [&](uint32_t u, uint32_t v) {
        if (!DepthTested || z > depth[x]) {
            int32_t column = static_cast<int32_t>(u) >> 16, row = static_cast<int32_t>(v) >> 16;
            uint32_t texel;
            if (Wraps) {
                texel = rs.texels[((row & rs.wrapMaskV) << rs.texelRowOrShift) + (column & rs.wrapMaskU)];
            } else {
                column = std::clamp(column, 0, rs.texelLastColumn);
                row = std::clamp(row, 0, rs.texelLastRow);
                texel = rs.texels[row * rs.texelRowOrShift + column];
            }
            if (Test == TexelTest::Plain || texel != TexelColorKey) {
                if (DepthTested && Mode == BlendMode::None) depth[x] = z;
                const auto lit = [&](int shift, int i) {
                    const int32_t t = static_cast<int32_t>((texel >> shift) & 0xFF);
                    return static_cast<uint32_t>(((t * (static_cast<int32_t>(channel[i]) >> 16)) >> 8) & 0xFF);
                };
                const uint32_t source = (lit(16, 0) << 16) | (lit(8, 1) << 8) | lit(0, 2);
                color[x] = BlendPixel<Mode>(source, color[x], rs.blendFactor);
            }
        }
        for (int i = 0; i < 3; ++i) channel[i] += static_cast<uint32_t>(rs.channelStep[i]);
        z += static_cast<uint32_t>(rs.depthStep);
        ++x;
    };
    float wR = left.value[0] + c.dOneOverZdX16;
    float pR = left.value[1] + c.dUOverZdX16;
    float qR = left.value[2] + c.dVOverZdX16;
    const float zL = 1.0f / left.value[0];
    float uL = zL * left.value[1];
    float vL = zL * left.value[2];
    int32_t runs = width >> 4;
    int32_t rest = width & 15;
    if (rest == 0) {
        runs -= 1;
        rest = 16;
    }
    for (; runs > 0; --runs) {
        const float zR = 1.0f / wR;
        const float uR = zR * pR;
        const float vR = zR * qR;
        uint32_t u = static_cast<uint32_t>(kiro_round_to_int(uL * 65536.0f)) + static_cast<uint32_t>(c.uRounding);
        uint32_t v = static_cast<uint32_t>(kiro_round_to_int(vL * 65536.0f)) + static_cast<uint32_t>(c.vRounding);
        const uint32_t du = static_cast<uint32_t>(kiro_round_to_int((uR - uL) * 65536.0f) >> 4);
        const uint32_t dv = static_cast<uint32_t>(kiro_round_to_int((vR - vL) * 65536.0f) >> 4);
        for (int k = 0; k < 16; ++k, u += du, v += dv) pixel(u, v);
        wR += c.dOneOverZdX16;
        pR += c.dUOverZdX16;
        qR += c.dVOverZdX16;
        uL = uR;
        vL = vR;
    }
    uint32_t u = static_cast<uint32_t>(kiro_round_to_int(uL * 65536.0f)) + static_cast<uint32_t>(c.uRounding);
    uint32_t v = static_cast<uint32_t>(kiro_round_to_int(vL * 65536.0f)) + static_cast<uint32_t>(c.vRounding);
    uint32_t du = 0, dv = 0;
    if (rest > 1) {
        const float zR = 1.0f / (right.value[0] - c.dOneOverZdX);
        const float uR = zR * (right.value[1] - c.dUOverZdX);
        const float vR = zR * (right.value[2] - c.dVOverZdX);
        // 64 bits: INT32_MIN / 1 wraps back to INT32_MIN, as the 32-bit division would give it.
        du = static_cast<uint32_t>(static_cast<int64_t>(kiro_round_to_int((uR - uL) * 65536.0f)) / (rest - 1));
        dv = static_cast<uint32_t>(static_cast<int64_t>(kiro_round_to_int((vR - vL) * 65536.0f)) / (rest - 1));
    }
    for (int k = 0; k < rest; ++k, u += du, v += dv) pixel(u, v);
}

template <TexelTest Test, bool DepthTested, bool Wraps, BlendMode Mode>
void CheckGouraudTexturedSpans(std::mt19937 &random) {
    std::uniform_int_distribution<uint32_t> word;
    std::uniform_int_distribution<int32_t> width(1, 40), x(0, 7), factor(1, 254), bias(0x7FFF, 0x8000);
    std::uniform_real_distribution<float> inverseZ(0.01f, 1.5f), texels(-20.0f, 20.0f), colour(-20.0f, 280.0f);
    std::uniform_real_distribution<float> gradient(-0.05f, 0.05f);
    // An 8 x 8 texture with some key texels.
    std::vector<uint32_t> texture(64);
    for (uint32_t &t : texture) t = word(random) % 5 == 0 ? TexelColorKey : word(random) & 0x00FFFFFFu;
    RasterState &rs = theRasterState;
    rs.texels = texture.data();
    rs.texelRowOrShift = Wraps ? 3 : 8;
    rs.wrapMaskU = rs.wrapMaskV = 7;
    rs.texelLastColumn = rs.texelLastRow = 7;
    for (int trial = 0; trial < 3000; ++trial) {
        const bool extreme = trial % 6 == 5;  // now and then values no conversion holds
        const auto pick = [&](std::uniform_real_distribution<float> &ordinary) {
            return extreme ? AnyTexturedFloat(random) : ordinary(random);
        };
        rs.blendFactor = factor(random);
        rs.depthStep = static_cast<int32_t>(word(random) >> 8) - 0x800000;
        for (int i = 0; i < RasterChannelCount; ++i) {
            rs.channelBias[i] = bias(random);
            rs.channelStep[i] = static_cast<int32_t>(word(random) >> 10) - 0x200000;
        }
        TexturedSpanConstants &c = rs.texturedSpan;
        c.dOneOverZdX = pick(gradient) * 0.01f;
        c.dUOverZdX = pick(gradient);
        c.dVOverZdX = pick(gradient);
        c.dOneOverZdX16 = 16.0f * c.dOneOverZdX;
        c.dUOverZdX16 = 16.0f * c.dUOverZdX;
        c.dVOverZdX16 = 16.0f * c.dVOverZdX;
        c.uRounding = bias(random) + 1;
        c.vRounding = bias(random) + 1;
        TriangleEdge<6> left{}, right{};
        left.x = x(random);
        const int32_t w = width(random);
        left.value = {pick(inverseZ), pick(texels), pick(texels), pick(colour), pick(colour), pick(colour)};
        for (int i = 0; i < 3; ++i) right.value[i] = pick(texels);
        if (!extreme) {
            // A right edge on the same plane, one pixel past the span's end.
            right.value[0] = left.value[0] + static_cast<float>(w) * c.dOneOverZdX;
            right.value[1] = left.value[1] + static_cast<float>(w) * c.dUOverZdX;
            right.value[2] = left.value[2] + static_cast<float>(w) * c.dVOverZdX;
        }
        std::vector<uint32_t> color(48), depth(48);
        for (uint32_t &p : color) p = word(random) & 0x00FFFFFFu;
        for (uint32_t &d : depth) d = word(random) >> 1;
        std::vector<uint32_t> expectedColor = color, expectedDepth = depth;
        rs.colorRow = color.data();
        rs.depthRow = depth.data();
        SpanTextured<TexturedColor::Gouraud, Test, DepthTested, Wraps, Mode>(&left, &right, w);
        GouraudTexturedModel<Test, DepthTested, Wraps, Mode>(left, right, w, expectedColor.data(),
                                                             expectedDepth.data());
        ASSERT_EQ(color, expectedColor) << "mode " << static_cast<int>(Mode) << " depth " << DepthTested << " wraps "
                                        << Wraps << " width " << w << " trial " << trial;
        ASSERT_EQ(depth, expectedDepth) << "mode " << static_cast<int>(Mode) << " width " << w << " trial " << trial;
    }
}

TEST(TexturedLanesIdentity, GouraudTexturedSpanEqualsTheScalarSpan) {
    std::mt19937 random(34);
    CheckGouraudTexturedSpans<TexelTest::Plain, true, true, BlendMode::None>(random);  // the sphere's span
    CheckGouraudTexturedSpans<TexelTest::Plain, true, false, BlendMode::None>(random);
    CheckGouraudTexturedSpans<TexelTest::Key, true, true, BlendMode::None>(random);
    CheckGouraudTexturedSpans<TexelTest::Plain, false, true, BlendMode::Add>(random);
    CheckGouraudTexturedSpans<TexelTest::Key, true, false, BlendMode::Blend>(random);
    CheckGouraudTexturedSpans<TexelTest::Plain, true, true, BlendMode::Sub>(random);
}

}  // namespace
