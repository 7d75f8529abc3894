// The lit textured families: flat face colour (with flat specular), Gouraud corner colours, and
// Gouraud colours with separate specular colours, each modulating the texel, then blended.
#include <gtest/gtest.h>

#include "raster/triangle_entries.h"
#include "textured_fixture.h"

namespace {

using Entry = void (*)(const MeshPolygon *, const MeshVertex *);

// The tables below fill this by position, so a new or moved field means changing each row. One
// color word and one specular word serve all corners, so a Gouraud entry interpolates between
// equal values and the expected word can be worked out by hand.
struct LitCase {
    const char *what;
    uint32_t texel;
    uint32_t color;     // every corner colour word (and the flat colour)
    uint32_t specular;  // every corner specular word (and the flat specular)
    AlphaMode mode;
    uint16_t level;
    uint32_t dest;
    uint32_t expected;
};

// One 8 x 8 quad of a uniform texture, lit uniformly; the pixel in its middle.
uint32_t DrawLit(Entry entry, const LitCase &c, uint32_t materialFlags = 0) {
    RasterTarget target(8, 8, 0, c.dest);
    // The texture is uniform, so the result doesn't depend on which texel the middle pixel
    // samples.
    TestTexture texture(8, 8, [&c](int32_t, int32_t) { return c.texel; });
    TestQuad quad(0, 0, 8, 8);
    // Both triangles of the quad get the same state, so it doesn't matter which of them covers the
    // pixel read back.
    quad.ForBoth([&](TestTriangle &t) {
        // Binding the texture to both slots lets this one helper serve the slot 0 and the slot 1
        // entries.
        BindTestTexture(t.front, 0, texture);
        BindTestTexture(t.front, 1, texture);
        t.front.flags = materialFlags;
        t.Color(c.color).Blend(c.mode, c.level);
        for (uint32_t &s : t.polygon.speculars) s = c.specular;
    });
    quad.Draw(entry);
    // Pixel (4, 5) lies off both diagonals of the 8 x 8 square, so it is inside one triangle, away
    // from the shared edge.
    return target.Pixel(4, 5);
}

TEST(FlatTexturedTriangle, FaceColorModulatesTheTexel) {
    // Each channel is texel * colour >> 8, so 255 * 255 gives 254 (0xFE), not 255. In "per
    // channel" 0x80 * 0xFF gives 0x7F, 0x40 * 0x80 gives 0x20 and 0x20 * 0x40 gives 0x08. Sub
    // takes the destination from the lit texel: 0xC8 * 0x80 gives 0x64, less 0x10 is 0x54.
    const LitCase cases[] = {
        {"white under white", 0x00FFFFFFu, 0x00FFFFFFu, 0, AlphaModeNone, 255, 0, 0x00FEFEFEu},
        {"top byte ignored", 0x80FFFFFFu, 0x00FFFFFFu, 0, AlphaModeNone, 255, 0, 0x00FEFEFEu},
        {"key is black in slot 0", TexelColorKey, 0x00FFFFFFu, 0, AlphaModeNone, 255, 0x00123456u, 0},
        {"per channel", 0x00804020u, 0x00FF8040u, 0, AlphaModeNone, 255, 0, 0x007F2008u},
        {"add", 0x00C8C8C8u, 0x00808080u, 0, AlphaModeAdd, 255, 0x00646464u, 0x00C8C8C8u},
        {"sub", 0x00C8C8C8u, 0x00808080u, 0, AlphaModeSub, 255, 0x00101010u, 0x00545454u},
        // The specular word is not read without the material's specular flag.
        {"specular word ignored", 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, AlphaModeNone, 255, 0, 0x00FEFEFEu},
    };
    for (const LitCase &c : cases) EXPECT_EQ(DrawLit(&DrawFlatTexturedTriangle0, c), c.expected) << c.what;
}

TEST(FlatTexturedTriangle, FlatSpecularIsAddedAndSaturated) {
    // The specular is added after the modulation: 0xFE + 1 reaches 0xFF. In the add row the lit
    // texel 0x64 plus 0x0A is 0x6E; adding the destination's 0xF0 saturates red and green at 0xFF,
    // while blue meets 0 and stays 0x6E.
    const LitCase cases[] = {
        {"white plus one", 0x00FFFFFFu, 0x00FFFFFFu, 0x00010101u, AlphaModeNone, 255, 0, 0x00FFFFFFu},
        {"full specular", 0x00102030u, 0x00404040u, 0x00FFFFFFu, AlphaModeNone, 255, 0, 0x00FFFFFFu},
        {"key is black plus specular", TexelColorKey, 0x00FFFFFFu, 0x00030405u, AlphaModeNone, 255, 0, 0x00030405u},
        {"add saturates once", 0x00C8C8C8u, 0x00808080u, 0x000A0A0Au, AlphaModeAdd, 255, 0x00F0F000u, 0x00FFFF6Eu},
    };
    for (const LitCase &c : cases)
        EXPECT_EQ(DrawLit(&DrawFlatTexturedTriangle0, c, MaterialFlagSpecular), c.expected) << c.what;
}

TEST(FlatTexturedTriangle, SlotOneIsKeyedEvenWithColorOp) {
    // The destination is neither black nor the lit colour, so finding it unchanged shows that the
    // pixel was skipped. Slot 0 would have written black for the same key.
    const LitCase c{"key", TexelColorKey, 0x00FFFFFFu, 0, AlphaModeNone, 255, 0x00123456u, 0x00123456u};
    EXPECT_EQ(DrawLit(&DrawFlatTexturedTriangle1, c, MaterialFlagColorOp), 0x00123456u);
    EXPECT_EQ(DrawLit(&DrawFlatTexturedTriangle1Z, c, MaterialFlagColorOp | MaterialFlagSpecular), 0x00123456u);
}

TEST(GouraudTexturedTriangle, CornerColorsModulateTheTexel) {
    // The "colour 0" row starts from a grey destination, so its 0 shows that black was really
    // written. In the sub row the lit texel 0x64 equals the destination, which leaves 0.
    const LitCase cases[] = {
        {"255 under 255", 0x00FFFFFFu, 0x00FFFFFFu, 0, AlphaModeNone, 255, 0, 0x00FEFEFEu},
        {"colour 0", 0x00FFFFFFu, 0x00000000u, 0, AlphaModeNone, 255, 0x00777777u, 0},
        {"top byte 0 under None", 0x80FFFFFFu, 0x00FFFFFFu, 0, AlphaModeNone, 255, 0, 0x00FEFEFEu},
        // Without the separate-specular bit the specular words are never read.
        {"speculars ignored", 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, AlphaModeNone, 255, 0, 0x00FEFEFEu},
        {"add", 0x00C8C8C8u, 0x00808080u, 0, AlphaModeAdd, 255, 0x00646464u, 0x00C8C8C8u},
        {"sub", 0x00C8C8C8u, 0x00808080u, 0, AlphaModeSub, 255, 0x00646464u, 0},
    };
    for (const LitCase &c : cases) EXPECT_EQ(DrawLit(&DrawGouraudTexturedTriangle0, c), c.expected) << c.what;
}

TEST(GouraudSpecularTexturedTriangle, SpecularAddsAtTheChannelsPlace) {
    // These entries add the specular words without a material flag being set. In the add row 0x64
    // + 0x0A + 0x64 is 0xD2, and in the sub row 0x6E - 0x64 is 0x0A, so the specular joins the
    // source before the blend.
    const LitCase cases[] = {
        {"black texel shows the specular", 0, 0x00FFFFFFu, 0x001E3C5Au, AlphaModeNone, 255, 0, 0x001E3C5Au},
        {"specular 255 gives 255", 0x00FFFFFFu, 0x00FFFFFFu, 0x00FF0000u, AlphaModeNone, 255, 0, 0x00FFFEFEu},
        {"add", 0x00C8C8C8u, 0x00808080u, 0x000A0A0Au, AlphaModeAdd, 255, 0x00646464u, 0x00D2D2D2u},
        {"sub", 0x00C8C8C8u, 0x00808080u, 0x000A0A0Au, AlphaModeSub, 255, 0x00646464u, 0x000A0A0Au},
        // Factor 1 over white: the specular's fraction bits take part in red and green only.
        {"blend", 0, 0x00808080u, 0x00010101u, AlphaModeBlend, 254, 0x00FFFFFFu, 0x00020201u},
        {"key is black in slot 0", TexelColorKey, 0x00FFFFFFu, 0x00050505u, AlphaModeNone, 255, 0, 0x00050505u},
    };
    for (const LitCase &c : cases) EXPECT_EQ(DrawLit(&DrawGouraudSpecularTexturedTriangle0, c), c.expected) << c.what;
}

// A colour ramp over a texture with one keyed column: the keyed pixels keep pixel and depth, and the
// pixels after them get the same colour as where the column is not keyed.
TEST(GouraudTexturedTriangle, KeyedTexelsSkipButColorsKeepStepping) {
    for (Entry entry : {&DrawGouraudTexturedTriangle1Z, &DrawGouraudSpecularTexturedTriangle1Z}) {
        // Each run's target is gone before the comparison, so its contents are copied here. The
        // copies take the whole storage with no bound check, so these sizes must follow the
        // target's.
        uint32_t pixels[2][16 * 4];
        uint32_t depths[2][16 * 4];
        for (int keyed = 0; keyed < 2; ++keyed) {
            RasterTarget target(16, 4, 0, 0x00313131u);
            // A larger depth is nearer, so 5 lies far behind the triangle's 0x20000000 and the
            // depth test passes everywhere. Only the key can hold a pixel back.
            std::fill(target.depthStorage.begin(), target.depthStorage.end(), 5u);
            TestTexture texture(16, 4,
                                [keyed](int32_t x, int32_t) { return keyed && x == 6 ? TexelColorKey : 0x00E0C0A0u; });
            TestQuad quad(0, 0, 16, 4);
            quad.ForBoth([&](TestTriangle &t) {
                BindTestTexture(t.front, 1, texture);
                for (int i = 0; i < 3; ++i) {
                    // The ramp runs from 0 at x = 0 to 240 at x = 16, 15 per pixel, so it fits a
                    // byte and a missed step shows. The specular ramp, at most 60, stays in the
                    // blue byte.
                    const uint32_t ramp = static_cast<uint32_t>(t.vertices[i].screenX * 15.0f);
                    t.polygon.colors[i] = (ramp << 16) | (ramp << 8) | 0x80u;
                    t.polygon.speculars[i] = ramp / 4;
                }
            });
            quad.Draw(entry);
            std::copy(target.colorStorage.begin(), target.colorStorage.end(), pixels[keyed]);
            std::copy(target.depthStorage.begin(), target.depthStorage.end(), depths[keyed]);
        }
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 16; ++x) {
                const int32_t i = y * 16 + x;
                if (x == 6) {
                    EXPECT_EQ(pixels[1][i], 0x00313131u);
                    EXPECT_EQ(depths[1][i], 5u);
                    // Without this check the keyed run could pass merely because nothing was drawn
                    // at x = 6. Blue is at least about 0xA0 * 0x80 >> 8 = 0x50 there, so it can't
                    // match the background's 0x31.
                    EXPECT_NE(pixels[0][i], 0x00313131u);
                    EXPECT_EQ(depths[0][i], 0x20000000u);
                } else {
                    // Columns 7 to 15 matter most: if a skipped pixel didn't advance the colours,
                    // they would lag one step behind the unkeyed run.
                    EXPECT_EQ(pixels[1][i], pixels[0][i]) << x << "," << y;
                    EXPECT_EQ(depths[1][i], depths[0][i]);
                }
            }
        }
    }
}

