// 2D triangles and viewport layers: unclipped and scissor-clipped triangles, the texture slot of the
// drawn side, layers filling the scissor (unblended background, blended foreground), layer colours
// and texture mapping, and the render state each call leaves behind.
#include <gtest/gtest.h>

#include <cmath>

#include "draw_canvas.h"
#include "raster/render_state.h"
#include "raster/triangle_entries.h"

namespace {

constexpr uint32_t Face = 0x3060C0;

struct Triangle2D {
    MeshVertex vertices[3] = {};
    MeshPolygon polygon{};
    Material material = MakeMaterial(AlphaModeNone);

    Triangle2D(float ax, float ay, float bx, float by, float cx, float cy) {
        const float xs[3] = {ax, bx, cx}, ys[3] = {ay, by, cy};
        for (int k = 0; k < 3; ++k) {
            vertices[k].screenX = xs[k];
            vertices[k].screenY = ys[k];
            vertices[k].inverseZ = 0.5f;
            polygon.vertexIndex[k] = static_cast<uint32_t>(k);
        }
        polygon.flags = MeshRenderSolid | MeshShadeUnlit;
        polygon.frontMaterial = polygon.backMaterial = &material;
        polygon.colors[0] = Face;
    }
    // Whether the sample point lies within tolerance of one of the triangle's edge lines.
    bool NearAnEdge(float x, float y, float tolerance) const {
        for (int k = 0; k < 3; ++k) {
            const MeshVertex &a = vertices[k];
            const MeshVertex &b = vertices[(k + 1) % 3];
            const double dx = b.screenX - a.screenX, dy = b.screenY - a.screenY;
            const double cross = (x - a.screenX) * dy - (y - a.screenY) * dx;
            if (std::fabs(cross) / std::sqrt(dx * dx + dy * dy) < tolerance) return true;
        }
        return false;
    }
    // The outcodes a caller supplies against the viewport's scissor.
    void MarkAgainst(const Viewport &viewport) {
        for (MeshVertex &v : vertices) {
            v.word = 0;
            if (v.screenX < viewport.scissorX0) v.word |= ClipOutcodeLeft;
            if (v.screenX > viewport.scissorX1) v.word |= ClipOutcodeRight;
            if (v.screenY < viewport.scissorY0) v.word |= ClipOutcodeAbove;
            if (v.screenY > viewport.scissorY1) v.word |= ClipOutcodeBelow;
        }
    }
};

TEST(DrawTriangle2D, UnclippedTriangleIsTheFlatEntrysTriangle) {
    // Stored order runs counter-clockwise on the screen, so the front side is drawn clockwise.
    Triangle2D t(4.0f, 4.0f, 6.0f, 30.0f, 40.0f, 10.0f);
    DrawCanvas drawn(48, 36, 0), direct(48, 36, 0);
    DrawTriangle2D(&t.polygon, t.vertices, drawn.viewport);
    SetRenderInfos(direct.viewport, nullptr);
    DrawFlatTriangle(&t.polygon, t.vertices);
    EXPECT_GT(drawn.Count(Face), 100);
    EXPECT_EQ(drawn.pixels, direct.pixels);
}

TEST(DrawTriangle2D, ClippedAtTheScissorAsAFan) {
    struct Case {
        float x0, x1, y0, y1;
    };
    for (const Case c : {Case{16, 48, 0, 36}, Case{0, 30, 0, 36}, Case{0, 48, 8, 36}, Case{0, 48, 0, 20}}) {
        Triangle2D t(4.0f, 4.0f, 6.0f, 30.0f, 40.0f, 10.0f);
        DrawCanvas clipped(48, 36, 0), whole(48, 36, 0);
        DrawTriangle2D(&t.polygon, t.vertices, whole.viewport);
        SetViewportScissor(clipped.viewport, c.x0, c.x1, c.y0, c.y1);
        t.MarkAgainst(*clipped.viewport);
        DrawTriangle2D(&t.polygon, t.vertices, clipped.viewport);
        int inside = 0;
        for (int y = 0; y < 36; ++y) {
            for (int x = 0; x < 48; ++x) {
                const bool inScissor = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                if (!inScissor) {
                    EXPECT_EQ(clipped.At(x, y), 0u) << x << "," << y;
                    continue;
                }
                // Inside the scissor the clipped triangle is the whole one, up to samples that lie on
                // an edge (the fan's corners on the clip lines round to 1/16 pixel on their own).
                if (!t.NearAnEdge(static_cast<float>(x), static_cast<float>(y), 0.1f)) {
                    EXPECT_EQ(clipped.At(x, y), whole.At(x, y)) << x << "," << y;
                }
                inside += clipped.At(x, y) == Face ? 1 : 0;
            }
        }
        EXPECT_GT(inside, 50);
        // A clipped triangle, like every 2D call, leaves the clip rectangle at the scissor: the
        // clipper marks the vertices it creates against it.
        float xmin, xmax, ymin, ymax;
        GetClipperInfos(&xmin, &xmax, &ymin, &ymax);
        EXPECT_EQ(xmin, c.x0);
        EXPECT_EQ(xmax, c.x1);
        EXPECT_EQ(ymin, c.y0);
        EXPECT_EQ(ymax, c.y1);
    }
}

TEST(DrawTriangle2D, WhollyOutsideOneSideDrawsNothing) {
    Triangle2D t(1.0f, 1.0f, 2.0f, 30.0f, 8.0f, 10.0f);
    DrawCanvas canvas(48, 36, 0);
    SetViewportScissor(canvas.viewport, 16, 48, 0, 36);
    t.MarkAgainst(*canvas.viewport);
    DrawTriangle2D(&t.polygon, t.vertices, canvas.viewport);
    EXPECT_EQ(canvas.CountOther(0), 0);
}

TEST(Draw2D, EveryCallLeavesANullCameraAndThePreviousViewport) {
    DrawCanvas current(16, 16, 0), other(32, 24, 0);
    SetViewportScissor(other.viewport, 2, 20, 3, 15);
    const Vector3 eye = {0, 0, 0}, target = {0, 0, 1};
    Camera *camera = CreateCamera(&eye, &target, 0.0f, 60.0f, 10.0f);
    Triangle2D t(4.0f, 4.0f, 6.0f, 12.0f, 14.0f, 8.0f);
    Material layer = MakeMaterial(AlphaModeNone);
    layer.flags = MeshRenderSolid;
    SetViewportMaterial(other.viewport, &layer, 0);
    SetViewportMaterial(other.viewport, &layer, 1);
    for (int call = 0; call < 4; ++call) {
        SetRenderInfos(current.viewport, camera);
        switch (call) {
        case 0: DrawTriangle2D(&t.polygon, t.vertices, other.viewport); break;
        case 1: DrawTexturedTriangle2D(&t.polygon, t.vertices, other.viewport); break;
        case 2: DrawViewportPreFX(other.viewport); break;
        case 3: DrawViewportPostFX(other.viewport); break;
        }
        EXPECT_EQ(CurrentViewport, current.viewport) << call;
        EXPECT_EQ(CurrentCamera, nullptr) << call;
        EXPECT_EQ(CurrentClipper.xmin, 2.0f) << call;  // the scissor of the viewport drawn into
        EXPECT_EQ(CurrentClipper.ymax, 15.0f) << call;
    }
    DeleteCamera(camera);
}

// A texture of 4 x 4 distinct texels.
struct SmallTexture {
    uint32_t texels[16];
    Texture texture{};
    explicit SmallTexture(uint32_t base) {
        for (uint32_t i = 0; i < 16; ++i) texels[i] = base + i;
        texture.pixels = texels;
        texture.imageWidth = texture.width = 4;
        texture.imageHeight = texture.height = 4;
        texture.pitch = 16;
    }
};

TEST(DrawTexturedTriangle2D, ScalesByTheTextureOfTheDrawnSide) {
    SmallTexture frontTexels(0x100), backTexels(0x200);
    uint32_t wide[64];
    for (uint32_t i = 0; i < 64; ++i) wide[i] = 0x300 + i;
    Texture wideTexture{};
    wideTexture.pixels = wide;
    wideTexture.imageWidth = wideTexture.width = 8;
    wideTexture.imageHeight = wideTexture.height = 8;
    wideTexture.pitch = 32;

    // Clockwise in stored order: drawn from the back side, with the back material's 8 x 8 texture
    // in slot 1, while the front material binds a 4 x 4 texture in slot 0.
    Triangle2D t(2.0f, 2.0f, 30.0f, 2.0f, 2.0f, 30.0f);
    t.polygon.flags |= PolygonFlagBackSide;
    Material front = MakeMaterial(AlphaModeNone), back = MakeMaterial(AlphaModeNone);
    ASSERT_NE(SetMaterialTexture(&front, 0, &frontTexels.texture, 0), nullptr);
    ASSERT_NE(SetMaterialTexture(&back, 1, &wideTexture, 0), nullptr);
    front.flags = MeshRenderSolid | MeshTextureSlot0;
    back.flags = MeshRenderSolid | MeshTextureSlot1;
    t.polygon.frontMaterial = &front;
    t.polygon.backMaterial = &back;
    t.polygon.corners[0] = {0.0f, 0.0f, 0.0f, 0.0f};
    t.polygon.corners[1] = {1.0f, 0.0f, 0.0f, 0.0f};
    t.polygon.corners[2] = {0.0f, 1.0f, 0.0f, 0.0f};
    DrawCanvas canvas(32, 32, 0);
    DrawTexturedTriangle2D(&t.polygon, t.vertices, canvas.viewport);
    // Near the far ends of u and v the texels come from the 8 x 8 texture's last columns and rows;
    // scaled by the 4 x 4 texture they would stop at column and row 3.
    EXPECT_EQ(canvas.At(3, 3), 0x300u);
    EXPECT_EQ(canvas.At(28, 3) & ~7u, 0x300u);
    EXPECT_GE(canvas.At(28, 3) & 7u, 6u);
    EXPECT_EQ((canvas.At(3, 28) - 0x300u) & 7u, 0u);
    EXPECT_GE((canvas.At(3, 28) - 0x300u) >> 3, 6u);

    // Clipped at the scissor the fan carries the scaled coordinates along.
    DrawCanvas clipped(32, 32, 0);
    SetViewportScissor(clipped.viewport, 10, 32, 0, 32);
    t.MarkAgainst(*clipped.viewport);
    DrawTexturedTriangle2D(&t.polygon, t.vertices, clipped.viewport);
    EXPECT_EQ(clipped.At(5, 5), 0u);
    for (int y = 1; y < 31; ++y) {
        for (int x = 11; x < 31; ++x) {
            EXPECT_EQ(clipped.At(x, y), canvas.At(x, y)) << x << "," << y;
        }
    }

    // A drawn side whose material selects no texture slot 0 or 1 draws nothing.
    back.flags = MeshRenderSolid | MeshTextureSlot2;
    DrawCanvas none(32, 32, 0);
    DrawTexturedTriangle2D(&t.polygon, t.vertices, none.viewport);
    EXPECT_EQ(none.CountOther(0), 0);
}

class Layers : public ::testing::Test {
protected:
    void SetUp() override { SetViewportScissor(canvas.viewport, 5, 27, 3, 17); }
    bool InScissor(int x, int y) const { return x >= 5 && x < 27 && y >= 3 && y < 17; }
    DrawCanvas canvas{32, 20, 0, 0x404040};
};

TEST_F(Layers, BackgroundFillsTheScissorUnblendedForegroundBlends) {
    Material layer = MakeMaterial(AlphaModeAdd);
    layer.flags = MeshRenderSolid | MeshShadeGouraud;  // the shade mode does not matter
    SetMaterialColor(&layer, MaterialColorAmbient, 10, 10, 10);
    SetMaterialColor(&layer, MaterialColorDiffuse, 100, 100, 100);
    SetMaterialColor(&layer, MaterialColorEmissive, 200, 0, 0);
    SetViewportMaterial(canvas.viewport, &layer, 0);
    DrawViewportPreFX(canvas.viewport);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 32; ++x) {
            EXPECT_EQ(canvas.At(x, y), InScissor(x, y) ? 0xFF6E6Eu : 0x404040u) << x << "," << y;
        }
    }
    EXPECT_EQ(layer.alphaMode, AlphaModeAdd);  // the material itself is not changed

    // The same material as foreground is added to what is there.
    canvas.At(10, 10) = 0x000011;
    SetViewportMaterial(canvas.viewport, &layer, 1);
    DrawViewportPostFX(canvas.viewport);
    EXPECT_EQ(canvas.At(10, 10), 0xFF6E7Fu);
    EXPECT_EQ(canvas.At(12, 12), 0xFFDCDCu);
    EXPECT_EQ(canvas.At(2, 2), 0x404040u);
}

