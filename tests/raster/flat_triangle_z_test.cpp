// The depth-buffered flat triangle: depth interpolation, the depth test and write, and its blends.
#include <gtest/gtest.h>

#include <cmath>

#include "raster/triangle_entries.h"
#include "raster_fixture.h"

namespace {

// A right triangle over rows 0 to 7 of a 16 x 16 target, one 1/z per corner (drawing order).
TestTriangle MakeTriangle(uint32_t color, float w0 = 0.5f, float w1 = 0.5f, float w2 = 0.5f) {
    TestTriangle t;
    t.DrawingOrder(0, 0, 8, 0, 0, 8).Color(color);
    t.vertices[2].inverseZ = w0;  // drawing corner 0 is stored vertex 2
    t.vertices[1].inverseZ = w1;
    t.vertices[0].inverseZ = w2;
    return t;
}

TEST(DrawFlatTriangleZ, DepthFollowsOneOverZAcrossTheTriangle) {
    RasterTarget target(16, 16);
    TestTriangle t = MakeTriangle(0x00FFFFFFu, 0.25f, 0.75f, 0.5f);
    DrawFlatTriangleZ(&t.polygon, t.vertices);
    int32_t drawn = 0;
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x + y < 8; ++x) {
            // 1/z is linear on the screen: 0.25 at (0,0), 0.75 at (8,0), 0.5 at (0,8).
            const double w = 0.25 + 0.5 * x / 8.0 + 0.25 * y / 8.0;
            EXPECT_NEAR(static_cast<double>(target.Depth(x, y)), w * 1073741824.0, 256.0) << x << "," << y;
            EXPECT_EQ(target.Pixel(x, y), 0x00FFFFFFu);
            ++drawn;
        }
    }
    EXPECT_EQ(drawn, 36);
    EXPECT_EQ(target.Depth(8, 0), 0u);
}

TEST(DrawFlatTriangleZ, EqualDepthDoesNotOverwriteAndNearerDoes) {
    RasterTarget target(16, 16);
    TestTriangle first = MakeTriangle(0x00000011u);
    TestTriangle same = MakeTriangle(0x00000022u);
    TestTriangle nearer = MakeTriangle(0x00000033u, 0.6f, 0.6f, 0.6f);
    DrawFlatTriangleZ(&first.polygon, first.vertices);
    DrawFlatTriangleZ(&same.polygon, same.vertices);
    EXPECT_EQ(target.Pixel(1, 1), 0x11u);
    EXPECT_EQ(target.Depth(1, 1), 0x20000000u);
    DrawFlatTriangleZ(&nearer.polygon, nearer.vertices);
    EXPECT_EQ(target.Pixel(1, 1), 0x33u);
}

TEST(DrawFlatTriangleZ, ColorMaskAndBlends) {
    struct Case {
        uint32_t face;
        AlphaMode mode;
        uint16_t level;
        uint32_t dest;
        uint32_t expected;
        bool writesDepth;
    } cases[] = {
        {0xFF102030u, AlphaModeNone, 0, 0x00FFFFFFu, 0x00102030u, true},  // top byte ignored
        {0x80000000u, AlphaModeNone, 0, 0x00FFFFFFu, 0x00000000u, true},  // the key is no special case
        {0x00102030u, AlphaModeBlend, 255, 0x00FFFFFFu, 0x00102030u, true},
        {0x00102030u, AlphaModeBlend, 0, 0x00ABCDEFu, 0x00ABCDEFu, false},
        {0x00646464u, AlphaModeSub, 0, 0x00C8C8C8u, 0x00000000u, false},
        {0x00646464u, AlphaModeSub, 0, 0x000A0A0Au, 0x005A5A5Au, false},
        {0x00C80A00u, AlphaModeAdd, 0, 0x00641400u, 0x00FF1E00u, false},
        {0x00C80000u, AlphaModeBlend, 128, 0x00000000u, 0x00640000u, false},
    };
    for (const Case &c : cases) {
        RasterTarget target(16, 16, 0, c.dest);
        TestTriangle t = MakeTriangle(c.face);
        t.Blend(c.mode, c.level);
        DrawFlatTriangleZ(&t.polygon, t.vertices);
        EXPECT_EQ(target.Pixel(2, 2), c.expected) << std::hex << c.face << " mode " << c.mode;
        EXPECT_EQ(target.Depth(2, 2), c.writesDepth ? 0x20000000u : 0u) << std::hex << c.face << " mode " << c.mode;
    }
}

TEST(DrawFlatTriangleZ, BlendedFacesTestTheDepthButLeaveIt) {
    for (AlphaMode mode : {AlphaModeAdd, AlphaModeBlend, AlphaModeSub}) {
        RasterTarget target(16, 16, 0, 0x00404040u);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) target.Depth(x, y) = x < 3 ? 0x30000000u : 0x10000000u;
        TestTriangle t = MakeTriangle(0x00101010u);
        t.Blend(mode, 100);
        DrawFlatTriangleZ(&t.polygon, t.vertices);
        EXPECT_EQ(target.Pixel(1, 1), 0x00404040u) << mode;  // behind the stored depth: untouched
        EXPECT_NE(target.Pixel(4, 1), 0x00404040u) << mode;  // in front: blended
        EXPECT_EQ(target.Depth(4, 1), 0x10000000u) << mode;  // but the depth stays
    }
}

TEST(DrawFlatTriangleZ, DepthRowsFollowThePitch) {
    // A target whose rows are wider than the drawn area: depth is addressed with the same pitch.
    RasterTarget target(16, 16, 4);
    TestTriangle t = MakeTriangle(0x00FFFFFFu);
    t.DrawingOrder(2, 3, 10, 3, 2, 11);
    DrawFlatTriangleZ(&t.polygon, t.vertices);
    EXPECT_EQ(target.Depth(2, 3), 0x20000000u);
    EXPECT_EQ(target.Depth(2, 10), 0x20000000u);
    EXPECT_EQ(target.Depth(1, 3), 0u);
}

}  // namespace
