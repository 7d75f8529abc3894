// DrawLine2D and the line rasterisers: end pixels and direction, the additive quirk, 45-degree and
// random lines against a distance predicate, thick and antialiased lines, kinds without a depth
// buffer or outside the table, line ends beyond 2048 pixels, the start correction and the tables.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>

#include "draw_canvas.h"
#include "raster/render_state.h"
#include "raster/triangle_entries.h"
#include "render/engine_start.h"
#include "render/lines/line_state.h"

namespace {

constexpr uint32_t White = 0xFFFFFF;

class Lines : public ::testing::Test {
protected:
    void SetUp() override { InitRenderTables(); }
    static void Line(DrawCanvas &canvas, float ax, float ay, float bx, float by, uint32_t color = White,
                     int32_t width = 1, const Material *material = nullptr, int32_t kind = 0) {
        const Vector3 a = {ax, ay, 0.5f};
        const Vector3 b = {bx, by, 0.5f};
        DrawLine2D(&a, &b, color, canvas.viewport, width, material, kind);
    }
};

TEST_F(Lines, HorizontalLineDrawsBothRoundedEndsFromTheRight) {
    DrawCanvas canvas(32, 12, 0);
    Line(canvas, 10.3f, 5.0f, 20.6f, 5.0f);
    EXPECT_EQ(canvas.Count(White), 12);
    for (int x = 10; x <= 21; ++x) EXPECT_EQ(canvas.At(x, 5), White) << x;
    const LineDDA &dda = theLineState.dda;
    EXPECT_TRUE(dda.xMajor);
    EXPECT_TRUE(dda.decreasing);  // from x = 21 down to x = 10
    EXPECT_EQ(dda.majorStart, std::lrint(20.6f * 1048576.0f));
    EXPECT_EQ(dda.majorEnd, std::lrint(10.3f * 1048576.0f));
}

TEST_F(Lines, AdditiveLinesLeaveOutTheirLastPixel) {
    DrawCanvas canvas(32, 12, 0);
    const Material add = MakeMaterial(AlphaModeAdd);
    Line(canvas, 10.3f, 5.0f, 20.6f, 5.0f, 0x102030, 1, &add);
    EXPECT_EQ(canvas.Count(0x102030), 11);
    for (int x = 11; x <= 21; ++x) EXPECT_EQ(canvas.At(x, 5), 0x102030u) << x;
    EXPECT_EQ(canvas.At(10, 5), 0u);

    DrawCanvas dot(16, 16, 0);
    Line(dot, 7.0f, 7.0f, 7.0f, 7.0f);
    EXPECT_EQ(dot.Count(White), 1);
    EXPECT_EQ(dot.At(7, 7), White);
    DrawCanvas addedDot(16, 16, 0);
    Line(addedDot, 7.0f, 7.0f, 7.0f, 7.0f, White, 1, &add);
    EXPECT_EQ(addedDot.CountOther(0), 0);
}

TEST_F(Lines, BlendModesPerPixel) {
    struct Case {
        uint32_t mode;
        int32_t level;
        uint32_t dest, source, expected;
    };
    const Case cases[] = {
        {AlphaModeAdd, 255, 0x641400, 0xC80A00, 0xFF1E00},
        {AlphaModeSub, 255, 0x503200, 0x325000, 0x001E00},
        {AlphaModeBlend, 128, 0x00C814, 0xC8000A, 0x64630E},
        {AlphaModeBlend, 0, 0x123456, 0xFFFFFF, 0x123456},  // draws nothing
        {AlphaModeNone, 0, 0x123456, 0x01ABCDEF, 0x01ABCDEF},
    };
    for (const Case &c : cases) {
        DrawCanvas canvas(16, 4, 0, c.dest);
        const Material material = MakeMaterial(c.mode, c.level);
        Line(canvas, 2.0f, 1.0f, 9.0f, 1.0f, c.source, 1, &material);
        EXPECT_EQ(canvas.At(5, 1), c.expected) << "mode " << c.mode;
        EXPECT_EQ(canvas.At(5, 2), c.dest);
    }
}

TEST_F(Lines, FortyFiveDegreesIsYMajor) {
    DrawCanvas canvas(16, 16, 0);
    Line(canvas, 0.0f, 0.0f, 10.0f, 10.0f);
    EXPECT_FALSE(theLineState.dda.xMajor);
    EXPECT_EQ(canvas.Count(White), 11);
    for (int i = 0; i <= 10; ++i) EXPECT_EQ(canvas.At(i, i), White) << i;

    DrawCanvas other(16, 16, 0);
    Line(other, 12.0f, 1.0f, 2.0f, 11.0f);
    EXPECT_FALSE(theLineState.dda.xMajor);
    EXPECT_EQ(other.Count(White), 11);
    for (int i = 0; i <= 10; ++i) EXPECT_EQ(other.At(12 - i, 1 + i), White) << i;
}

// Every major coordinate from round(start) to round(end) gets exactly one pixel, within half a pixel
// (and the fixed-point slack) of the ideal line.
TEST_F(Lines, RandomLinesStayOnTheLine) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> across(0.0f, 63.0f);
    std::uniform_real_distribution<float> down(0.0f, 47.0f);
    for (int n = 0; n < 200; ++n) {
        DrawCanvas canvas(64, 48, 0);
        const float ax = across(random), ay = down(random), bx = across(random), by = down(random);
        Line(canvas, ax, ay, bx, by);
        const bool xMajor = std::fabs(bx - ax) > std::fabs(by - ay);
        const double a0 = xMajor ? ax : ay, a1 = xMajor ? bx : by;
        const double m0 = xMajor ? ay : ax, m1 = xMajor ? by : bx;
        const int lo = static_cast<int>(std::floor(std::min(a0, a1) + 0.5));
        const int hi = static_cast<int>(std::floor(std::max(a0, a1) + 0.5));
        int drawn = 0;
        for (int major = lo; major <= hi; ++major) {
            const double ideal = a1 == a0 ? m0 : m0 + (m1 - m0) * (major - a0) / (a1 - a0);
            int inRow = 0;
            for (int minor = 0; minor < (xMajor ? 48 : 64); ++minor) {
                const uint32_t p = xMajor ? canvas.At(major, minor) : canvas.At(minor, major);
                if (p != White) continue;
                ++inRow;
                EXPECT_LE(std::fabs(minor - ideal), 0.5 + 1e-4) << ax << "," << ay << " " << bx << "," << by;
            }
            EXPECT_EQ(inRow, 1) << "major " << major << " of " << ax << "," << ay << " " << bx << "," << by;
            drawn += inRow;
        }
        EXPECT_EQ(canvas.Count(White), drawn);
    }
}

