// The span constants of a Gouraud textured triangle taken from its set-up's registers.
#pragma once

#include <emmintrin.h>

#include "raster/raster_state.h"
#include "raster/textured_lanes.h"
#include "raster/textured_span.h"

// TexturedSpanSetup<Gouraud, Mode, Addressing>::FromRasterState as it would read the constants that
// StoreTexturedConstantLanes(lanes) stores, taken from lanes instead: the same gradients, biases, steps
// and depth step, the lanes a span reads in the same places (a span never reads the per-run gradients
// of TexturedSpanConstants, which this leaves 0). The texture, blend factor and mask colour are read
// from RasterState. A set-up that runs its spans in line need not store the constants and read them
// back.
template <BlendMode Mode, TexelAddressing Addressing>
[[gnu::always_inline]] inline TexturedSpanSetup<TexturedColor::Gouraud, Mode, Addressing> TexturedSpanSetupFromLanes(
    const RasterState &rs, const TexturedConstantLanes<6> &lanes) {
    // Blue, green, red as formed, and 0 in the fourth lane, as the shader's constants read them.
    const auto blueGreenRed = [](__m128i channels) { return _mm_and_si128(channels, _mm_set_epi32(0, -1, -1, -1)); };
    TexturedSpanConstants gradients{};
    gradients.dOneOverZdX = _mm_cvtss_f32(lanes.dX);
    gradients.dUOverZdX = _mm_cvtss_f32(_mm_shuffle_ps(lanes.dX, lanes.dX, _MM_SHUFFLE(1, 1, 1, 1)));
    gradients.dVOverZdX = _mm_cvtss_f32(_mm_movehl_ps(lanes.dX, lanes.dX));
    gradients.uRounding = _mm_cvtsi128_si32(lanes.rounding);
    gradients.vRounding = _mm_cvtsi128_si32(_mm_srli_si128(lanes.rounding, 4));
    return {TexelSource<Addressing>::FromRasterState(rs),
            {rs.blendFactor, blueGreenRed(lanes.bias[0]), blueGreenRed(lanes.step[0])},
            gradients,
            lanes.rounding,
            lanes.depthStep,
            rs.maskColor};
}