TEST(GouraudTexturedTriangle, BlendedDepthMembersTestButNeverWriteDepth) {
    for (Entry entry : {&DrawGouraudTexturedTriangle0Z, &DrawGouraudSpecularTexturedTriangle0Z,
                        &DrawFlatTexturedTriangle0Z, &DrawUnlitTexturedTriangle0Z}) {
        for (AlphaMode mode : {AlphaModeAdd, AlphaModeBlend, AlphaModeSub, AlphaModeNone}) {
            // The target is made anew for each mode, because AlphaModeNone changes the depths.
            RasterTarget target(8, 8, 0, 0x00202020u);
            // Left half nearer than the triangle (1/z 0.5 gives 0x20000000), right half farther.
            for (int32_t y = 0; y < 8; ++y)
                for (int32_t x = 0; x < 8; ++x) target.Depth(x, y) = x < 4 ? 0x20000000u : 0x10000000u;
            TestTexture texture(8, 8, [](int32_t, int32_t) { return 0x00808080u; });
            TestQuad quad(0, 0, 8, 8);
            quad.ForBoth([&](TestTriangle &t) {
                BindTestTexture(t.front, 0, texture);
                t.Color(0x00FFFFFFu).Blend(mode, 128);
            });
            quad.Draw(entry);
            EXPECT_EQ(target.Pixel(2, 3), 0x00202020u) << mode;  // equal depth is not drawn
            EXPECT_NE(target.Pixel(6, 3), 0x00202020u) << mode;
            // The same entry does write depth when the mode is AlphaModeNone; with the three
            // blending modes the drawn pixel keeps the old 0x10000000.
            EXPECT_EQ(target.Depth(6, 3), mode == AlphaModeNone ? 0x20000000u : 0x10000000u) << mode;
        }
    }
}

}  // namespace
