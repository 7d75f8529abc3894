// Span fillers of the flat families: one face colour, with and without the depth test.
#include "raster/blend_simd.h"
#include "raster/depth.h"
#include "raster/raster_state.h"
#include "raster/span_fillers.h"

// Fills one row of a triangle with the single colour held in theRasterState, from the left edge's
// column of the row colorRow points at, in a blend mode fixed at compile time. SpanFlat works in
// blocks and finishes pixel by pixel; SpanFlatZ tests every pixel against a depth started from the
// edge's 1/z. Both only read the shared state, so moving the row pointers is left to the caller.
template <BlendMode Mode>
void SpanFlat(const TriangleEdge<0> *left, int32_t width) {
    const RasterState &rs = theRasterState;
    TrueColorPixel *pixel = rs.colorRow + left->x;
    const TrueColorPixel color = rs.flatColor;
    const int32_t factor = rs.blendFactor;
    int32_t i = 0;
#if KIRO_RASTER_SSE2
    // Four pixels per step; the None member is a plain 32-bit fill.
    const __m128i source = _mm_set1_epi32(static_cast<int32_t>(color));
    const __m128i inverse = SourceTimesInverse(source, factor);
    const __m128i factors = _mm_set1_epi16(static_cast<int16_t>(factor));
    if constexpr (Mode == BlendMode::None) {
        // Sixteen pixels (one cache line) per step keeps the plain fill near the memory's pace.
        for (; i + 16 <= width; i += 16) {
            __m128i *at = reinterpret_cast<__m128i *>(pixel + i);
            _mm_storeu_si128(at, source);
            _mm_storeu_si128(at + 1, source);
            _mm_storeu_si128(at + 2, source);
            _mm_storeu_si128(at + 3, source);
        }
    }
    // In None mode a width of 23 takes one step of 16, one of 4 here and 3 single pixels below, so
    // no store passes the right end.
    for (; i + 4 <= width; i += 4) {
        __m128i *at = reinterpret_cast<__m128i *>(pixel + i);
        const __m128i dest = Mode == BlendMode::None ? source : _mm_loadu_si128(at);
        _mm_storeu_si128(at, BlendPixels4<Mode>(source, dest, inverse, factors));
    }
#endif
    for (; i < width; ++i) pixel[i] = BlendPixel<Mode>(color, pixel[i], factor);
}

template <BlendMode Mode>
void SpanFlatZ(const TriangleEdge<1> *left, int32_t width) {
    const RasterState &rs = theRasterState;
    TrueColorPixel *pixel = rs.colorRow + left->x;
    DepthBufferValue *depth = rs.depthRow + left->x;
    const TrueColorPixel color = rs.flatColor;
    const int32_t factor = rs.blendFactor;
    const int32_t step = rs.depthStep;
    DepthBufferValue z = DepthFromOneOverZ(left->value[0]);
    for (int32_t i = 0; i < width; ++i) {
        if (DepthPasses(z, depth[i])) {
            pixel[i] = BlendPixel<Mode>(color, pixel[i], factor);
            // Blended pixels are tested but leave the stored depth alone, so later pixels still
            // compare with what was there before.
            if constexpr (Mode == BlendMode::None) depth[i] = z;
        }
        // Stepped after a rejected pixel too, as z must follow the column.
        z = StepDepth(z, step);
    }
}

#define KIRO_INSTANTIATE_FLAT(mode)                                 \
    template void SpanFlat<mode>(const TriangleEdge<0> *, int32_t); \
    template void SpanFlatZ<mode>(const TriangleEdge<1> *, int32_t);
KIRO_FOR_EACH_BLEND_MODE(KIRO_INSTANTIATE_FLAT)
