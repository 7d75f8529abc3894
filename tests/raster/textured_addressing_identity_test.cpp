// The textured span's register-held texel coordinates and its three texel addressing forms against
// the scalar forms they replace, bit for bit: the 16.16 start of a run, the index of the wrapping, the
// 15-bit wrapping and the clamping forms, whole spans drawn through the 15-bit form and the general
// one, and the set-up's early no-pixel test, which looks at the second row itself.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "random_floats.h"
#include "raster/raster_state.h"
#include "raster/textured_edge_columns.h"
#include "raster/textured_span.h"
#include "raster/triangle_sort.h"

namespace {

// A 16.16 coordinate: mostly near the texture, now and then any word (the ends of the range included).
uint32_t AnyCoordinateWord(std::mt19937 &random) {
    static const uint32_t ends[] = {0u, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0xFFFF0000u, 0x0000FFFFu, 0x7FFF0000u};
    std::uniform_int_distribution<int> kind(0, 9);
    const int k = kind(random);
    if (k == 0) return ends[std::uniform_int_distribution<size_t>(0, std::size(ends) - 1)(random)];
    if (k < 4) return std::uniform_int_distribution<uint32_t>()(random);
    return static_cast<uint32_t>(std::uniform_int_distribution<int32_t>(-(1 << 22), 1 << 22)(random));
}

// u and v in lanes 0 and 1, whatever in lanes 2 and 3 (no form may read them).
TexelCoordinates Coordinates(uint32_t u, uint32_t v, std::mt19937 &random) {
    std::uniform_int_distribution<uint32_t> word;
    return _mm_setr_epi32(static_cast<int32_t>(u), static_cast<int32_t>(v), static_cast<int32_t>(word(random)),
                          static_cast<int32_t>(word(random)));
}

// The shift-and-mask index the wrapping spans used to form.
ptrdiff_t WrappedIndex(uint32_t u, uint32_t v, int32_t maskU, int32_t maskV, int32_t shift) {
    const int32_t column = static_cast<int32_t>(u) >> 16;
    const int32_t row = static_cast<int32_t>(v) >> 16;
    return (static_cast<ptrdiff_t>(static_cast<uint32_t>(row & maskV)) << shift) +
           static_cast<uint32_t>(column & maskU);
}

// The clamped index the clamping spans used to form.
ptrdiff_t ClampedIndex(uint32_t u, uint32_t v, int32_t lastColumn, int32_t lastRow, int32_t rowLength) {
    int32_t column = static_cast<int32_t>(u) >> 16;
    int32_t row = static_cast<int32_t>(v) >> 16;
    column = column < 0 ? 0 : (column > lastColumn ? lastColumn : column);
    row = row < 0 ? 0 : (row > lastRow ? lastRow : row);
    return static_cast<ptrdiff_t>(static_cast<uint32_t>(row)) * rowLength + static_cast<uint32_t>(column);
}

TEST(TexturedAddressingIdentity, RunStartEqualsTheScalarConversion) {
    std::mt19937 random(50);
    std::uniform_int_distribution<int32_t> bias(INT32_MIN, INT32_MAX);
    for (int trial = 0; trial < 200000; ++trial) {
        const float u = AnyFloat(random, WithInfinities::Yes), v = AnyFloat(random, WithInfinities::Yes);
        const int32_t uBias = trial % 4 == 0 ? bias(random) : 0x8000 - (trial & 1);
        const int32_t vBias = trial % 4 == 0 ? bias(random) : 0x7FFF + (trial & 1);
        const TexelCoordinates uv = ToTexelFixedPair(u, v, _mm_setr_epi32(uBias, vBias, 0, 0));
        ASSERT_EQ(static_cast<uint32_t>(_mm_cvtsi128_si32(uv)), ToTexelFixed(u, uBias)) << u << ", trial " << trial;
        ASSERT_EQ(static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(uv, _MM_SHUFFLE(1, 1, 1, 1)))),
                  ToTexelFixed(v, vBias))
            << v << ", trial " << trial;
    }
}

// Which textures the 15-bit form takes: its masks and its row length must fit 15 bits.
TEST(TexturedAddressingIdentity, FifteenBitFormTakesOnlyTexturesThatFit) {
    struct Case {
        int32_t maskU, maskV, shift;
        bool fits;
    };
    const Case cases[] = {
        {0, 0, 0, true},
        {255, 255, 8, true},
        {0x7FFF, 0x7FFF, 14, true},
        {0x8000, 0, 0, false},
        {0, 0x8000, 0, false},
        {0, 0, 15, false},
        {0xFFFF, 0xFFFF, 16, false},
        {0x3FFFFFFF, 0, 30, false},
        {0x7FFF, 0x7FFF, 15, false},
        {0xFFFF, 0x7FFF, 14, false},
    };
    RasterState &rs = theRasterState;
    for (const Case &c : cases) {
        rs.wrapMaskU = c.maskU;
        rs.wrapMaskV = c.maskV;
        rs.texelRowOrShift = c.shift;
        EXPECT_EQ(TexelWrapFitsWords(rs), c.fits) << c.maskU << " " << c.maskV << " " << c.shift;
    }
}

