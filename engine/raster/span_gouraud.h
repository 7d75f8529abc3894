// The Gouraud span body, seen by the filler table's members and by the triangle set-up, which calls the
// common member directly so that the row loop can take it in.
#pragma once

#include "core/fixed.h"
#include "raster/depth.h"
#include "raster/raster_state.h"
#include "raster/span_fillers.h"

// What a Gouraud span reads of the raster state, taken once per triangle: held in locals, it stays in
// registers across the pixel stores of the rows.
struct GouraudSpanConstants {
    uint32_t bias[3];
    uint32_t step[3];
    int32_t blendFactor;
    int32_t depthStep;

    static GouraudSpanConstants FromRasterState(const RasterState &rs) {
        return {{static_cast<uint32_t>(rs.channelBias[ChannelRed]), static_cast<uint32_t>(rs.channelBias[ChannelGreen]),
                 static_cast<uint32_t>(rs.channelBias[ChannelBlue])},
                {static_cast<uint32_t>(rs.channelStep[ChannelRed]), static_cast<uint32_t>(rs.channelStep[ChannelGreen]),
                 static_cast<uint32_t>(rs.channelStep[ChannelBlue])},
                rs.blendFactor,
                rs.depthStep};
    }
};

// One span from column left->x of colorRow (and depthRow when depth-tested).
template <BlendMode Mode, bool DepthTested>
[[gnu::always_inline]] inline void FillGouraudSpan(const GouraudSpanConstants &k,
                                                   const TriangleEdge<GouraudInterpolants<DepthTested>> *left,
                                                   int32_t width, TrueColorPixel *colorRow,
                                                   [[maybe_unused]] DepthBufferValue *depthRow) {
    constexpr int colour = DepthTested ? 1 : 0;  // index of red among the edge's interpolants
    // Unsigned accumulators: the channel is bits 16 to 23 whatever happens above them.
    uint32_t red = static_cast<uint32_t>(kiro_round_to_int(left->value[colour] * 65536.0f)) + k.bias[0];
    uint32_t green = static_cast<uint32_t>(kiro_round_to_int(left->value[colour + 1] * 65536.0f)) + k.bias[1];
    uint32_t blue = static_cast<uint32_t>(kiro_round_to_int(left->value[colour + 2] * 65536.0f)) + k.bias[2];
    TrueColorPixel *pixel = colorRow + left->x;
    [[maybe_unused]] DepthBufferValue *depth = nullptr;
    [[maybe_unused]] DepthBufferValue z = 0;
    if constexpr (DepthTested) {
        depth = depthRow + left->x;
        z = DepthFromOneOverZ(left->value[0]);
    }
    for (int32_t i = 0; i < width; ++i) {
        bool draw = true;
        if constexpr (DepthTested) draw = DepthPasses(z, depth[i]);
        if (draw) {
            const TrueColorPixel source = (red & 0xFF0000u) | ((green >> 8) & 0xFF00u) | ((blue >> 16) & 0xFFu);
            pixel[i] = BlendPixel<Mode>(source, pixel[i], k.blendFactor);
            if constexpr (DepthTested && Mode == BlendMode::None) depth[i] = z;
        }
        red += k.step[0];
        green += k.step[1];
        blue += k.step[2];
        if constexpr (DepthTested) z = StepDepth(z, k.depthStep);
    }
}
