// The perspective-span engine on single spans: the texel of every pixel against a double-precision
// model of the 16-pixel runs, the span's extent, and the depth test with keyed texels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster/raster_state.h"
#include "raster/textured_fillers.h"
#include "raster/textured_span.h"
#include "textured_fixture.h"

namespace {

struct SpanLine {
    float w0, p0, q0;  // 1/z, u/z, v/z at the first pixel
    float dW, dP, dQ;  // their change per pixel
};

// u or v of pixel i as the runs see it: exact at the start of every run and at the span's last
// pixel, linear in between.
double ModelCoordinate(const SpanLine &s, bool forV, int32_t width, int32_t i) {
    const auto exact = [&](int32_t x) {
        const double w = static_cast<double>(s.w0) + x * static_cast<double>(s.dW);
        const double p = forV ? static_cast<double>(s.q0) + x * static_cast<double>(s.dQ)
                              : static_cast<double>(s.p0) + x * static_cast<double>(s.dP);
        return p / w;
    };
    int32_t runs = width >> 4;
    int32_t rest = width & 15;
    if (rest == 0) {
        runs -= 1;
        rest = 16;
    }
    if (i < runs * 16) {
        const int32_t start = i & ~15;
        return exact(start) + (exact(start + 16) - exact(start)) * (i - start) / 16.0;
    }
    const int32_t start = runs * 16;
    if (rest == 1) return exact(start);
    return exact(start) + (exact(width - 1) - exact(start)) * (i - start) / (rest - 1.0);
}

// A sampled texel index agrees with the model's nearest one; within a hair of a half either is fine.
void ExpectNearestTexel(int32_t sampled, double model, const char *what, int32_t width, int32_t i) {
    const double nearest = std::floor(model + 0.5);
    const double fraction = model - std::floor(model);
    if (std::fabs(fraction - 0.5) < 0.01) {
        EXPECT_TRUE(sampled == (static_cast<int32_t>(nearest) & 0xFF) ||
                    sampled == (static_cast<int32_t>(nearest - 1) & 0xFF))
            << what << " width " << width << " pixel " << i;
    } else {
        EXPECT_EQ(sampled, static_cast<int32_t>(nearest) & 0xFF)
            << what << " width " << width << " pixel " << i << " model " << model;
    }
}

TEST(TexturedSpan, PerspectiveRunsFollowTheDoubleModel) {
    TestTexture texture(256, 256, CoordinateTexel);
    const SpanLine lines[] = {
        {1.0f, 3.0f, 2.0f, -0.02f, 2.0f, 1.0f},        // strong perspective, both growing
        {0.25f, 40.0f, 10.0f, 0.004f, -0.3f, 0.11f},   // u falling, 1/z growing
        {0.5f, 10.25f, 3.0f, 0.0f, 0.375f, -0.0625f},  // affine
    };
    RasterState &rs = theRasterState;
    for (const SpanLine &line : lines) {
        for (int32_t width : {1, 15, 16, 17, 32, 33}) {
            std::vector<uint32_t> row(static_cast<size_t>(width) + 8, 0xDEADBEEFu);
            rs.colorRow = row.data();
            rs.texels = texture.texels.data();
            rs.texelRowOrShift = 8;
            rs.wrapMaskU = rs.wrapMaskV = 255;
            TexturedSpanConstants &c = rs.texturedSpan;
            c.dOneOverZdX = line.dW;
            c.dOneOverZdX16 = 16.0f * line.dW;
            c.dUOverZdX = line.dP;
            c.dUOverZdX16 = 16.0f * line.dP;
            c.dVOverZdX = line.dQ;
            c.dVOverZdX16 = 16.0f * line.dQ;
            c.uRounding = line.dP * line.w0 - line.p0 * line.dW >= 0 ? 0x8000 : 0x7FFF;
            c.vRounding = line.dQ * line.w0 - line.q0 * line.dW >= 0 ? 0x8000 : 0x7FFF;
            TriangleEdge<3> left{}, right{};
            left.x = 3;
            left.value = {line.w0, line.p0, line.q0};
            right.x = 3 + width;
            const float n = static_cast<float>(width);
            right.value = {line.w0 + n * line.dW, line.p0 + n * line.dP, line.q0 + n * line.dQ};
            SpanTextured<TexturedColor::Unlit, TexelTest::Plain, false, true, BlendMode::None>(&left, &right, width);
            for (int32_t i = 0; i < static_cast<int32_t>(row.size()); ++i) {
                const uint32_t pixel = row[static_cast<size_t>(i)];
                if (i < 3 || i >= 3 + width) {
                    EXPECT_EQ(pixel, 0xDEADBEEFu) << "outside the span, width " << width << " at " << i;
                    continue;
                }
                const int32_t k = i - 3;
                ExpectNearestTexel(SampledColumn(pixel), ModelCoordinate(line, false, width, k), "u", width, k);
                ExpectNearestTexel(SampledRow(pixel), ModelCoordinate(line, true, width, k), "v", width, k);
            }
        }
    }
}

TEST(TexturedSpan, DepthIsTestedBeforeTheKey) {
    // SpanTexKeyZNone over depth words of 5 with z = 6: a key texel leaves pixel and depth alone, an
    // ordinary texel writes both; a pixel behind the stored depth is never drawn, keyed or not.
    TestTexture texture(4, 1, [](int32_t x, int32_t) { return x % 2 == 1 ? TexelColorKey : 0x00ABCDEFu; });
    std::vector<uint32_t> color(4, 0x00111111u);
    std::vector<uint32_t> depth = {5, 5, 7, 7};
    RasterState &rs = theRasterState;
    rs.colorRow = color.data();
    rs.depthRow = depth.data();
    rs.texels = texture.texels.data();
    rs.texelRowOrShift = 4;
    rs.texelLastColumn = 3;
    rs.texelLastRow = 0;
    rs.depthStep = 0;
    const float w = 6.0f / 1073741824.0f;  // z = 6 exactly; u = x, v = 0
    rs.texturedSpan = TexturedSpanConstants{0.0f, 0.0f, w, 16.0f * w, 0.0f, 0.0f, 0x8000, 0x8000};
    TriangleEdge<3> left{}, right{};
    left.value = {w, 0.0f, 0.0f};
    right.x = 4;
    right.value = {w, 4.0f * w, 0.0f};
    SpanTextured<TexturedColor::Unlit, TexelTest::Key, true, false, BlendMode::None>(&left, &right, 4);
    EXPECT_EQ(color, (std::vector<uint32_t>{0x00ABCDEFu, 0x00111111u, 0x00111111u, 0x00111111u}));
    EXPECT_EQ(depth, (std::vector<uint32_t>{6, 5, 7, 7}));

    // The blended member tests the same way and writes no depth.
    color.assign(4, 0x00111111u);
    depth = {5, 5, 7, 7};
    SpanTextured<TexturedColor::Unlit, TexelTest::Key, true, false, BlendMode::Add>(&left, &right, 4);
    EXPECT_EQ(color, (std::vector<uint32_t>{0x00BCDEFFu, 0x00111111u, 0x00111111u, 0x00111111u}));
    EXPECT_EQ(depth, (std::vector<uint32_t>{5, 5, 7, 7}));
}

TEST(TexturedSpan, FullRunsStepByFloorAndTheLastRunByTruncation) {
    // u starts exactly on a column boundary (5.5 plus a bias of one half): a step of -1/65536 moves
    // the next pixel to column 5, a step of 0 keeps it on column 6.
    TestTexture texture(16, 1, CoordinateTexel);
    RasterState &rs = theRasterState;
    rs.texels = texture.texels.data();
    rs.texelRowOrShift = 16;
    rs.texelLastColumn = 15;
    rs.texelLastRow = 0;
    struct Case {
        int32_t width;
        float change;  // of u from the first pixel to the end of the run, in texels
        int32_t run;   // pixels that change spans
        int32_t secondColumn;
    } cases[] = {
        {17, -15.0f / 65536.0f, 16, 5},  // full run: -15 >> 4 = -1
        {9, -7.0f / 65536.0f, 8, 6},     // last run of 9: -7 / 8 = 0
    };
    for (const Case &c : cases) {
        const float dP = c.change / static_cast<float>(c.run);
        rs.texturedSpan = TexturedSpanConstants{0.0f, 0.0f, dP, 16.0f * dP, 0.0f, 0.0f, 0x8000, 0x8000};
        std::vector<uint32_t> row(static_cast<size_t>(c.width));
        rs.colorRow = row.data();
        TriangleEdge<3> left{}, right{};
        left.value = {1.0f, 5.5f, 0.0f};
        right.x = c.width;
        right.value = {1.0f, 5.5f + static_cast<float>(c.width) * dP, 0.0f};
        SpanTextured<TexturedColor::Unlit, TexelTest::Plain, false, false, BlendMode::None>(&left, &right, c.width);
        EXPECT_EQ(SampledColumn(row[0]), 6) << c.width;
        EXPECT_EQ(SampledColumn(row[1]), c.secondColumn) << c.width;
    }
}

}  // namespace

