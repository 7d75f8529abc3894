// The unlit textured entries: exact texture copies, wrapping, the half-texel rounding rule, the colour
// key and mask, the texel source of bound slots, and texel reads that must stay inside the texture.
#include <gtest/gtest.h>

#include <set>

#include "raster/triangle_entries.h"
#include "textured_fixture.h"

namespace {

uint32_t Distinct(int32_t x, int32_t y) {
    return 0x00010000u * static_cast<uint32_t>(y + 1) + static_cast<uint32_t>(x * 7 + 3);
}

TEST(UnlitTexturedTriangle, IdentityQuadCopiesTheTexture) {
    // Both addressings: 10 x 6 by row length, 16 x 8 by shift and masks.
    for (const auto &[w, h] : {std::pair{10, 6}, std::pair{16, 8}}) {
        for (bool depth : {false, true}) {
            RasterTarget target(w, h, 2, 0x00ABCDEFu);
            TestTexture texture(w, h, Distinct);
            TestQuad quad(0, 0, static_cast<float>(w), static_cast<float>(h));
            quad.ForBoth([&](TestTriangle &t) { BindTestTexture(t.front, 0, texture); });
            quad.Draw(depth ? &DrawUnlitTexturedTriangle0Z : &DrawUnlitTexturedTriangle0);
            for (int32_t y = -2; y < h + 2; ++y) {
                for (int32_t x = -2; x < w + 2; ++x) {
                    const bool inside = x >= 0 && y >= 0 && x < w && y < h;
                    EXPECT_EQ(target.Pixel(x, y), inside ? texture.At(x, y) : 0x00ABCDEFu)
                        << w << "x" << h << " depth " << depth << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(UnlitTexturedTriangle, EnvironmentSlotReadsCoordinateSetOne) {
    RasterTarget target(8, 4);
    TestTexture texture(8, 4, Distinct);
    TestQuad quad(0, 0, 8, 4, {}, 1);
    quad.ForBoth([&](TestTriangle &t) { BindTestTexture(t.front, 2, texture); });
    quad.Draw(&DrawUnlitTexturedTriangle2);
    EXPECT_EQ(target.Pixel(5, 3), texture.At(5, 3));
    EXPECT_EQ(target.Pixel(0, 0), texture.At(0, 0));
}

TEST(UnlitTexturedTriangle, WrapsNegativeCoordinatesToTheFarSide) {
    // u = x - 8.6 on an 8 x 8 texture: pixel 8 has u = -0.6, whose integer part -1 masks to column 7.
    RasterTarget target(16, 4);
    TestTexture texture(8, 8, CoordinateTexel);
    TexelMap map;
    map.u0 = -8.6f;
    TestQuad quad(0, 0, 16, 4, map);
    quad.ForBoth([&](TestTriangle &t) { BindTestTexture(t.front, 0, texture); });
    quad.Draw(&DrawUnlitTexturedTriangle0);
    for (int32_t x = 0; x < 16; ++x) {
        const int32_t expected = ((x - 9) % 8 + 8) % 8;  // nearest texel of x - 8.6, wrapped
        EXPECT_EQ(SampledColumn(target.Pixel(x, 1)), expected) << x;
    }
    EXPECT_EQ(SampledColumn(target.Pixel(8, 1)), 7);
}

TEST(UnlitTexturedTriangle, HalfTexelsGoTheWayTheCoordinateMoves) {
    struct Case {
        TexelMap map;
        int32_t column;  // sampled at pixel (0, 0), where u is exactly 2.5
        const char *what;
    } cases[] = {
        {{2.5f, 1, 0, 0, 0, 1}, 3, "u grows to the right"},
        {{2.5f, -0.25f, 0, 0, 0, 1}, 2, "u falls to the right"},
        {{2.5f, 0, 1, 0, 0, 1}, 3, "u constant along rows, grows downward"},
        {{2.5f, 0, 0, 0, 0, 1}, 3, "u constant everywhere"},
        {{2.5f, 0, -0.25f, 0, 0, 1}, 2, "u constant along rows, shrinks downward"},
    };
    for (const Case &c : cases) {
        RasterTarget target(8, 8);
        TestTexture texture(16, 16, CoordinateTexel);
        TestQuad quad(0, 0, 8, 8, c.map);
        quad.ForBoth([&](TestTriangle &t) { BindTestTexture(t.front, 0, texture); });
        quad.Draw(&DrawUnlitTexturedTriangle0);
        EXPECT_EQ(SampledColumn(target.Pixel(0, 0)), c.column) << c.what;
    }
}

// Slot 1 of a material: texels with the key in the left half.
struct KeyedScene {
    RasterTarget target{8, 4, 0, 0x00555555u};
    TestTexture texture{8, 4, [](int32_t x, int32_t y) { return x < 4 ? TexelColorKey : Distinct(x, y); }};
    TestQuad quad{0, 0, 8, 4};
    KeyedScene() {
        quad.ForBoth([&](TestTriangle &t) { BindTestTexture(t.front, 1, texture); });
    }
};

TEST(UnlitTexturedTriangle, ColorKeyAndMask) {
    {
        KeyedScene s;
        s.quad.Draw(&DrawUnlitTexturedTriangle1);
        EXPECT_EQ(s.target.Pixel(1, 2), 0x00555555u);
        EXPECT_EQ(s.target.Pixel(6, 2), s.texture.At(6, 2));
    }
    {
        // With the colour-op bit the texels become the mask: the colour-op colour, whole.
        KeyedScene s;
        s.quad.ForBoth([](TestTriangle &t) {
            t.front.flags |= MaterialFlagColorOp;
            t.front.colorOpColor = 0x7F123456u;
        });
        s.quad.Draw(&DrawUnlitTexturedTriangle1);
        EXPECT_EQ(s.target.Pixel(1, 2), 0x00555555u);
        EXPECT_EQ(s.target.Pixel(6, 2), 0x7F123456u);
        // The depth-buffered entry has no mask: the same material draws its texels, keyed.
        KeyedScene z;
        z.quad.ForBoth([](TestTriangle &t) {
            t.front.flags |= MaterialFlagColorOp;
            t.front.colorOpColor = 0x7F123456u;
        });
        z.quad.Draw(&DrawUnlitTexturedTriangle1Z);
        EXPECT_EQ(z.target.Pixel(1, 2), 0x00555555u);
        EXPECT_EQ(z.target.Pixel(6, 2), z.texture.At(6, 2));
    }
    {
        // Slot 0 has no key: the key value is an ordinary texel, written whole by None.
        KeyedScene s;
        s.quad.ForBoth([&](TestTriangle &t) { BindTestTexture(t.front, 0, s.texture); });
        s.quad.Draw(&DrawUnlitTexturedTriangle0);
        EXPECT_EQ(s.target.Pixel(1, 2), TexelColorKey);
    }
}

TEST(UnlitTexturedTriangle, NoneWritesTheTexelWholeAndBlendsWorkOnChannels) {
    struct Case {
        AlphaMode mode;
        uint16_t level;
        uint32_t expected;
    } cases[] = {
        {AlphaModeNone, 255, 0x80FF0000u}, {AlphaModeAdd, 255, 0x00FF1020u},
        {AlphaModeSub, 255, 0x00EF0000u},  {AlphaModeBlend, 255, 0x80FF0000u},  // level 255 draws as None
        {AlphaModeBlend, 128, 0u},  // per channel s + floor((d - s) x 127 / 256), below
    };
    for (const Case &c : cases) {
        RasterTarget target(4, 4, 0, 0x00101020u);
        TestTexture texture(4, 4, [](int32_t, int32_t) { return 0x80FF0000u; });
        TestQuad quad(0, 0, 4, 4);
        quad.ForBoth([&](TestTriangle &t) {
            BindTestTexture(t.front, 0, texture);
            t.Blend(c.mode, c.level);
        });
        quad.Draw(&DrawUnlitTexturedTriangle0);
        const int32_t k = 255 - c.level;
        uint32_t expected = c.expected;
        if (c.mode == AlphaModeBlend && c.level != 255) {
            const auto mix = [k](int32_t s, int32_t d) { return static_cast<uint32_t>(s + (((d - s) * k) >> 8)); };
            expected = (mix(255, 0x10) << 16) | (mix(0, 0x10) << 8) | mix(0, 0x20);
        }
        EXPECT_EQ(target.Pixel(2, 2), expected) << c.mode << " level " << c.level;
    }
}

TEST(UnlitTexturedTriangle, NothingDrawnForOneRowCounterClockwiseOrAlphaZero) {
    TestTexture texture(4, 4, Distinct);
    const auto drawsNothing = [&](TestTriangle t) {
        RasterTarget target(8, 8, 0, 0x00111111u);
        BindTestTexture(t.front, 0, texture);
        MapTexture(t, {});
        DrawUnlitTexturedTriangle0(&t.polygon, t.vertices);
        for (uint32_t p : target.colorStorage)
            if (p != 0x00111111u) return false;
        return true;
    };
    TestTriangle oneRow;
    oneRow.DrawingOrder(0, 1, 3, 1, 6, 1);
    EXPECT_TRUE(drawsNothing(oneRow));
    TestTriangle counterClockwise;
    counterClockwise.DrawingOrder(0, 0, 0, 4, 4, 0);
    EXPECT_TRUE(drawsNothing(counterClockwise));
    TestTriangle transparent;
    transparent.DrawingOrder(0, 0, 4, 0, 0, 4).Blend(AlphaModeBlend, 0);
    EXPECT_TRUE(drawsNothing(transparent));
    TestTriangle emptySlot;
    emptySlot.DrawingOrder(0, 0, 4, 0, 0, 4);
    MapTexture(emptySlot, {});
    RasterTarget target(8, 8, 0, 0x00111111u);
    DrawUnlitTexturedTriangle0(&emptySlot.polygon, emptySlot.vertices);  // no texture bound: nothing
    EXPECT_EQ(target.Pixel(1, 1), 0x00111111u);
}

TEST(UnlitTexturedTriangle, BackSideUsesTheBackMaterialInStoredOrder) {
    RasterTarget target(8, 8);
    TestTexture front(8, 8, [](int32_t, int32_t) { return 0x000000AAu; });
    TestTexture back(8, 8, [](int32_t, int32_t) { return 0x000000BBu; });
    TestTriangle t;
    // Stored order 0, 1, 2 is clockwise: drawn only as a back side.
    t.SetVertex(0, 0, 0).SetVertex(1, 8, 0).SetVertex(2, 0, 8);
    MapTexture(t, {});
    BindTestTexture(t.front, 0, front);
    BindTestTexture(t.back, 0, back);
    DrawUnlitTexturedTriangle0(&t.polygon, t.vertices);
    EXPECT_EQ(target.Pixel(1, 1), 0u);
    t.polygon.flags |= PolygonFlagBackSide;
    DrawUnlitTexturedTriangle0(&t.polygon, t.vertices);
    EXPECT_EQ(target.Pixel(1, 1), 0x000000BBu);
}

// Every pixel a triangle wrote, as the set of values found.
std::set<uint32_t> WrittenValues(RasterTarget &target, uint32_t background) {
    std::set<uint32_t> values;
    for (uint32_t p : target.colorStorage)
        if (p != background) values.insert(p);
    return values;
}

TEST(UnlitTexturedTriangle, SliverTrianglesReadOnlyInsideTheTexture) {
    // Extreme gradients from a sliver put sample points far outside the texture's coordinates; the
    // clamping fillers read the nearest edge texel instead (the sanitizer checks the reads).
    TestTexture texture(5, 3, Distinct);
    std::set<uint32_t> texels(texture.texels.begin(), texture.texels.end());
    struct Sliver {
        float x0, y0, x1, y1, x2, y2;
        float u[3], v[3];
    } slivers[] = {
        {0, 0, 60, 0.05f, 30, 1.02f, {0, 4, 2}, {0, 2, 0}},
        {0.9f, 0, 1.1f, 40, 0.95f, 20, {4, 0, 1}, {0, 2, 1}},
        {0, 0, 40, 2, 0, 0.3f, {-300, 900, 4}, {-50, 70, 1}},
        {0, 0, 30, 0, 0, 20, {1e9f, -1e9f, 2}, {3e8f, 0, -7e8f}},
    };
    for (const Sliver &s : slivers) {
        for (bool depth : {false, true}) {
            RasterTarget target(64, 48, 0, 0x00FEFEFEu);
            TestTriangle t;
            t.DrawingOrder(s.x0, s.y0, s.x1, s.y1, s.x2, s.y2);
            BindTestTexture(t.front, 0, texture);
            for (int i = 0; i < 3; ++i) {
                t.polygon.corners[2 - i].u0 = s.u[i] * 0.5f;  // drawing corner i is stored vertex 2 - i
                t.polygon.corners[2 - i].v0 = s.v[i] * 0.5f;
            }
            (depth ? DrawUnlitTexturedTriangle0Z : DrawUnlitTexturedTriangle0)(&t.polygon, t.vertices);
            for (uint32_t value : WrittenValues(target, 0x00FEFEFEu))
                EXPECT_TRUE(texels.count(value) == 1) << std::hex << value;
        }
    }
}

TEST(UnlitTexturedTriangle, BoundSlotReadsTheTexturesCurrentPixels) {
    // A source-bound slot takes the texels from its Texture at draw time, from the first texel.
    std::vector<uint32_t> storage(1 + 8 * 8);
    for (size_t i = 0; i < storage.size(); ++i) storage[i] = static_cast<uint32_t>(0x100 + i);
    Texture texture{};
    texture.pixels = storage.data();
    texture.firstTexelOffset = 6;  // rounded down to one texel
    texture.pitch = 32;
    texture.width = texture.imageWidth = 8;
    texture.height = texture.imageHeight = 8;
    RasterTarget target(8, 8);
    TestQuad quad(0, 0, 8, 8);
    quad.ForBoth([&](TestTriangle &t) {
        TextureSlot &slot = t.front.slots[0];
        slot.mode = TextureSlotSourceBound | TextureSlotPowerOfTwo;
        slot.pixels = nullptr;  // stale: never read for a bound slot
        slot.width = slot.height = 8;
        slot.row = 3;
        slot.texture = &texture;
    });
    quad.Draw(&DrawUnlitTexturedTriangle0);
    EXPECT_EQ(target.Pixel(3, 2), 0x100u + 1 + 2 * 8 + 3);
    EXPECT_EQ(target.Pixel(7, 7), 0x100u + 1 + 63);
}

TEST(UnlitTexturedTriangle, BoundTextureSmallerThanTheSlotIsReadInBounds) {
    // The slot was bound to 8 x 8 texels; the Texture now holds 4 x 3 with a pitch of 4 texels.
    std::vector<uint32_t> storage(4 * 3);
    for (size_t i = 0; i < storage.size(); ++i) storage[i] = static_cast<uint32_t>(0x200 + i);
    Texture texture{};
    texture.pixels = storage.data();
    texture.pitch = 16;
    texture.width = 4;
    texture.height = 3;
    for (uint32_t wrapBit : {0u, static_cast<uint32_t>(TextureSlotPowerOfTwo)}) {
        RasterTarget target(8, 8);
        TestQuad quad(0, 0, 8, 8);
        quad.ForBoth([&](TestTriangle &t) {
            TextureSlot &slot = t.front.slots[0];
            slot.mode = TextureSlotSourceBound | wrapBit;
            slot.width = slot.height = 8;
            slot.row = wrapBit != 0 ? 3 : 8;
            slot.texture = &texture;
        });
        quad.Draw(&DrawUnlitTexturedTriangle0);
        // Inside the texture as it is now, the texels are unchanged; beyond it the edge texel is read.
        EXPECT_EQ(target.Pixel(2, 1), 0x200u + 4 + 2);
        EXPECT_EQ(target.Pixel(7, 7), 0x200u + 2 * 4 + 3);
        EXPECT_EQ(target.Pixel(6, 0), 0x200u + 3);
    }
}

}  // namespace
