// Textures and textured triangles for the textured family tests: a texture held in an exactly sized
// vector (so that the sanitizer catches any read outside it), bound to a material's slot as the
// set-ups expect, and triangles whose texture coordinates follow a linear map of the screen.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "kiro/material.h"
#include "raster_fixture.h"

struct TestTexture {
    int32_t width;
    int32_t height;
    std::vector<uint32_t> texels;

    TestTexture(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)> &texel)
        : width(w), height(h), texels(static_cast<size_t>(w) * static_cast<size_t>(h)) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) texels[static_cast<size_t>(y * w + x)] = texel(x, y);
    }
    uint32_t At(int32_t x, int32_t y) const { return texels[static_cast<size_t>(y * width + x)]; }
};

// Column in blue, row in green: a sampled pixel tells which texel it came from.
inline uint32_t CoordinateTexel(int32_t x, int32_t y) {
    return static_cast<uint32_t>(x & 0xFF) | (static_cast<uint32_t>(y & 0xFF) << 8);
}
inline int32_t SampledColumn(uint32_t pixel) { return static_cast<int32_t>(pixel & 0xFF); }
inline int32_t SampledRow(uint32_t pixel) { return static_cast<int32_t>((pixel >> 8) & 0xFF); }

inline bool IsPowerOfTwoSize(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

inline int32_t Log2Of(int32_t v) {
    int32_t shift = 0;
    while ((int32_t{1} << shift) < v) ++shift;
    return shift;
}

// Binds the texture to slot of the material as the binding routine does: a power-of-two texture
// wraps (row = log2 width), any other is addressed by its row length.
inline void BindTestTexture(Material &material, uint32_t slot, TestTexture &texture) {
    TextureSlot &s = material.slots[slot];
    s = TextureSlot{};
    s.pixels = texture.texels.data();
    s.width = texture.width;
    s.height = texture.height;
    const bool wraps = IsPowerOfTwoSize(texture.width) && IsPowerOfTwoSize(texture.height);
    s.row = wraps ? Log2Of(texture.width) : texture.width;
    s.mode = wraps ? static_cast<uint32_t>(TextureSlotPowerOfTwo) : 0u;
}

// Texture coordinates u = u0 + ux x + uy y and v = v0 + vx x + vy y of the screen position, stored
// divided by z (times the vertex's 1/z) in the given coordinate set, as the clipper leaves them.
struct TexelMap {
    float u0 = 0, ux = 1, uy = 0;
    float v0 = 0, vx = 0, vy = 1;
};

inline void MapTexture(TestTriangle &t, const TexelMap &m, int set = 0) {
    for (int i = 0; i < 3; ++i) {
        const MeshVertex &v = t.vertices[i];
        const float u = m.u0 + m.ux * v.screenX + m.uy * v.screenY;
        const float w = m.v0 + m.vx * v.screenX + m.vy * v.screenY;
        PolygonCorner &c = t.polygon.corners[i];
        if (set == 0) {
            c.u0 = u * v.inverseZ;
            c.v0 = w * v.inverseZ;
        } else {
            c.u1 = u * v.inverseZ;
            c.v1 = w * v.inverseZ;
        }
    }
}

// The two triangles of the rectangle [x0, x1) x [y0, y1), both clockwise on the screen.
struct TestQuad {
    TestTriangle upper;
    TestTriangle lower;
    TestQuad(float x0, float y0, float x1, float y1, const TexelMap &m = {}, int set = 0) {
        upper.DrawingOrder(x0, y0, x1, y0, x1, y1);
        lower.DrawingOrder(x0, y0, x1, y1, x0, y1);
        MapTexture(upper, m, set);
        MapTexture(lower, m, set);
    }
    template <class F>
    void ForBoth(F &&f) {
        f(upper);
        f(lower);
    }
    void Draw(void (*entry)(const MeshPolygon *, const MeshVertex *)) {
        entry(&upper.polygon, upper.vertices);
        entry(&lower.polygon, lower.vertices);
    }
};
