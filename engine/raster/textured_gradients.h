// The per-triangle constants of the textured spans, from the gradients of their interpolants.
#pragma once

#include "core/fixed.h"
#include "raster/depth.h"
#include "raster/plane_gradients.h"
#include "raster/raster_state.h"

// Interpolants 0, 1, 2 are 1/z, u/z and v/z; any after them are colour channels in RasterChannel
// order. Stores the x gradients of 1/z, u/z and v/z (a span wider than a run forms its run's
// gradients from them) and the texel rounding biases (the direction of u and v), the colour steps
// with their own bias rule, and the depth step.
template <int N>
void StoreTexturedGradients(const PlaneGradients<N> &g, const TriangleCorner<N> *corners) {
    static_assert(N >= 3 && N - 3 <= RasterChannelCount, "textured interpolants");
    RasterState &rs = theRasterState;
    TexturedSpanConstants &t = rs.texturedSpan;
    t.dOneOverZdX = g.dX[0];
    t.dUOverZdX = g.dX[1];
    t.dVOverZdX = g.dX[2];
    const float w0 = corners[0].value[0];
    t.uRounding = TexelRoundingBias(g.dX[1], g.dY[1], g.dX[0], g.dY[0], corners[0].value[1], w0);
    t.vRounding = TexelRoundingBias(g.dX[2], g.dY[2], g.dX[0], g.dY[0], corners[0].value[2], w0);
    for (int i = 3; i < N; ++i) {
        rs.channelBias[i - 3] = ColorRoundingBias(g.dX[i], g.dY[i], corners[0].value[i]);
        rs.channelStep[i - 3] = kiro_round_to_int(g.dX[i] * 65536.0f);
    }
    rs.depthStep = DepthStepFromGradient(g.dX[0]);
}