namespace {

// The four-lane modulation against the per-channel one, for every channel value and for factors far
// outside 0..255 (an accumulator may overshoot its corners; any 16-bit whole part must come out alike).
TEST(ModulateTexel, MatchesTheChannelByChannelModulation) {
    const int32_t factors[] = {-32768, -257, -1, 0, 1, 127, 128, 254, 255, 256, 257, 4096, 32767};
    for (int32_t red : factors) {
        for (int32_t green : {0, 255, -1, 300}) {
            for (int32_t blue : factors) {
                const __m128i lanes = _mm_set_epi16(0, 0, 0, 0, 0, static_cast<int16_t>(red),
                                                    static_cast<int16_t>(green), static_cast<int16_t>(blue));
                for (uint32_t c = 0; c < 256; ++c) {
                    const TrueColorPixel texel = 0xA5000000u | c << 16 | (255 - c) << 8 | (c * 7 & 255);
                    const TrueColorPixel expected =
                        PackChannels(Modulate(TexelRed(texel), red), Modulate(TexelGreen(texel), green),
                                     Modulate(TexelBlue(texel), blue));
                    ASSERT_EQ(ModulateTexel(texel, lanes), expected) << red << " " << green << " " << blue << " " << c;
                }
            }
        }
    }
}

}  // namespace