TEST_F(Lines, ClippedToTheWholeBufferAndLeavesTheRectangle) {
    DrawCanvas canvas(20, 10, 0);
    SetViewportScissor(canvas.viewport, 5.0f, 15.0f, 2.0f, 8.0f);
    SetRenderInfos(canvas.viewport, nullptr);
    Line(canvas, -30.0f, 4.0f, 50.0f, 4.0f);
    EXPECT_EQ(canvas.Count(White), 20);  // the scissor does not limit a 2D line
    EXPECT_EQ(CurrentClipper.xmin, 0.0f);
    EXPECT_EQ(CurrentClipper.ymin, 0.0f);
    EXPECT_EQ(CurrentClipper.xmaxInner, 19.0f);
    EXPECT_EQ(CurrentClipper.ymaxInner, 9.0f);
    EXPECT_EQ(CurrentClipper.xmax, 15.0f);  // untouched
}

TEST_F(Lines, ThickLinesDrawWidthMinusOneForOddWidths) {
    struct Case {
        int32_t width;
        int firstRow, lastRow;
    };
    for (const Case c : {Case{3, 9, 10}, Case{2, 9, 10}, Case{4, 8, 11}, Case{5, 8, 11}}) {
        DrawCanvas canvas(32, 20, 0, 0x010101);
        const Material add = MakeMaterial(AlphaModeAdd);
        Line(canvas, 2.0f, 10.0f, 20.0f, 10.0f, 0x808080, c.width, &add, 7);
        for (int y = 0; y < 20; ++y) {
            const bool inside = y >= c.firstRow && y <= c.lastRow;
            EXPECT_EQ(canvas.At(10, y), inside ? 0x808080u : 0x010101u) << "width " << c.width << " row " << y;
        }
        EXPECT_EQ(canvas.At(2, 10), 0x808080u);
        EXPECT_EQ(canvas.At(20, 10), 0x808080u);  // unblended: no pixel left out
    }
    for (int32_t width : {0, -3}) {
        DrawCanvas canvas(32, 20, 0);
        Line(canvas, 2.0f, 10.0f, 20.0f, 10.0f, White, width);
        EXPECT_EQ(canvas.CountOther(0), 0);
    }
}

