// 2D triangles never write outside the scissor, with the outcodes a caller supplies against it: a
// triangle wholly beyond one side draws nothing, triangles with corners near the ends of the float
// range stay inside, and a seeded sweep of random triangles over a table of scissors (ordinary,
// fractional, one thin row, empty and inverted) writes only pixels whose sample point lies inside the
// scissor and nothing into the guard bands around the target.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "common/guarded_target.h"
#include "kiro/engine.h"

namespace {

constexpr uint32_t kScissorFace = 0x3060C0;

// The rasterizer's corners are in 28.4 fixed point and it fills the pixels whose sample point
// (the integer coordinate) lies at or after the left or top edge and before the right or bottom one.
int32_t Fixed(float v) { return static_cast<int32_t>(std::nearbyint(static_cast<double>(v) * 16.0)); }

bool InsideScissor(const Viewport &vp, int32_t x, int32_t y) {
    return Fixed(vp.scissorX0) <= 16 * x && 16 * x < Fixed(vp.scissorX1) && Fixed(vp.scissorY0) <= 16 * y &&
           16 * y < Fixed(vp.scissorY1);
}

struct ScissorTriangle {
    MeshVertex vertices[3] = {};
    MeshPolygon polygon{};

    ScissorTriangle(const float (&xy)[6], Material *material) {
        for (int k = 0; k < 3; ++k) {
            vertices[k].screenX = xy[2 * k];
            vertices[k].screenY = xy[2 * k + 1];
            vertices[k].inverseZ = 0.5f;
            polygon.vertexIndex[k] = static_cast<uint32_t>(k);
            polygon.corners[k] = {float(k == 1), float(k == 2), 0.0f, 0.0f};
        }
        polygon.flags = MeshRenderSolid | MeshShadeUnlit;
        polygon.frontMaterial = polygon.backMaterial = material;
        polygon.colors[0] = kScissorFace;
    }
    // Either winding may be the drawn one: the back side is drawn from the back material.
    void MarkAgainst(const Viewport &vp) {
        for (MeshVertex &v : vertices) {
            v.word = 0;
            if (v.screenX < vp.scissorX0) v.word |= ClipOutcodeLeft;
            if (v.screenX > vp.scissorX1) v.word |= ClipOutcodeRight;
            if (v.screenY < vp.scissorY0) v.word |= ClipOutcodeAbove;
            if (v.screenY > vp.scissorY1) v.word |= ClipOutcodeBelow;
        }
    }
};

// A 4 x 4 texture bound to slot 0 of a material, texels never 0.
struct TexturedMaterial {
    uint32_t texels[16];
    Texture texture{};
    Material material{};
    TexturedMaterial() {
        for (uint32_t i = 0; i < 16; ++i) texels[i] = 0x10101u * (i + 1);
        texture.pixels = texels;
        texture.imageWidth = texture.width = 4;
        texture.imageHeight = texture.height = 4;
        texture.pitch = 16;
        SetMaterialTexture(&material, 0, &texture, 0);
        material.flags = MeshRenderSolid | MeshTextureSlot0;
    }
};

enum class Call { Flat, Textured };

void Draw(Call call, ScissorTriangle &t, Viewport *vp) {
    if (call == Call::Flat) {
        DrawTriangle2D(&t.polygon, t.vertices, vp);
    } else {
        DrawTexturedTriangle2D(&t.polygon, t.vertices, vp);
    }
}

// Written pixels (anything but 0) outside the scissor, and spoilt guard words.
struct Damage {
    int outside = 0;
    int inside = 0;
    int guards = 0;
};

Damage Inspect(GuardedTarget &target, const Viewport &vp) {
    Damage d;
    for (int32_t y = 0; y < target.height; ++y) {
        for (int32_t x = 0; x < target.width; ++x) {
            if (target.At(x, y) == 0) continue;
            (InsideScissor(vp, x, y) ? d.inside : d.outside) += 1;
        }
    }
    d.guards = target.SpoiltGuards();
    return d;
}

TEST(Draw2DScissor, TriangleWhollyAboveTheScissorDrawsNothing) {
    // Its corners lie left of, inside and right of the scissor's columns, all above its first row.
    const float xy[6] = {17.47f, 2.0f, 2.16f, 4.9f, 41.67f, 5.07f};
    TexturedMaterial textured;
    for (const Call call : {Call::Flat, Call::Textured}) {
        GuardedTarget target(48, 40);
        Viewport *vp = CreateViewport(&target.texture, 48, 40, 0, 0);
        SetViewportScissor(vp, 8, 40, 6, 30);
        ScissorTriangle t(xy, &textured.material);
        t.MarkAgainst(*vp);
        Draw(call, t, vp);
        // Seen from the other side as well.
        std::swap(t.polygon.vertexIndex[1], t.polygon.vertexIndex[2]);
        Draw(call, t, vp);
        const Damage d = Inspect(target, *vp);
        EXPECT_EQ(d.outside + d.inside, 0) << static_cast<int>(call);
        EXPECT_EQ(d.guards, 0) << static_cast<int>(call);
        DeleteViewport(vp);
    }
}

TEST(Draw2DScissor, CornersNearTheEndsOfTheFloatRangeStayInside) {
    struct Case {
        const char *name;
        int32_t width, height;
        float x0, x1, y0, y1;
        float xy[6];
    };
    const Case cases[] = {
        // Cut at the left side, the long edge's y is interpolated with an error of tens of pixels and
        // lands below the scissor, which no corner was beyond.
        {"imprecise cut",
         41,
         49,
         0,
         41,
         0,
         49,
         {31.2497368f, -19.4386063f, 1.43936594e+38f, -638490944.0f, -572.394531f, 41.6456604f}},
        // The difference of the two far corners' y overflows to infinity.
        {"overflowing cut",
         53,
         1,
         19,
         27,
         0,
         0,
         {2628.06934f, 1.37434268f, 11.8854485f, -2.65600324e+38f, 45.5614319f, 1.90014193e+38f}},
        {"opposite ends", 40, 30, 5, 35, 5, 25, {-3.4e38f, -3.4e38f, 3.4e38f, 10.0f, 20.0f, 3.4e38f}},
    };
    TexturedMaterial textured;
    for (const Case &c : cases) {
        for (const Call call : {Call::Flat, Call::Textured}) {
            GuardedTarget target(c.width, c.height);
            Viewport *vp = CreateViewport(&target.texture, c.width, c.height, 0, 0);
            SetViewportScissor(vp, c.x0, c.x1, c.y0, c.y1);
            ScissorTriangle t(c.xy, &textured.material);
            t.MarkAgainst(*vp);
            Draw(call, t, vp);
            std::swap(t.polygon.vertexIndex[1], t.polygon.vertexIndex[2]);
            Draw(call, t, vp);
            const Damage d = Inspect(target, *vp);
            EXPECT_EQ(d.outside, 0) << c.name << " call " << static_cast<int>(call);
            EXPECT_EQ(d.guards, 0) << c.name << " call " << static_cast<int>(call);
            DeleteViewport(vp);
        }
    }
}

// A corner that is not a number passes the comparisons its outcodes are worked out with and has no
// place on the screen: the triangle draws nothing, whichever the other corners are.
TEST(Draw2DScissor, ACornerThatIsNotANumberDrawsNothing) {
    const float nan = std::nanf("");
    const struct {
        const char *name;
        float xy[6];
    } cases[] = {
        {"x inside the others", {nan, 20.0f, 40.0f, 10.0f, 30.0f, 35.0f}},
        {"y inside the others", {10.0f, nan, 40.0f, 10.0f, 30.0f, 35.0f}},
        {"x beside corners beyond the sides", {nan, 20.0f, 90.0f, -30.0f, -40.0f, 70.0f}},
        {"every coordinate", {nan, nan, nan, nan, nan, nan}},
    };
    TexturedMaterial textured;
    for (const auto &c : cases) {
        for (const Call call : {Call::Flat, Call::Textured}) {
            GuardedTarget target(48, 40);
            Viewport *vp = CreateViewport(&target.texture, 48, 40, 0, 0);
            SetViewportScissor(vp, 4, 44, 3, 37);
            ScissorTriangle t(c.xy, &textured.material);
            t.MarkAgainst(*vp);
            Draw(call, t, vp);
            std::swap(t.polygon.vertexIndex[1], t.polygon.vertexIndex[2]);
            Draw(call, t, vp);
            const Damage d = Inspect(target, *vp);
            EXPECT_EQ(d.inside + d.outside, 0) << c.name << " call " << static_cast<int>(call);
            EXPECT_EQ(d.guards, 0) << c.name << " call " << static_cast<int>(call);
            DeleteViewport(vp);
        }
    }
}

TEST(Draw2DScissor, RandomTrianglesStayInsideTheScissor) {
    struct Case {
        const char *name;
        float x0, x1, y0, y1;
    };
    const Case cases[] = {
        {"ordinary", 8, 40, 6, 30},     {"top half", 0, 48, 0, 20},
        {"bottom half", 0, 48, 20, 40}, {"left half", 0, 24, 0, 40},
        {"whole", 0, 48, 0, 40},        {"fractional", 7.3f, 39.6f, 5.5f, 29.2f},
        {"last row", 0, 48, 39.6f, 40}, {"thin column", 20.2f, 21.1f, 0, 40},
        {"empty", 10, 10, 0, 40},       {"inverted", 30, 10, 25, 5},
    };
    TexturedMaterial textured;
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<float> xs(-60.0f, 110.0f), ys(-50.0f, 90.0f), near(-3.0f, 3.0f);
    for (const Case &c : cases) {
        for (const Call call : {Call::Flat, Call::Textured}) {
            GuardedTarget target(48, 40);
            Viewport *vp = CreateViewport(&target.texture, 48, 40, 0, 0);
            SetViewportScissor(vp, c.x0, c.x1, c.y0, c.y1);
            Damage total;
            for (int n = 0; n < 1500; ++n) {
                float xy[6];
                for (int k = 0; k < 3; ++k) {
                    // Every fourth triangle keeps its corners near the scissor's corners and sides.
                    if (n % 4 == 0) {
                        xy[2 * k] = ((k & 1) ? c.x1 : c.x0) + near(rng);
                        xy[2 * k + 1] = ((k & 2) ? c.y1 : c.y0) + near(rng);
                    } else {
                        xy[2 * k] = xs(rng);
                        xy[2 * k + 1] = ys(rng);
                    }
                }
                ScissorTriangle t(xy, &textured.material);
                t.MarkAgainst(*vp);
                Draw(call, t, vp);
                const Damage d = Inspect(target, *vp);
                if (d.outside != 0 || d.guards != 0) {
                    ADD_FAILURE() << c.name << " call " << static_cast<int>(call) << " triangle " << n << ": (" << xy[0]
                                  << ", " << xy[1] << ") (" << xy[2] << ", " << xy[3] << ") (" << xy[4] << ", " << xy[5]
                                  << ") wrote " << d.outside << " pixels outside, " << d.guards << " guard words";
                    break;
                }
                total.inside = d.inside;
            }
            // The sweep must have drawn something wherever the scissor holds pixels.
            bool holdsPixels = false;
            for (int32_t y = 0; y < 40; ++y) {
                for (int32_t x = 0; x < 48; ++x) holdsPixels = holdsPixels || InsideScissor(*vp, x, y);
            }
            if (holdsPixels) {
                EXPECT_GT(total.inside, 0) << c.name;
            }
            DeleteViewport(vp);
        }
    }
}

}  // namespace
