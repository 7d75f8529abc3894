// The depth-tested Gouraud set-up's per-triangle arithmetic four lanes wide: 1/z, red, green, blue.
#pragma once

#include <cstdint>

#include <emmintrin.h>
#include <xmmintrin.h>

#include "core/fixed.h"
#include "raster/raster_state.h"
#include "raster/span_gouraud.h"
#include "raster/triangle_edge.h"

// A corner's interpolants: 1/z, then the colour word's red, green and blue as floats 0..255, the values
// ColorRed, ColorGreen and ColorBlue give (a byte converts exactly); the top byte is not read.
inline __m128 GouraudCornerValues(uint32_t color, float inverseZ) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int32_t>(color)), zero);
    const __m128i bgrx = _mm_unpacklo_epi16(bytes, zero);  // blue, green, red, top byte
    const __m128 xrgb = _mm_cvtepi32_ps(_mm_shuffle_epi32(bgrx, _MM_SHUFFLE(0, 1, 2, 3)));
    return _mm_move_ss(xrgb, _mm_set_ss(inverseZ));
}

// The span constants' integer lanes before they are stored or rearranged: per lane the step (depth, red,
// green, blue) and the rounding bias (lane 0, the depth, has none).
struct GouraudStepsAndBiases {
    __m128i step;
    __m128i bias;
};

// Lane by lane the same operations as ColorRoundingBias, kiro_round_to_int of dX x 65536 and
// DepthStepFromGradient: one multiply, one rounding conversion by the current mode, and the bias tests on
// the same differences (ordered compares: a NaN fails each test, as the scalar comparisons do).
[[gnu::always_inline]] inline GouraudStepsAndBiases GouraudDepthStepsAndBiases(const PlaneGradients<4> &gradients,
                                                                               const TriangleCorner<4> &corner0) {
    const __m128 dX = _mm_loadu_ps(gradients.dX.data());
    const __m128 dY = _mm_loadu_ps(gradients.dY.data());
    const __m128 value0 = _mm_loadu_ps(corner0.value.data());
    const __m128 zero = _mm_setzero_ps();
    const __m128 a = _mm_sub_ps(dX, value0);
    const __m128 b = _mm_sub_ps(dY, value0);
    const __m128 up = _mm_or_ps(_mm_cmpgt_ps(a, zero), _mm_and_ps(_mm_cmpeq_ps(a, zero), _mm_cmpge_ps(b, zero)));
    // 0x7FFF, or 0x8000 where the test holds (its mask is -1); lane 0 (depth) has no bias.
    const __m128i bias = _mm_sub_epi32(_mm_set1_epi32(0x7FFF), _mm_castps_si128(up));
    const __m128i step =
        kiro_round_lanes_to_int(_mm_mul_ps(dX, _mm_setr_ps(1073741824.0f, 65536.0f, 65536.0f, 65536.0f)));
    return {step, bias};
}

// The form the common filler keeps in registers; its lanes are blue, green, red and 0.
[[gnu::always_inline]] inline GouraudSpanConstants GouraudDepthSpanConstants(const GouraudStepsAndBiases &lanes,
                                                                             int32_t blendFactor) {
    const __m128i colourLanes = _mm_setr_epi32(-1, -1, -1, 0);
    return {_mm_and_si128(_mm_shuffle_epi32(lanes.bias, _MM_SHUFFLE(0, 1, 2, 3)), colourLanes),
            _mm_and_si128(_mm_shuffle_epi32(lanes.step, _MM_SHUFFLE(0, 1, 2, 3)), colourLanes), blendFactor,
            _mm_cvtsi128_si32(lanes.step)};
}

// The triangle's span constants from its gradients and corner 0, as the common filler keeps them; the
// raster state is not written (only the table's fillers read it, and the common walk calls none).
[[gnu::always_inline]] inline GouraudSpanConstants GouraudDepthConstants(const RasterState &rs,
                                                                         const PlaneGradients<4> &gradients,
                                                                         const TriangleCorner<4> &corner0) {
    return GouraudDepthSpanConstants(GouraudDepthStepsAndBiases(gradients, corner0), rs.blendFactor);
}

// The triangle's span constants from its gradients and corner 0, stored in the raster state (depth step,
// colour steps and biases, read by the table's fillers) and returned in the form the common filler keeps
// in registers (GouraudDepthConstants).
inline GouraudSpanConstants StoreGouraudDepthConstants(RasterState &rs, const PlaneGradients<4> &gradients,
                                                       const TriangleCorner<4> &corner0) {
    const GouraudStepsAndBiases lanes = GouraudDepthStepsAndBiases(gradients, corner0);
    alignas(16) int32_t steps[4], biases[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(steps), lanes.step);
    _mm_store_si128(reinterpret_cast<__m128i *>(biases), lanes.bias);
    rs.depthStep = steps[0];
    rs.channelStep[ChannelRed] = steps[1];
    rs.channelStep[ChannelGreen] = steps[2];
    rs.channelStep[ChannelBlue] = steps[3];
    rs.channelBias[ChannelRed] = biases[1];
    rs.channelBias[ChannelGreen] = biases[2];
    rs.channelBias[ChannelBlue] = biases[3];
    return GouraudDepthSpanConstants(lanes, rs.blendFactor);
}