// A brush billions of pixels wide draws what the rectangle holds of it, as one just wider than the
// picture does, at the cost of the rectangle: it once stepped across every pixel of its width.
TEST_F(Lines, ABrushFarWiderThanThePictureDrawsWhatTheRectangleHolds) {
    DrawCanvas wide(32, 20, 0);
    Line(wide, 2.0f, 10.0f, 20.0f, 10.0f, White, 64);
    DrawCanvas huge(32, 20, 0);
    const auto start = std::chrono::steady_clock::now();
    Line(huge, 2.0f, 10.0f, 20.0f, 10.0f, White, INT32_MAX - 1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(huge.pixels, wide.pixels);
    EXPECT_EQ(huge.Count(White), 19 * 19);  // rows 0 to 18 (before ymaxInner), columns 2 to 20
    EXPECT_LT(seconds, 1.0);
}

TEST_F(Lines, KindsOutsideTheTableAndDepthKindsWithoutDepthBufferDrawNothing) {
    DrawCanvas canvas(32, 20, 1);
    // A wire face leaves the line state with a depth buffer; the 2D line must not reuse it.
    SetRenderInfos(canvas.viewport, nullptr);
    MeshVertex vertices[3] = {};
    vertices[0].screenX = 2;
    vertices[0].screenY = 2;
    vertices[0].inverseZ = 0.5f;
    vertices[1].screenX = 20;
    vertices[1].screenY = 2;
    vertices[1].inverseZ = 0.5f;
    vertices[2].screenX = 2;
    vertices[2].screenY = 15;
    vertices[2].inverseZ = 0.5f;
    Material none = MakeMaterial(AlphaModeNone);
    MeshPolygon polygon{};
    polygon.flags = PolygonEdgeVisible01;
    polygon.vertexIndex[1] = 1;
    polygon.vertexIndex[2] = 2;
    polygon.frontMaterial = polygon.backMaterial = &none;
    polygon.colors[0] = 0x00FF00;
    ClipAndDrawFlatWireTriangleZ(&polygon, vertices);
    ASSERT_EQ(canvas.Count(0x00FF00), 19);
    const std::vector<uint32_t> before = canvas.pixels;
    for (int32_t kind : {-1, 8, 100, 2, 3, 6, 7}) {
        Line(canvas, 1.0f, 8.0f, 30.0f, 9.0f, White, 1, nullptr, kind);
        EXPECT_EQ(canvas.pixels, before) << "kind " << kind;
    }
}

TEST_F(Lines, GouraudKindsDrawTheLineColor) {
    for (int32_t kind : {0, 1}) {
        DrawCanvas flat(32, 20, 0), gouraud(32, 20, 0);
        Line(flat, 1.5f, 3.0f, 29.0f, 15.25f, 0x80FF10, 1, nullptr, kind);
        Line(gouraud, 1.5f, 3.0f, 29.0f, 15.25f, 0x80FF10, 1, nullptr, kind + 4);
        EXPECT_EQ(flat.pixels, gouraud.pixels) << "kind " << kind;
        EXPECT_GT(flat.CountOther(0), 0);
    }
}

TEST_F(Lines, AntialiasedLineWeights) {
    // A horizontal line on a row: the middle pixels have full coverage, slope factor 181 and the
    // falloff of distance 0 (256), so alpha = 181 over black.
    DrawCanvas canvas(32, 20, 0);
    Line(canvas, 2.0f, 10.0f, 28.0f, 10.0f, White, 1, nullptr, 1);
    EXPECT_EQ(canvas.At(15, 10), 0xB5B5B5u);
    // Rows 9 and 11 get falloff 41 and 46 (indices 32 and 31): 181 x 41 >> 8 = 28, 181 x 46 >> 8 = 32.
    EXPECT_EQ(canvas.At(15, 9), 0x1C1C1Cu);
    EXPECT_EQ(canvas.At(15, 11), 0x202020u);
    EXPECT_EQ(canvas.At(15, 8), 0u);
    EXPECT_EQ(canvas.At(15, 12), 0u);

    // The blend mode does not apply to antialiased lines.
    DrawCanvas added(32, 20, 0);
    const Material add = MakeMaterial(AlphaModeAdd);
    Line(added, 2.0f, 10.0f, 28.0f, 10.0f, White, 1, &add, 1);
    EXPECT_EQ(added.pixels, canvas.pixels);
    // A mode above Sub draws nothing at all.
    DrawCanvas invalid(32, 20, 0);
    const Material bad = MakeMaterial(7);
    Line(invalid, 2.0f, 10.0f, 28.0f, 10.0f, White, 1, &bad, 1);
    EXPECT_EQ(invalid.CountOther(0), 0);
}

TEST_F(Lines, AntialiasedLineInsideOnePixelHasTwoEqualMajorPixels) {
    DrawCanvas canvas(16, 16, 0);
    Line(canvas, 5.2f, 8.0f, 5.7f, 8.0f, White, 1, nullptr, 1);
    EXPECT_NE(canvas.At(5, 8), 0u);
    EXPECT_EQ(canvas.At(5, 8), canvas.At(6, 8));
    EXPECT_EQ(canvas.At(5, 7), canvas.At(6, 7));
    EXPECT_EQ(canvas.At(4, 8), 0u);
    EXPECT_EQ(canvas.At(7, 8), 0u);
}

TEST_F(Lines, AntialiasedLinesStayInsideTheClipRectangle) {
    DrawCanvas canvas(16, 16, 0);
    Line(canvas, -5.0f, 0.0f, 30.0f, 15.0f, White, 1, nullptr, 1);
    Line(canvas, 15.0f, -4.0f, 15.0f, 40.0f, White, 1, nullptr, 5);
    // The last column and row of the rectangle are never drawn by the antialiased lines.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(canvas.At(15, i), 0u) << i;
        EXPECT_EQ(canvas.At(i, 15), 0u) << i;
    }
    EXPECT_GT(canvas.CountOther(0), 10);
}