// Every power-of-two size and row shift either form takes, and, for the 15-bit form, any masks below
// 2^15 (the form does not depend on them being one less than a power of two).
TEST(TexturedAddressingIdentity, WrappingIndicesEqualTheShiftAndMaskIndex) {
    std::mt19937 random(51);
    RasterState &rs = theRasterState;
    rs.texels = nullptr;  // only the indices are compared
    int small = 0;
    for (int trial = 0; trial < 300000; ++trial) {
        const int32_t bitsU = std::uniform_int_distribution<int32_t>(0, 30)(random);
        const int32_t bitsV = std::uniform_int_distribution<int32_t>(0, 30)(random);
        rs.wrapMaskU = (int32_t{1} << bitsU) - 1;
        rs.wrapMaskV = (int32_t{1} << bitsV) - 1;
        if (trial % 3 == 0) {
            rs.wrapMaskU = std::uniform_int_distribution<int32_t>(0, 0x7FFF)(random);
            rs.wrapMaskV = std::uniform_int_distribution<int32_t>(0, 0x7FFF)(random);
        }
        rs.texelRowOrShift = std::uniform_int_distribution<int32_t>(0, trial % 2 == 0 ? 14 : 30)(random);
        const uint32_t u = AnyCoordinateWord(random), v = AnyCoordinateWord(random);
        const ptrdiff_t expected = WrappedIndex(u, v, rs.wrapMaskU, rs.wrapMaskV, rs.texelRowOrShift);
        const TexelCoordinates uv = Coordinates(u, v, random);
        ASSERT_EQ(TexelSource<TexelAddressing::Wrapped>::FromRasterState(rs).Index(uv), expected)
            << "masks " << rs.wrapMaskU << " " << rs.wrapMaskV << " shift " << rs.texelRowOrShift << " u " << u << " v "
            << v;
        if (TexelWrapFitsWords(rs)) {
            ++small;
            ASSERT_EQ(TexelSource<TexelAddressing::WrappedSmall>::FromRasterState(rs).Index(uv), expected)
                << "masks " << rs.wrapMaskU << " " << rs.wrapMaskV << " shift " << rs.texelRowOrShift << " u " << u
                << " v " << v;
        }
    }
    EXPECT_GT(small, 100000);
}

TEST(TexturedAddressingIdentity, ClampedIndexEqualsTheScalarIndex) {
    std::mt19937 random(52);
    RasterState &rs = theRasterState;
    rs.texels = nullptr;
    for (int trial = 0; trial < 200000; ++trial) {
        rs.texelLastColumn = std::uniform_int_distribution<int32_t>(0, trial % 2 == 0 ? 300 : INT32_MAX)(random);
        rs.texelLastRow = std::uniform_int_distribution<int32_t>(0, trial % 2 == 0 ? 300 : INT32_MAX)(random);
        rs.texelRowOrShift = std::uniform_int_distribution<int32_t>(rs.texelLastColumn % 1024 + 1, 1 << 20)(random);
        const uint32_t u = AnyCoordinateWord(random), v = AnyCoordinateWord(random);
        ASSERT_EQ(TexelSource<TexelAddressing::Clamped>::FromRasterState(rs).Index(Coordinates(u, v, random)),
                  ClampedIndex(u, v, rs.texelLastColumn, rs.texelLastRow, rs.texelRowOrShift))
            << "u " << u << " v " << v << ", trial " << trial;
    }
}

