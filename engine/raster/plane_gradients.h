// Screen-space gradients of a triangle's interpolants, from its three corners in drawing order.
#pragma once

#include "raster/triangle_edge.h"

// The form of the textured and depth-tested flat set-ups: the doubled area in 28.4 units scaled to
// pixels (by 1/256 and 1/16), one reciprocal per triangle, every result stored as a 32-bit float.
template <int N>
PlaneGradients<N> ComputeAreaGradients(const TriangleCorner<N> *c) {
    const float dx02 = static_cast<float>(c[0].x - c[2].x);
    const float dx12 = static_cast<float>(c[1].x - c[2].x);
    const float dy02 = static_cast<float>(c[0].y - c[2].y);
    const float dy12 = static_cast<float>(c[1].y - c[2].y);
    const float oneOverDx = 1.0f / ((dy02 * dx12) * 0.00390625f - (dy12 * dx02) * 0.00390625f);
    const float oneOverDy = -oneOverDx;
    PlaneGradients<N> g{};
    for (int i = 0; i < N; ++i) {
        const float p02 = c[0].value[i] - c[2].value[i];
        const float p12 = c[1].value[i] - c[2].value[i];
        g.dX[i] = oneOverDx * ((p12 * dy02) * 0.0625f - (p02 * dy12) * 0.0625f);
        g.dY[i] = oneOverDy * ((p12 * dx02) * 0.0625f - (p02 * dx12) * 0.0625f);
    }
    return g;
}

// The form of the untextured Gouraud set-ups: corner differences first turned into pixels, the
// reciprocal of the doubled area stored as a 32-bit float.
template <int N>
PlaneGradients<N> ComputePixelGradients(const TriangleCorner<N> *c) {
    const float dx1 = static_cast<float>(c[0].x - c[2].x) * 0.0625f;
    const float dx2 = static_cast<float>(c[1].x - c[2].x) * 0.0625f;
    const float dy1 = static_cast<float>(c[0].y - c[2].y) * 0.0625f;
    const float dy2 = static_cast<float>(c[1].y - c[2].y) * 0.0625f;
    const float inverse = 1.0f / (dy1 * dx2 - dy2 * dx1);
    PlaneGradients<N> g{};
    for (int i = 0; i < N; ++i) {
        const float p02 = c[0].value[i] - c[2].value[i];
        const float p12 = c[1].value[i] - c[2].value[i];
        g.dX[i] = (p12 * dy1 - p02 * dy2) * inverse;
        g.dY[i] = (p12 * dx1 - p02 * dx2) * -inverse;
    }
    return g;
}

// Rounding bias of an interpolated colour channel (16.16, added before the integer part is taken):
// 0x8000 when dX - the channel's value at corner 0 is above 0, or is 0 and dY - that value is not
// below 0; otherwise 0x7FFF. The test compares the gradient with the corner value, not its sign alone.
inline int32_t ColorRoundingBias(float dX, float dY, float corner0) {
    const float a = dX - corner0;
    const float b = dY - corner0;
    // Non-short-circuit tests: no branch to mispredict.
    const bool up = (a > 0.0f) | ((a == 0.0f) & (b >= 0.0f));
    return 0x7FFF + static_cast<int32_t>(up);
}

// Rounding bias of a perspective texel coordinate p = u/z with w = 1/z: the sign of du/dx, from
// dP/dx x w0 - p0 x dW/dx (the y gradients when that is exactly 0). Halfway texels go the way u moves.
inline int32_t TexelRoundingBias(float dPdX, float dPdY, float dWdX, float dWdY, float p0, float w0) {
    const float x = dPdX * w0 - p0 * dWdX;
    const float y = dPdY * w0 - p0 * dWdY;
    // The same decision without branches (x may be NaN, which falls to y like 0 does).
    const bool down = (x < 0.0f) | (!(x > 0.0f) & !(x < 0.0f) & (y < 0.0f));
    return 0x8000 - static_cast<int32_t>(down);
}