// Beyond 2048 pixels the 12.20 positions no longer fit 32 bits; the same line shifted by 2048 pixels
// draws the same pixels shifted.
TEST_F(Lines, LineEndsBeyond2048Pixels) {
    DrawCanvas canvas(4200, 6, 0);
    for (int32_t kind : {0, 1}) {
        std::fill(canvas.pixels.begin(), canvas.pixels.end(), 0u);
        Line(canvas, 100.25f, 1.0f, 1900.75f, 3.5f, White, 1, nullptr, kind);
        Line(canvas, 2148.25f, 1.0f, 3948.75f, 3.5f, White, 1, nullptr, kind);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 2048; ++x) {
                ASSERT_EQ(canvas.At(x, y), canvas.At(x + 2048, y)) << "kind " << kind << " at " << x << "," << y;
            }
        }
        EXPECT_GT(canvas.CountOther(0), 3600);
    }
}

TEST(LineStartCorrection, TwoPartialProductsWrapIn32Bits) {
    EXPECT_EQ(LineStartCorrection(0x80000, 0x100000), 0x80000);  // half a pixel of a 45-degree step
    EXPECT_EQ(LineStartCorrection(-0x80000, 0x100000), -0x80000);
    EXPECT_EQ(LineStartCorrection(0x40000, -0x200000), -0x80000);
    EXPECT_EQ(LineStartCorrection(0, -123456), 0);
    // The low partial product of a 2.30 step wraps: 0xFFFF x 2^20 keeps only its low 32 bits.
    EXPECT_EQ(LineStartCorrection(0xFFFF, 1 << 30), 0x3FFC00);
    EXPECT_EQ(LineStartCorrection(-0xFFFF, 1 << 30), -0x3FFC00);
}

TEST(LineTables, SinglePrecisionFormulas) {
    InitRenderTables();
    for (int i = 0; i < LineSlopeTableSize; ++i) {
        const float t = (static_cast<float>(i) + 0.5f) / 32.0f;
        const float inner = 1.0f + t * t;
        const float root = std::sqrt(inner);
        EXPECT_EQ(LineSlopeTable[i], std::lrint(256.0f * 0.70710677f * root)) << i;
    }
    for (int i = 0; i < LineFalloffTableSize; ++i) {
        const float x = (static_cast<float>(i) + 0.5f) / 32.0f * 4.0f / 3.0f;
        const float square = x * x;
        const float grow = std::exp(square);
        EXPECT_EQ(LineFalloffTable[i], std::lrint(256.0f / grow)) << i;
    }
    EXPECT_EQ(LineFalloffTable[0], 256);
    EXPECT_EQ(LineFalloffTable[63], 0);
    EXPECT_EQ(LineSlopeTable[0], 181);
    EXPECT_EQ(LineSlopeTable[31], 254);
    EXPECT_EQ(LineTablesBuilt, 1);
}

}  // namespace
