// Span fillers of the untextured Gouraud family: the colour from 16.16 accumulators per pixel.
#include "raster/span_gouraud.h"

// Draws one row of interpolated colour by passing constants taken from theRasterState, the left
// edge and both current row pointers to FillGouraudSpan. The edge type follows DepthTested: four
// interpolants with 1/z first, or the three colours alone.
template <BlendMode Mode, bool DepthTested>
void SpanGouraud(const TriangleEdge<GouraudInterpolants<DepthTested>> *left, int32_t width) {
    const RasterState &rs = theRasterState;
    FillGouraudSpan<Mode, DepthTested>(GouraudSpanConstants::FromRasterState(rs), left, width, rs.colorRow,
                                       rs.depthRow);
}

#define KIRO_INSTANTIATE_GOURAUD(mode)                                                                 \
    template void SpanGouraud<mode, false>(const TriangleEdge<GouraudInterpolants<false>> *, int32_t); \
    template void SpanGouraud<mode, true>(const TriangleEdge<GouraudInterpolants<true>> *, int32_t);
KIRO_FOR_EACH_BLEND_MODE(KIRO_INSTANTIATE_GOURAUD)
