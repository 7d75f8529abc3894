// Span fillers of the untextured Gouraud family: the colour from 16.16 accumulators per pixel.
#include "core/fixed.h"
#include "raster/depth.h"
#include "raster/raster_state.h"
#include "raster/span_fillers.h"

template <BlendMode Mode, bool DepthTested>
void SpanGouraud(const TriangleEdge<GouraudInterpolants<DepthTested>> *left, int32_t width) {
    const RasterState &rs = theRasterState;
    constexpr int colour = DepthTested ? 1 : 0;  // index of red among the edge's interpolants
    // Unsigned accumulators: the channel is bits 16 to 23 whatever happens above them.
    uint32_t red = static_cast<uint32_t>(kiro_round_to_int(left->value[colour] * 65536.0f)) +
                   static_cast<uint32_t>(rs.channelBias[ChannelRed]);
    uint32_t green = static_cast<uint32_t>(kiro_round_to_int(left->value[colour + 1] * 65536.0f)) +
                     static_cast<uint32_t>(rs.channelBias[ChannelGreen]);
    uint32_t blue = static_cast<uint32_t>(kiro_round_to_int(left->value[colour + 2] * 65536.0f)) +
                    static_cast<uint32_t>(rs.channelBias[ChannelBlue]);
    const uint32_t redStep = static_cast<uint32_t>(rs.channelStep[ChannelRed]);
    const uint32_t greenStep = static_cast<uint32_t>(rs.channelStep[ChannelGreen]);
    const uint32_t blueStep = static_cast<uint32_t>(rs.channelStep[ChannelBlue]);
    const int32_t factor = rs.blendFactor;
    TrueColorPixel *pixel = rs.colorRow + left->x;
    [[maybe_unused]] DepthBufferValue *depth = nullptr;
    [[maybe_unused]] DepthBufferValue z = 0;
    [[maybe_unused]] int32_t depthStep = 0;
    if constexpr (DepthTested) {
        depth = rs.depthRow + left->x;
        z = DepthFromOneOverZ(left->value[0]);
        depthStep = rs.depthStep;
    }
    for (int32_t i = 0; i < width; ++i) {
        bool draw = true;
        if constexpr (DepthTested) draw = DepthPasses(z, depth[i]);
        if (draw) {
            const TrueColorPixel source = (red & 0xFF0000u) | ((green >> 8) & 0xFF00u) | ((blue >> 16) & 0xFFu);
            pixel[i] = BlendPixel<Mode>(source, pixel[i], factor);
            if constexpr (DepthTested && Mode == BlendMode::None) depth[i] = z;
        }
        red += redStep;
        green += greenStep;
        blue += blueStep;
        if constexpr (DepthTested) z = StepDepth(z, depthStep);
    }
}

#define KIRO_INSTANTIATE_GOURAUD(mode)                                                        \
    template void SpanGouraud<mode, false>(const TriangleEdge<GouraudInterpolants<false>> *, int32_t); \
    template void SpanGouraud<mode, true>(const TriangleEdge<GouraudInterpolants<true>> *, int32_t);
KIRO_FOR_EACH_BLEND_MODE(KIRO_INSTANTIATE_GOURAUD)
