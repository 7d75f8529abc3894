// The plain line rasterisers (flat or Gouraud, with or without depth test) and the thick lines.
//
// One pixel per major step, from round(major start) to round(major end), both drawn; the minor
// coordinate, the colours and the depth start at their values moved to the first pixel's centre and
// step once per pixel. Integer arithmetic only inside the loops.
#include <cmath>

#include "raster/blend.h"
#include "raster/depth.h"
#include "raster/render_state.h"
#include "render/lines/line_state.h"

namespace {

constexpr int64_t Half = LineFixedOne >> 1;

// floor(v + 0.5) of a 12.20 value, as a pixel coordinate.
inline int64_t RoundToPixel(int64_t v) { return (v + Half) >> LineFixedShift; }

// The pipeline keeps the ends inside the clip rectangle, but the half-pixel start correction can move
// the minor coordinate of an end pixel one pixel past it; such a pixel is outside the buffer only at
// the buffer's own edge, and is left out there.
inline bool InsideBuffer(const LineState &ls, int64_t x, int64_t y) {
    return x >= 0 && y >= 0 && x < ls.bufferWidth && y < ls.bufferHeight;
}

// Where the first pixel lies and how many there are.
struct PlainRun {
    int64_t first;
    int64_t count;
    int64_t direction;  // +1 or -1 along the major axis
    int64_t off;        // 12.20 distance from the major start to the first pixel, along the direction of travel
};

inline PlainRun StartPlainRun(const LineDDA &dda) {
    PlainRun run;
    run.first = RoundToPixel(dda.majorStart);
    const int64_t last = RoundToPixel(dda.majorEnd);
    run.direction = dda.decreasing ? -1 : 1;
    run.count = (last - run.first) * run.direction + 1;
    const int64_t firstFixed = run.first * LineFixedOne;
    run.off = dda.decreasing ? dda.majorStart - firstFixed : firstFixed - dda.majorStart;
    return run;
}

template <bool Gouraud, bool DepthTested, BlendMode Mode>
void RasterPlainLine() {
    const LineState &ls = theLineState;
    const LineDDA &dda = ls.dda;
    if (DepthTested && ls.depthBuffer == nullptr) return;
    if (Mode == BlendMode::Blend && ls.alphaLevel == 0) return;
    const int32_t blendFactor = 255 - ls.alphaLevel;
    PlainRun run = StartPlainRun(dda);
    if constexpr (Mode == BlendMode::Add) --run.count;  // additive lines leave out their last pixel
    if (run.count < 1) return;

    int64_t minor = dda.minorStart + LineStartCorrection(run.off, dda.minorStep);
    uint32_t channels[3] = {};
    uint32_t channelSteps[3] = {};
    if constexpr (Gouraud) {
        for (int i = 0; i < 3; ++i) {
            channels[i] = static_cast<uint32_t>(dda.colorStart[i]) +
                          static_cast<uint32_t>(LineStartCorrection(run.off, dda.colorStep[i]));
            channelSteps[i] = static_cast<uint32_t>(dda.colorStep[i]);
        }
    }
    DepthBufferValue depth = 0;
    if constexpr (DepthTested) {
        depth =
            static_cast<uint32_t>(dda.depthStart) + static_cast<uint32_t>(LineStartCorrection(run.off, dda.depthStep));
    }
    const int64_t pitch = ls.pitch;
    int64_t major = run.first;
    for (int64_t k = 0; k < run.count; ++k) {
        const int64_t minorPixel = RoundToPixel(minor);
        const int64_t x = dda.xMajor ? major : minorPixel;
        const int64_t y = dda.xMajor ? minorPixel : major;
        if (InsideBuffer(ls, x, y)) {
            const int64_t offset = y * pitch + x;
            if (!DepthTested || DepthPasses(depth, ls.depthBuffer[offset])) {
                const uint32_t source = Gouraud ? ColorFromAccumulators(channels) : ls.flatColor;
                TrueColorPixel &pixel = ls.frameBuffer[offset];
                pixel = BlendPixel<Mode>(source, pixel, blendFactor);
                if constexpr (DepthTested && Mode == BlendMode::None) ls.depthBuffer[offset] = depth;
            }
        }
        major += run.direction;
        minor += dda.minorStep;
        if constexpr (Gouraud) {
            for (int i = 0; i < 3; ++i) channels[i] += channelSteps[i];
        }
        if constexpr (DepthTested) depth = StepDepth(depth, dda.depthStep);
    }
}

// One instantiation per AlphaMode; a mode above Sub draws nothing.
template <bool Gouraud, bool DepthTested>
void RasterPlainLineByMode() {
    using Rasteriser = void (*)();
    static constexpr Rasteriser byMode[BlendModeCount] = {
        &RasterPlainLine<Gouraud, DepthTested, BlendMode::None>,
        &RasterPlainLine<Gouraud, DepthTested, BlendMode::Add>,
        &RasterPlainLine<Gouraud, DepthTested, BlendMode::Blend>,
        &RasterPlainLine<Gouraud, DepthTested, BlendMode::Sub>,
    };
    const uint32_t mode = theLineState.alphaMode;
    if (mode < static_cast<uint32_t>(BlendModeCount)) byMode[mode]();
}

inline int64_t CeilToPixel(float v) { return LineRoundToFixed64(std::ceil(v)); }

}  // namespace

void RasterLineFlat() { RasterPlainLineByMode<false, false>(); }
void RasterLineFlatZ() { RasterPlainLineByMode<false, true>(); }
void RasterLineGouraud() { RasterPlainLineByMode<true, false>(); }
void RasterLineGouraudZ() { RasterPlainLineByMode<true, true>(); }

void RasterThickLine() {
    const LineState &ls = theLineState;
    const LineDDA &dda = ls.dda;
    const int32_t width = ls.brushWidth;
    if (width <= 0) return;
    const int64_t half = width >> 1;  // an odd width loses its middle pixel: width - 1 across
    const PlainRun run = StartPlainRun(dda);
    if (run.count < 1) return;
    // Across the minor axis: ymin <= p < ymaxInner for x-major lines, xmin <= p < xmaxInner for y-major.
    const ClipperInfo &clip = CurrentClipper;
    const int64_t acrossFirst = CeilToPixel(dda.xMajor ? clip.ymin : clip.xmin);
    const int64_t acrossEnd = CeilToPixel(dda.xMajor ? clip.ymaxInner : clip.xmaxInner);
    int64_t minor = dda.minorStart + LineStartCorrection(run.off, dda.minorStep);
    const int64_t pitch = ls.pitch;
    int64_t major = run.first;
    for (int64_t k = 0; k < run.count; ++k) {
        const int64_t centre = RoundToPixel(minor);
        // Only the brush's pixels inside the rectangle are visited: a brush billions of pixels wide
        // draws what the rectangle holds of it, at the cost of the rectangle.
        const int64_t from = centre - half > acrossFirst ? centre - half : acrossFirst;
        const int64_t to = centre + half < acrossEnd ? centre + half : acrossEnd;
        for (int64_t p = from; p < to; ++p) {
            const int64_t x = dda.xMajor ? major : p;
            const int64_t y = dda.xMajor ? p : major;
            if (InsideBuffer(ls, x, y)) ls.frameBuffer[y * pitch + x] = ls.flatColor;
        }
        major += run.direction;
        minor += dda.minorStep;
    }
}