TEST_F(Layers, MissingLayerOrKindWithoutMeaningDrawsNothing) {
    DrawViewportPostFX(canvas.viewport);
    DrawViewportPreFX(canvas.viewport);
    Material wire = MakeMaterial(AlphaModeNone);
    wire.flags = MeshRenderWire | 0xE00;
    SetViewportMaterial(canvas.viewport, &wire, 0);
    DrawViewportPreFX(canvas.viewport);
    EXPECT_EQ(canvas.CountOther(0x404040), 0);
}

TEST_F(Layers, TexturedLayerSpansTheScissor) {
    SmallTexture texels(0x500);
    Material layer = MakeMaterial(AlphaModeNone);
    ASSERT_NE(SetMaterialTexture(&layer, 0, &texels.texture, 0), nullptr);
    layer.flags = MeshRenderSolid | MeshTextureSlot0;
    SetViewportScissor(canvas.viewport, 4, 20, 2, 18);  // 16 x 16 pixels, four per texel
    SetViewportMaterial(canvas.viewport, &layer, 0);
    DrawViewportPreFX(canvas.viewport);
    EXPECT_EQ(canvas.At(5, 3), 0x500u);                // top-left texel at the top-left corner
    EXPECT_EQ(canvas.At(18, 16), 0x500u + 15u);        // bottom-right texel at the bottom-right
    EXPECT_EQ(canvas.At(4 + 6, 2 + 10), 0x500u + 9u);  // column 1, row 2
    EXPECT_EQ(canvas.At(3, 3), 0x404040u);
    EXPECT_EQ(canvas.At(20, 10), 0x404040u);
}

}  // namespace
