// The Gouraud span body, seen by the filler table's members and by the triangle set-up, which calls the
// common member directly so that the row loop can take it in.
#pragma once

#include <emmintrin.h>

#include "core/fixed.h"
#include "raster/depth.h"
#include "raster/raster_state.h"
#include "raster/span_fillers.h"

// What a Gouraud span reads of the raster state, taken once per triangle: held in locals, it stays in
// registers across the pixel stores of the rows. The colour lanes are blue, green, red and 0 (the byte
// order of a pixel); the 16.16 accumulators of a span wrap in 32 bits lane by lane.
struct GouraudSpanConstants {
    __m128i bias;  // rounding bias of each channel, lane 3 at 0
    __m128i step;  // 16.16 step per pixel, lane 3 at 0
    int32_t blendFactor;
    int32_t depthStep;

    static GouraudSpanConstants FromRasterState(const RasterState &rs) {
        return {
            _mm_setr_epi32(rs.channelBias[ChannelBlue], rs.channelBias[ChannelGreen], rs.channelBias[ChannelRed], 0),
            _mm_setr_epi32(rs.channelStep[ChannelBlue], rs.channelStep[ChannelGreen], rs.channelStep[ChannelRed], 0),
            rs.blendFactor, rs.depthStep};
    }
};

// One span of width pixels from column x of colorRow (and depthRow when depth-tested), from the left
// edge's values there: 1/z (0 without depth), red, green, blue.
template <BlendMode Mode, bool DepthTested>
[[gnu::always_inline]] inline void FillGouraudSpanFrom(const GouraudSpanConstants &k, __m128 values, int32_t x,
                                                       int32_t width, TrueColorPixel *colorRow,
                                                       [[maybe_unused]] DepthBufferValue *depthRow) {
    // The edge's values to 16.16 (colours) and to the depth format in one multiply and one rounding
    // conversion: lane by lane the same product and round-to-nearest as kiro_round_to_int of value x
    // 65536 and DepthFromOneOverZ.
    const __m128i whole =
        kiro_round_lanes_to_int(_mm_mul_ps(values, _mm_setr_ps(1073741824.0f, 65536.0f, 65536.0f, 65536.0f)));
    // blue, green, red, then 0 in place of the depth (the bias lane 3 adds nothing to it: masked below).
    const __m128i laneMask = _mm_setr_epi32(-1, -1, -1, 0);
    __m128i colour = _mm_and_si128(_mm_add_epi32(_mm_shuffle_epi32(whole, _MM_SHUFFLE(0, 1, 2, 3)), k.bias), laneMask);
    TrueColorPixel *pixel = colorRow + x;
    [[maybe_unused]] DepthBufferValue *depth = nullptr;
    [[maybe_unused]] DepthBufferValue z = 0;
    if constexpr (DepthTested) {
        depth = depthRow + x;
        z = static_cast<DepthBufferValue>(_mm_cvtsi128_si32(whole));
    }
    for (int32_t i = 0; i < width; ++i) {
        bool draw = true;
        if constexpr (DepthTested) draw = DepthPasses(z, depth[i]);
        if (draw) {
            // Bits 16 to 23 of each accumulator, packed back into 0x00RRGGBB (lane 3 gives the 0 byte):
            // shifted up past bit 31 and down again, which needs no mask register inside the loop.
            const __m128i channels = _mm_srli_epi32(_mm_slli_epi32(colour, 8), 24);
            const __m128i words = _mm_packs_epi32(channels, channels);
            const TrueColorPixel source =
                static_cast<TrueColorPixel>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
            pixel[i] = BlendPixel<Mode>(source, pixel[i], k.blendFactor);
            if constexpr (DepthTested && Mode == BlendMode::None) depth[i] = z;
        }
        colour = _mm_add_epi32(colour, k.step);
        if constexpr (DepthTested) z = StepDepth(z, k.depthStep);
    }
}

// One span from column left->x of colorRow (and depthRow when depth-tested).
template <BlendMode Mode, bool DepthTested>
[[gnu::always_inline]] inline void FillGouraudSpan(const GouraudSpanConstants &k,
                                                   const TriangleEdge<GouraudInterpolants<DepthTested>> *left,
                                                   int32_t width, TrueColorPixel *colorRow,
                                                   [[maybe_unused]] DepthBufferValue *depthRow) {
    __m128 values;
    if constexpr (DepthTested) {
        values = _mm_loadu_ps(&left->value[0]);
    } else {
        values = _mm_setr_ps(0.0f, left->value[0], left->value[1], left->value[2]);
    }
    FillGouraudSpanFrom<Mode, DepthTested>(k, values, left->x, width, colorRow, depthRow);
}
