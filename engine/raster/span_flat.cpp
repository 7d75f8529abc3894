// Span fillers of the flat families: one face colour, with and without the depth test.
#include "raster/depth.h"
#include "raster/raster_state.h"
#include "raster/span_fillers.h"

template <BlendMode Mode>
void SpanFlat(const TriangleEdge<0> *left, int32_t width) {
    const RasterState &rs = theRasterState;
    TrueColorPixel *pixel = rs.colorRow + left->x;
    const TrueColorPixel color = rs.flatColor;
    if constexpr (Mode == BlendMode::None) {
        for (int32_t i = 0; i < width; ++i) pixel[i] = color;
    } else {
        const int32_t factor = rs.blendFactor;
        for (int32_t i = 0; i < width; ++i) pixel[i] = BlendPixel<Mode>(color, pixel[i], factor);
    }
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
            if constexpr (Mode == BlendMode::None) depth[i] = z;
        }
        z = StepDepth(z, step);
    }
}

#define KIRO_INSTANTIATE_FLAT(mode)                                      \
    template void SpanFlat<mode>(const TriangleEdge<0> *, int32_t);      \
    template void SpanFlatZ<mode>(const TriangleEdge<1> *, int32_t);
KIRO_FOR_EACH_BLEND_MODE(KIRO_INSTANTIATE_FLAT)