// Whole Gouraud textured spans, depth tested, through the 15-bit form and through the general one:
// the same pixels and depth words, on textures of several shapes, spans of one pixel to several
// runs, and now and then values no conversion holds.
template <TexelTest Test>
void CheckSpansOfBothWrappingForms(std::mt19937 &random, int32_t shiftU, int32_t shiftV) {
    std::uniform_int_distribution<uint32_t> word;
    std::uniform_int_distribution<int32_t> width(1, 40), x(0, 7), bias(0x7FFF, 0x8000);
    std::uniform_real_distribution<float> inverseZ(0.01f, 1.5f), texels(-400.0f, 400.0f), colour(-20.0f, 280.0f);
    std::uniform_real_distribution<float> gradient(-3.0f, 3.0f);
    std::vector<uint32_t> texture(size_t{1} << (shiftU + shiftV));
    for (uint32_t &t : texture) t = word(random) % 7 == 0 ? TexelColorKey : word(random) & 0x00FFFFFFu;
    RasterState &rs = theRasterState;
    rs.texels = texture.data();
    rs.texelRowOrShift = shiftU;
    rs.wrapMaskU = (1 << shiftU) - 1;
    rs.wrapMaskV = (1 << shiftV) - 1;
    ASSERT_TRUE(TexelWrapFitsWords(rs));
    for (int trial = 0; trial < 4000; ++trial) {
        const bool extreme = trial % 5 == 4;
        const auto pick = [&](std::uniform_real_distribution<float> &ordinary) {
            return extreme ? AnyFloat(random, WithInfinities::Yes) : ordinary(random);
        };
        rs.depthStep = static_cast<int32_t>(word(random) >> 8) - 0x800000;
        for (int i = 0; i < RasterChannelCount; ++i) {
            rs.channelBias[i] = bias(random);
            rs.channelStep[i] = static_cast<int32_t>(word(random) >> 10) - 0x200000;
        }
        TexturedSpanConstants &c = rs.texturedSpan;
        c.dOneOverZdX = pick(gradient) * 0.001f;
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
        right.value[0] = left.value[0] + static_cast<float>(w) * c.dOneOverZdX;
        right.value[1] =
            extreme ? AnyFloat(random, WithInfinities::Yes) : left.value[1] + static_cast<float>(w) * c.dUOverZdX;
        right.value[2] = left.value[2] + static_cast<float>(w) * c.dVOverZdX;
        std::vector<uint32_t> color(48), depth(48);
        for (uint32_t &p : color) p = word(random) & 0x00FFFFFFu;
        for (uint32_t &d : depth) d = word(random) >> 1;
        std::vector<uint32_t> expectedColor = color, expectedDepth = depth;
        rs.colorRow = color.data();
        rs.depthRow = depth.data();
        FillTexturedSpan<TexturedColor::Gouraud, Test, true, true, BlendMode::None, true>(&left, &right, w);
        rs.colorRow = expectedColor.data();
        rs.depthRow = expectedDepth.data();
        FillTexturedSpan<TexturedColor::Gouraud, Test, true, true, BlendMode::None, false>(&left, &right, w);
        ASSERT_EQ(color, expectedColor) << "texture " << shiftU << " x " << shiftV << " width " << w << " trial "
                                        << trial;
        ASSERT_EQ(depth, expectedDepth) << "width " << w << " trial " << trial;
    }
}

TEST(TexturedAddressingIdentity, SpansOfTheFifteenBitFormEqualTheGeneralForm) {
    std::mt19937 random(53);
    CheckSpansOfBothWrappingForms<TexelTest::Plain>(random, 8, 8);  // the benchmark's checker
    CheckSpansOfBothWrappingForms<TexelTest::Plain>(random, 0, 0);  // one texel
    CheckSpansOfBothWrappingForms<TexelTest::Plain>(random, 6, 2);
    CheckSpansOfBothWrappingForms<TexelTest::Key>(random, 3, 7);
    CheckSpansOfBothWrappingForms<TexelTest::Plain>(random, 14, 0);  // the widest row the form takes
}

// The early no-pixel test on small triangles (whose first row is often empty and whose second row
// the test now reads itself) and on a few larger ones, against the shared walk of every row.
TEST(TexturedAddressingIdentity, EarlyPixelTestEqualsTheWalkOfEveryRow) {
    std::mt19937 random(54);
    std::uniform_int_distribution<int32_t> small(-24, 56), large(-2000, 2000);
    int firstRowEmpty = 0, drawsBelow = 0;
    for (int trial = 0; trial < 200000; ++trial) {
        TriangleCorner<6> corners[3];
        for (TriangleCorner<6> &c : corners) {
            c.x = trial % 20 == 19 ? large(random) : small(random);
            c.y = trial % 20 == 19 ? large(random) : small(random);
        }
        if (trial % 10 == 8) corners[2].y = corners[1].y;  // a flat top or bottom
        if (CornersShareOneRow(corners[0].y, corners[1].y, corners[2].y)) continue;
        const TriangleOrder order = SortTriangleCorners(corners[0].y, corners[1].y, corners[2].y);
        TriangleEdges<6> edges;
        SetupTexturedEdgeColumns(edges, order, corners);
        const bool middleOnRight = order.middleOnRight();
        const bool expected = TriangleHasPixels(edges, middleOnRight);
        ASSERT_EQ(TexturedTriangleHasPixels(edges, middleOnRight), expected) << "trial " << trial;
        // The second-row test alone, where the first row has no pixel.
        const TriangleEdge<6> &shortEdge = edges.topToMiddle.height > 0 ? edges.topToMiddle : edges.middleToBottom;
        if (shortEdge.height > 0 &&
            !(middleOnRight ? shortEdge.x > edges.topToBottom.x : edges.topToBottom.x > shortEdge.x)) {
            ++firstRowEmpty;
            drawsBelow += expected;
            ASSERT_EQ(TexturedTriangleHasPixelsBelowFirstRow(edges, middleOnRight), expected) << "trial " << trial;
        }
    }
    EXPECT_GT(firstRowEmpty, 20000);
    EXPECT_GT(drawsBelow, 5000);
}

}  // namespace
