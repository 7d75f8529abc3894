// The untextured Gouraud triangles: colour interpolation, rounding biases, depth and blends.
#include <gtest/gtest.h>

#include <cmath>

#include "raster/triangle_entries.h"
#include "raster_fixture.h"

namespace {

using Entry = void (*)(const MeshPolygon *, const MeshVertex *);
// Tests that loop over this table hold both entries to the same colours. The depth-tested entry
// can match the plain one because each pass builds a new target whose depth starts at 0, below the
// 1/z of 0.5 that TestTriangle gives its corners, so the depth test rejects nothing.
const Entry entries[] = {&DrawGouraudTriangle, &DrawGouraudTriangleZ};

// Colours given per drawing corner (front face: drawing corner i is stored corner 2 - i).
void SetCornerColors(TestTriangle &t, uint32_t c0, uint32_t c1, uint32_t c2) {
    // The reversal must match DrawingOrder, which stores drawing corner 0 as vertex 2; filled in
    // stored order, corners 0 and 2 would swap colours.
    t.polygon.colors[2] = c0;
    t.polygon.colors[1] = c1;
    t.polygon.colors[0] = c2;
}

TEST(DrawGouraudTriangle, EqualCornerColorsFillEveryPixelWithThatColor) {
    for (Entry draw : entries) {
        for (uint32_t color : {0x00FF8000u, 0x00010203u, 0x00000000u, 0x00FFFFFFu}) {
            // The fill differs from the four test colours, so a pixel that no longer holds it
            // counts as drawn.
            RasterTarget target(32, 32, 0, 0x00ABCDEFu);
            TestTriangle t;
            t.DrawingOrder(1.3f, 0.7f, 29.1f, 5.2f, 3.9f, 30.6f).Color(color);
            draw(&t.polygon, t.vertices);
            int32_t drawn = 0, wrong = 0;
            for (int32_t y = 0; y < 32; ++y)
                for (int32_t x = 0; x < 32; ++x) {
                    const uint32_t p = target.Pixel(x, y);
                    if (p != 0x00ABCDEFu) {
                        ++drawn;
                        wrong += p != color;
                    }
                }
            // The corners enclose about 410 pixels, so 300 leaves room for the edge rules yet
            // catches a largely missing triangle.
            EXPECT_GT(drawn, 300);
            EXPECT_EQ(wrong, 0) << std::hex << color;
        }
    }
}

TEST(DrawGouraudTriangle, ColorsMatchAnAffineReference) {
    // Corners (drawing order) with their colours; the reference interpolates in double precision.
    const double px[3] = {2.25, 60.5, 10.75}, py[3] = {1.5, 20.25, 58.0};
    const uint32_t colors[3] = {0x00FF0010u, 0x0000FF80u, 0x002040FFu};
    for (Entry draw : entries) {
        RasterTarget target(64, 64);
        TestTriangle t;
        t.DrawingOrder(float(px[0]), float(py[0]), float(px[1]), float(py[1]), float(px[2]), float(py[2]));
        SetCornerColors(t, colors[0], colors[1], colors[2]);
        draw(&t.polygon, t.vertices);
        // Twice the signed area, 3131.75 here. Dividing by it makes b1 equal 1 at corner 1 and 0
        // along the opposite edge, and b2 likewise for corner 2.
        const double area = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
        int32_t checked = 0, worst = 0;
        for (int32_t y = 0; y < 64; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                const double b1 = ((x - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (y - py[0])) / area;
                const double b2 = ((px[1] - px[0]) * (y - py[0]) - (x - px[0]) * (py[1] - py[0])) / area;
                const double b0 = 1.0 - b1 - b2;
                // A pixel on or near an edge may be left undrawn, and its fill of 0 would then be
                // compared with the reference.
                if (b0 < 0.02 || b1 < 0.02 || b2 < 0.02) continue;  // well inside only
                for (int shift : {16, 8, 0}) {
                    const double expected = b0 * ((colors[0] >> shift) & 255) + b1 * ((colors[1] >> shift) & 255) +
                                            b2 * ((colors[2] >> shift) & 255);
                    const int32_t got = static_cast<int32_t>((target.Pixel(x, y) >> shift) & 255);
                    // Adding 0.5 before the cast rounds the error to the nearest integer, so the
                    // limit of 1 below accepts errors under 1.5: 1.4 becomes 1, 1.5 becomes 2.
                    worst = std::max(worst, static_cast<int32_t>(std::fabs(got - expected) + 0.5));
                }
                ++checked;
            }
        }
        EXPECT_GT(checked, 1000);
        EXPECT_LE(worst, 1);
    }
}

TEST(DrawGouraudTriangle, HalfwayValuesFollowTheBias) {
    // Red grows by 1 per pixel and is exactly k + 0.5 at every pixel centre of row 0.
    struct Case {
        uint32_t red0;        // red of corners 0 and 2; corner 1 has red0 + 8
        int32_t expectedAt1;  // red at pixel (1, 0), where the value is red0 + 0.5
    } cases[] = {
        {0, 1},  // gradient - corner value = 1 > 0: bias 0x8000, halfway goes up
        {2, 2},  // gradient - corner value = -1 < 0: bias 0x7FFF, halfway goes down
    };
    for (Entry draw : entries) {
        for (const Case &c : cases) {
            RasterTarget target(16, 16);
            TestTriangle t;
            t.DrawingOrder(0.5f, 0, 8.5f, 0, 0.5f, 8);
            // Red rises by 8 between x = 0.5 and x = 8.5, and corner 2 repeats corner 0 so that
            // moving down a row adds nothing. Pixel 1 lies half a pixel past the corner: 0.5 must
            // become 1 in the first case, 2.5 must become 2 in the second.
            SetCornerColors(t, c.red0 << 16, (c.red0 + 8) << 16, c.red0 << 16);
            draw(&t.polygon, t.vertices);
            EXPECT_EQ(static_cast<int32_t>(target.Pixel(1, 0) >> 16), c.expectedAt1) << c.red0;
            // Four pixels on, the values are 4.5 and 6.5, still halfway, and must round the same
            // way, to 5 and 6.
            EXPECT_EQ(static_cast<int32_t>(target.Pixel(5, 0) >> 16), c.expectedAt1 + 4) << c.red0;
        }
    }
}

// Blend at level 255 is expected to store the depth just as None does, while Blend at level 0
// changes neither buffer.
TEST(DrawGouraudTriangleZ, OnlyTheNoneMemberWritesDepth) {
    struct Case {
        AlphaMode mode;
        uint16_t level;
        bool draws, writesDepth;
    } cases[] = {
        {AlphaModeNone, 0, true, true},     {AlphaModeAdd, 0, true, false},    {AlphaModeSub, 0, true, false},
        {AlphaModeBlend, 100, true, false}, {AlphaModeBlend, 255, true, true}, {AlphaModeBlend, 0, false, false},
    };
    for (const Case &c : cases) {
        RasterTarget target(16, 16, 0, 0x00202020u);
        TestTriangle t;
        t.DrawingOrder(0, 0, 8, 0, 0, 8).Color(0x00808080u).Blend(c.mode, c.level);
        DrawGouraudTriangleZ(&t.polygon, t.vertices);
        EXPECT_EQ(target.Pixel(2, 2) != 0x00202020u, c.draws) << c.mode << " " << c.level;
        EXPECT_EQ(target.Depth(2, 2), c.writesDepth ? 0x20000000u : 0u) << c.mode << " " << c.level;
        // A second draw at the same depth is hidden.
        target.Pixel(2, 2) = 0x00202020u;
        DrawGouraudTriangleZ(&t.polygon, t.vertices);
        // Where the depth stayed 0 the second draw passes the test again, so the reset pixel has
        // to survive only if the first draw stored its depth.
        if (c.writesDepth) {
            EXPECT_EQ(target.Pixel(2, 2), 0x00202020u);
        }
    }
}

TEST(DrawGouraudTriangle, BlendsAndEmptyCases) {
    RasterTarget target(16, 16, 0, 0x00C8C8C8u);
    TestTriangle sub;
    sub.DrawingOrder(0, 0, 8, 0, 0, 8).Color(0x00646464u).Blend(AlphaModeSub);
    DrawGouraudTriangle(&sub.polygon, sub.vertices);
    // Sub takes the pixel from the face colour and clamps each channel: 100 - 200 gives 0 instead
    // of wrapping.
    EXPECT_EQ(target.Pixel(1, 1), 0u);
    TestTriangle blend;
    blend.DrawingOrder(8, 8, 16, 8, 8, 16).Color(0u).Blend(AlphaModeBlend, 128);
    DrawGouraudTriangle(&blend.polygon, blend.vertices);
    // This triangle lies clear of the first, so it meets the original fill. Black at level 128
    // keeps 99 of 200, just under half.
    EXPECT_EQ(target.Pixel(9, 9), 0x00636363u);
    TestTriangle reversed;
    // Counter-clockwise on the screen, so nothing may be drawn. It covers pixel (1, 1), black
    // since the subtraction, which would turn white otherwise.
    reversed.DrawingOrder(0, 8, 8, 0, 0, 0).Color(0x00FFFFFFu);
    DrawGouraudTriangle(&reversed.polygon, reversed.vertices);
    EXPECT_EQ(target.Pixel(1, 1), 0u);
}

}  // namespace
