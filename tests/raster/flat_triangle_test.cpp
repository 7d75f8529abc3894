// The flat triangle without depth buffer: colour, blends, sides and the cases that draw nothing.
#include <gtest/gtest.h>

#include "raster/triangle_entries.h"
#include "raster_fixture.h"

namespace {

int32_t CountPixels(RasterTarget &target, uint32_t color) {
    int32_t n = 0;
    for (int32_t y = 0; y < target.height; ++y)
        for (int32_t x = 0; x < target.width; ++x) n += target.Pixel(x, y) == color;
    return n;
}

TEST(DrawFlatTriangle, DocumentedRows) {
    RasterTarget target(8, 8);
    TestTriangle t;
    t.DrawingOrder(0, 0, 4, 0, 0, 4).Color(0x00ABCDEFu);
    DrawFlatTriangle(&t.polygon, t.vertices);
    // Row 0 columns 0-3, row 1 columns 0-2, row 2 columns 0-1, row 3 column 0.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(target.Pixel(x, y), x + y < 4 ? 0x00ABCDEFu : 0u) << x << "," << y;
}

TEST(DrawFlatTriangle, FaceColorTopByteAndTheColorKey) {
    struct Case {
        uint32_t face;
        AlphaMode mode;
        uint16_t level;
        uint32_t expected;  // every covered pixel over a destination of 0x00102030
    } cases[] = {
        {0xFF112233u, AlphaModeNone, 0, 0x00112233u},   // top byte cleared
        {0x80000000u, AlphaModeBlend, 0, 0x80000000u},  // key: written unchanged, blend ignored
        {0x80000000u, AlphaModeAdd, 0, 0x80000000u},
        {0x00112233u, AlphaModeBlend, 255, 0x00112233u},  // level 255 draws as None
        {0x00112233u, AlphaModeBlend, 0, 0x00102030u},    // level 0 draws nothing
        {0x00F0F0F0u, AlphaModeAdd, 0, 0x00FFFFFFu},
        {0x00112233u, AlphaModeSub, 0, 0x00010203u},
        {0x00FF0000u, AlphaModeBlend, 128, 0x00880F17u},  // s + floor((d - s) x 127 / 256) per channel
    };
    for (const Case &c : cases) {
        RasterTarget target(8, 8, 0, 0x00102030u);
        TestTriangle t;
        t.DrawingOrder(0, 0, 4, 0, 0, 4).Color(c.face).Blend(c.mode, c.level);
        DrawFlatTriangle(&t.polygon, t.vertices);
        EXPECT_EQ(target.Pixel(0, 0), c.expected) << std::hex << c.face << " mode " << c.mode;
        EXPECT_EQ(target.Pixel(7, 7), 0x00102030u);
    }
}

TEST(DrawFlatTriangle, SideChoosesCornerOrderAndMaterial) {
    // Stored corners (0,0) (4,0) (0,4) run clockwise: drawn only as a back side (stored order).
    RasterTarget target(8, 8);
    TestTriangle t;
    t.SetVertex(0, 0, 0).SetVertex(1, 4, 0).SetVertex(2, 0, 4).Color(0x00445566u);
    t.front.alphaMode = AlphaModeNone;
    t.back.alphaMode = AlphaModeAdd;
    DrawFlatTriangle(&t.polygon, t.vertices);
    EXPECT_EQ(CountPixels(target, 0x00445566u), 0);  // front side: reversed, counter-clockwise
    t.polygon.flags |= 0x80;
    target.Fill(0x00010101u);
    DrawFlatTriangle(&t.polygon, t.vertices);
    EXPECT_EQ(CountPixels(target, 0x00455667u), 10);  // back side with the back material (Add)
}

TEST(DrawFlatTriangle, CasesThatDrawNothing) {
    RasterTarget target(8, 8);
    TestTriangle sameRow;
    sameRow.DrawingOrder(0, 2.0f, 6, 2.01f, 3, 2.03f).Color(0x00FFFFFFu);  // all round to 28.4 row 32
    DrawFlatTriangle(&sameRow.polygon, sameRow.vertices);
    TestTriangle reversed;
    reversed.DrawingOrder(0, 4, 4, 0, 0, 0).Color(0x00FFFFFFu);
    DrawFlatTriangle(&reversed.polygon, reversed.vertices);
    TestTriangle sliver;  // collinear corners on different rows
    sliver.DrawingOrder(0, 0, 2, 2, 4, 4).Color(0x00FFFFFFu);
    DrawFlatTriangle(&sliver.polygon, sliver.vertices);
    EXPECT_EQ(CountPixels(target, 0u), 64);
}

TEST(DrawFlatTriangle, OnePixelRowsAreDrawnAndEmptyRowsStillAdvance) {
    RasterTarget target(8, 8);
    TestTriangle t;
    // A thin triangle: rows 0 to 5; the right edge reaches one column past the left on some rows only.
    t.DrawingOrder(2, 0, 3.1f, 6, 2, 6).Color(0x00000009u);
    DrawFlatTriangle(&t.polygon, t.vertices);
    for (int32_t y = 0; y < 8; ++y) {
        // Columns x with 2 <= x < 2 + 1.1 y / 6.
        const int32_t expectedCount = y < 6 ? (y * 1.1f / 6 > 0.0f ? 1 : 0) : 0;
        int32_t count = 0;
        for (int32_t x = 0; x < 8; ++x) count += target.Pixel(x, y) == 9u;
        EXPECT_EQ(count, expectedCount) << "row " << y;
        if (expectedCount) {
            EXPECT_EQ(target.Pixel(2, y), 9u);
        }
    }
}

}  // namespace
