// The point entries: one pixel per corner, the strict clip rectangle, the plane outcodes, depth and blends.
#include <gtest/gtest.h>

#include "raster/triangle_entries.h"
#include "raster_fixture.h"

namespace {

// Three points held as the corners of one polygon, given in stored order and not in the reversed
// order of DrawingOrder. Each colour fills a different channel, so a pixel shows which corner's
// colour reached it, and repeated additions can be counted. Use an object where it was built: the
// polygon points to the materials inside t, and a copy would still refer to the original's.
struct Points {
    TestTriangle t;
    Points(float x0, float y0, float x1, float y1, float x2, float y2) {
        t.SetVertex(0, x0, y0).SetVertex(1, x1, y1).SetVertex(2, x2, y2);
        t.polygon.colors[0] = 0x00110000u;
        t.polygon.colors[1] = 0x00002200u;
        t.polygon.colors[2] = 0x00000033u;
    }
};

TEST(PointEntries, TheRectanglesFirstColumnAndRowAreNotDrawn) {
    RasterTarget target(16, 16);
    target.viewport.scissorX0 = 2;
    target.viewport.scissorY0 = 3;
    target.viewport.scissorX1 = 10;
    target.viewport.scissorY1 = 12;
    // The RasterTarget constructor made this call with the full-size rectangle, so it is repeated
    // once the bounds have changed.
    SetRenderInfos(&target.viewport, nullptr);
    Points left(2, 5, 3, 5, 9.4f, 11.4f);  // on the left column; next to it; last drawable pixel (9, 11)
    DrawFlatPointTriangle(&left.t.polygon, left.t.vertices);
    // A point needs X0 < x < X1 and Y0 < y < Y1, so columns 3 to 9 and rows 4 to 11 remain. Under
    // the fixture's default rectangle, which starts at 0, the same rule excludes column 0 and row
    // 0.
    EXPECT_EQ(target.Pixel(2, 5), 0u);
    EXPECT_EQ(target.Pixel(3, 5), 0x00110000u);
    EXPECT_EQ(target.Pixel(9, 11), 0x00110000u);
    Points edges(5, 3, 5, 4, 10, 5);  // top row; next row; right bound
    DrawFlatPointTriangle(&edges.t.polygon, edges.t.vertices);
    EXPECT_EQ(target.Pixel(5, 3), 0u);
    EXPECT_EQ(target.Pixel(5, 4), 0x00110000u);
    EXPECT_EQ(target.Pixel(10, 5), 0u);
}

TEST(PointEntries, CornersBeyondTheNearOrFarPlaneAreSkipped) {
    RasterTarget target(16, 16);
    Points p(4, 4, 5, 5, 6, 6);
    p.t.vertices[0].word = 4;   // nearer than the near plane
    p.t.vertices[1].word = 8;   // beyond the far plane
    p.t.vertices[2].word = 16;  // outside left: ignored here, the rectangle test decides
    // Each corner is judged by its own outcode: the two rejected ones must not take the third with
    // them.
    DrawGouraudPointTriangle(&p.t.polygon, p.t.vertices);
    EXPECT_EQ(target.Pixel(4, 4), 0u);
    EXPECT_EQ(target.Pixel(5, 5), 0u);
    EXPECT_EQ(target.Pixel(6, 6), 0x00000033u);
}

TEST(PointEntries, FlatUsesTheFirstColorGouraudEachCornersOwn) {
    RasterTarget target(16, 16);
    Points p(4, 4, 5, 5, 6, 6);
    DrawGouraudPointTriangle(&p.t.polygon, p.t.vertices);
    EXPECT_EQ(target.Pixel(4, 4), 0x00110000u);
    EXPECT_EQ(target.Pixel(5, 5), 0x00002200u);
    EXPECT_EQ(target.Pixel(6, 6), 0x00000033u);
    // Only the colours are cleared, which is enough because neither entry used here tests the
    // depth.
    target.Fill(0);
    DrawFlatPointTriangle(&p.t.polygon, p.t.vertices);
    EXPECT_EQ(target.Pixel(5, 5), 0x00110000u);
    EXPECT_EQ(target.Pixel(6, 6), 0x00110000u);
}

TEST(PointEntries, ThreeCornersOnOnePixel) {
    using Entry = void (*)(const MeshPolygon *, const MeshVertex *);
    for (Entry draw : {Entry(&DrawFlatPointTriangle), Entry(&DrawFlatPointTriangleZ)}) {
        RasterTarget target(16, 16);
        // The three positions share pixel (7, 7) only when rounded to nearest: truncation would
        // move 6.8 to column 6, and rounding up would move 7.2 to column 8.
        Points p(7.2f, 7.1f, 6.8f, 7.4f, 7.0f, 6.9f);
        p.t.Blend(AlphaModeAdd);
        draw(&p.t.polygon, p.t.vertices);
        // The depth stays 0, so each corner passes the test in the Z entry too, and red reaches 3
        // * 0x11 = 0x33.
        EXPECT_EQ(target.Pixel(7, 7), 0x00330000u);  // added three times (Add never stores the depth)
        EXPECT_EQ(target.Depth(7, 7), 0u);
    }
    RasterTarget target(16, 16);
    Points p(7.2f, 7.1f, 6.8f, 7.4f, 7.0f, 6.9f);
    DrawGouraudPointTriangleZ(&p.t.polygon, p.t.vertices);
    // The first corner stores 0x20000000 and an equal depth fails the test, so neither green nor
    // blue from the later corners appears.
    EXPECT_EQ(target.Pixel(7, 7), 0x00110000u);  // the second and third corner are at the same depth
    EXPECT_EQ(target.Depth(7, 7), 0x20000000u);
}

TEST(PointEntries, Blends) {
    // Sub is face minus pixel, clamped at 0: 0x64 - 0x0A = 0x5A. Add saturates each channel by
    // itself: 0xF0 + 0x20 stops at 0xFF while the lower channels reach 2. At level 128 a face
    // value of 200 contributes 100, but a pixel value of 200 keeps only 99.
    struct Case {
        AlphaMode mode;
        uint16_t level;
        uint32_t color, dest, expected;
        bool writesDepth;
    } cases[] = {
        {AlphaModeSub, 0, 0x00646464u, 0x00C8C8C8u, 0x00000000u, false},
        {AlphaModeSub, 0, 0x00646464u, 0x000A0A0Au, 0x005A5A5Au, false},
        {AlphaModeBlend, 128, 0x00C8C8C8u, 0x00000000u, 0x00646464u, false},
        {AlphaModeBlend, 128, 0x00000000u, 0x00C8C8C8u, 0x00636363u, false},
        {AlphaModeBlend, 255, 0x00123456u, 0x00FFFFFFu, 0x00123456u, false},  // drawn, depth not stored
        {AlphaModeBlend, 0, 0x00123456u, 0x00FFFFFFu, 0x00FFFFFFu, false},
        {AlphaModeNone, 0, 0xFF123456u, 0x00FFFFFFu, 0xFF123456u, true},  // the word unchanged
        {AlphaModeAdd, 0, 0x00F00101u, 0x00200101u, 0x00FF0202u, false},
    };
    for (const Case &c : cases) {
        RasterTarget target(16, 16, 0, c.dest);
        // The corners at (20, 20) fall outside the 16 x 16 target, so the pixel is blended once
        // and not three times.
        Points p(5, 5, 20, 20, 20, 20);  // only the first corner is inside
        p.t.polygon.colors[0] = c.color;
        p.t.Blend(c.mode, c.level);
        DrawFlatPointTriangleZ(&p.t.polygon, p.t.vertices);
        EXPECT_EQ(target.Pixel(5, 5), c.expected) << c.mode << " " << c.level;
        // The stored depth is 1/z times 2^30, and 0.5 gives 0x20000000.
        EXPECT_EQ(target.Depth(5, 5), c.writesDepth ? 0x20000000u : 0u) << c.mode << " " << c.level;
    }
}

TEST(PointEntries, BackSideUsesTheBackMaterial) {
    RasterTarget target(16, 16, 0, 0x00010101u);
    Points p(5, 5, 20, 20, 20, 20);
    p.t.front.alphaMode = AlphaModeNone;
    p.t.back.alphaMode = AlphaModeAdd;
    // This flag selects the back material. Its Add gives 0x010101 + 0x110000 = 0x120101, whereas
    // the front material's None would leave 0x110000, so the result tells the two apart.
    p.t.polygon.flags = 0x80;
    DrawFlatPointTriangle(&p.t.polygon, p.t.vertices);
    EXPECT_EQ(target.Pixel(5, 5), 0x00120101u);
}

}  // namespace
