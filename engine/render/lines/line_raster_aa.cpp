// The antialiased line rasterisers: three pixels across the minor axis per major pixel, each mixed
// with the frame buffer by a weight from the end coverage of the major pixel, the line's slope and
// the pixel's distance from the line. The material's blend mode and alpha level are not applied.
#include <algorithm>
#include <cmath>

#include "raster/blend.h"
#include "raster/depth.h"
#include "raster/render_state.h"
#include "render/lines/line_state.h"

namespace {

constexpr int32_t FractionMask = (1 << LineFixedShift) - 1;

// The fraction of a 12.20 value quantised down to sixteenths, times 128: 0, 8, ... 120.
inline int32_t QuantisedFraction(int64_t v) { return static_cast<int32_t>(((v & FractionMask) >> 16) << 3); }

// 128 times the length of the line inside one pixel of a major pixel, by the pixels visited before
// it (i, at most 2) and still to come after it (r, at most 2). Two or more pixels always.
struct CoverageTable {
    int32_t weight[3][3];
};

CoverageTable MakeCoverage(int32_t fs, int32_t fe, bool decreasing) {
    CoverageTable t{};
    if (!decreasing) {
        t.weight[0][1] = t.weight[1][0] = ((fe - fs) & 120) + 4;
        t.weight[0][2] = 124 - fs;
        t.weight[1][1] = fe - fs + 132;
        t.weight[1][2] = 252 - fs;
        t.weight[2][0] = fe + 4;
        t.weight[2][1] = fe + 132;
    } else {
        t.weight[0][1] = t.weight[1][0] = ((fs - fe) & 120) + 4;
        t.weight[0][2] = fs + 4;
        t.weight[1][1] = fs - fe + 132;
        t.weight[1][2] = fs + 132;
        t.weight[2][0] = 124 - fe;
        t.weight[2][1] = 252 - fe;
    }
    t.weight[2][2] = 256;
    return t;
}

// The widening of the footprint with the slope, once per line.
inline int32_t SlopeFactor(int32_t minorStep) {
    int32_t k = (minorStep >> 15) & 63;
    if (minorStep < 0) k = 63 - k;
    return k >= LineSlopeTableSize ? 256 : LineSlopeTable[k];
}

// A clip value as the first whole pixel at or beyond it: p < v is p < ceil(v) for whole p.
inline int64_t CeilToPixel(float v) { return LineRoundToFixed64(std::ceil(v)); }

template <bool Gouraud, bool DepthTested>
void RasterAntialiasedLine() {
    const LineState &ls = theLineState;
    const LineDDA &dda = ls.dda;
    if (ls.alphaMode >= static_cast<uint32_t>(BlendModeCount))
        return;  // blend mode unused, but one above Sub draws nothing
    if (DepthTested && ls.depthBuffer == nullptr) return;

    const int64_t start = dda.majorStart;
    const int64_t end = dda.majorEnd;
    const int64_t lo = std::min(start, end);
    const int64_t hi = std::max(start, end);
    const int64_t count = (hi >> LineFixedShift) - (lo >> LineFixedShift) + 2;
    const bool decreasing = dda.decreasing;
    const int64_t floorStart = start & ~static_cast<int64_t>(FractionMask);
    const int64_t off = decreasing ? start - floorStart - LineFixedOne : floorStart - start;
    int64_t major = start + (decreasing ? LineFixedOne : 0);
    const int64_t majorStep = decreasing ? -LineFixedOne : LineFixedOne;
    int64_t minor = dda.minorStart + LineStartCorrection(off, dda.minorStep) + (LineFixedOne >> 1);

    uint32_t channels[3];
    uint32_t channelSteps[3] = {};
    for (int i = 0; i < 3; ++i) {
        if constexpr (Gouraud) {
            channels[i] = static_cast<uint32_t>(dda.colorStart[i]) +
                          static_cast<uint32_t>(LineStartCorrection(off, dda.colorStep[i]));
            channelSteps[i] = static_cast<uint32_t>(dda.colorStep[i]);
        } else {
            channels[i] = static_cast<uint32_t>(ls.flatChannel[i]);
        }
    }
    DepthBufferValue depth = 0;
    if constexpr (DepthTested) {
        depth = static_cast<uint32_t>(dda.depthStart) + static_cast<uint32_t>(LineStartCorrection(off, dda.depthStep));
    }

    const CoverageTable coverage = MakeCoverage(QuantisedFraction(start), QuantisedFraction(end), decreasing);
    const int32_t slope = SlopeFactor(dda.minorStep);
    const ClipperInfo &clip = CurrentClipper;
    const int64_t majorLimit = CeilToPixel(dda.xMajor ? clip.xmaxInner : clip.ymaxInner);
    const int64_t minorFirst = CeilToPixel(dda.xMajor ? clip.ymin : clip.xmin);
    const int64_t minorLimit = CeilToPixel(dda.xMajor ? clip.ymaxInner : clip.xmaxInner);
    const int64_t pitch = ls.pitch;

    for (int64_t visited = 0; visited < count; ++visited) {
        const int64_t majorPixel = major >> LineFixedShift;
        if (majorPixel < majorLimit) {
            const int64_t before = std::min<int64_t>(visited, 2);
            const int64_t after = std::min<int64_t>(count - 1 - visited, 2);
            const int32_t weight = (coverage.weight[before][after] * slope) & 0x1FF00;
            const uint32_t source = ColorFromAccumulators(channels);
            const int64_t centre = minor >> LineFixedShift;
            const int32_t distance =
                static_cast<int32_t>((minor >> 15) & 31) + 16;  // from pixel centre - 1, in 1/32 pixel
            for (int32_t j = 0; j < 3; ++j) {
                const int64_t p = centre - 1 + j;
                if (p >= minorLimit) break;
                if (p < minorFirst) continue;
                int32_t index = distance - 32 * j;
                if (index < 0) index = -index - 1;
                const int64_t x = dda.xMajor ? majorPixel : p;
                const int64_t y = dda.xMajor ? p : majorPixel;
                if (x < 0 || y < 0 || x >= ls.bufferWidth || y >= ls.bufferHeight) continue;
                const int64_t offset = y * pitch + x;
                if (DepthTested && !DepthPasses(depth, ls.depthBuffer[offset])) continue;
                const int32_t alpha = std::min((LineFalloffTable[index] * weight) >> 16, 255);
                TrueColorPixel &pixel = ls.frameBuffer[offset];
                pixel = BlendPixel<BlendMode::Blend>(source, pixel, 255 - alpha);
            }
        }
        major += majorStep;
        minor += dda.minorStep;
        if constexpr (Gouraud) {
            for (int i = 0; i < 3; ++i) channels[i] += channelSteps[i];
        }
        if constexpr (DepthTested) depth = StepDepth(depth, dda.depthStep);
    }
}

}  // namespace

void RasterLineFlatAA() { RasterAntialiasedLine<false, false>(); }
void RasterLineFlatZAA() { RasterAntialiasedLine<false, true>(); }
void RasterLineGouraudAA() { RasterAntialiasedLine<true, false>(); }
void RasterLineGouraudZAA() { RasterAntialiasedLine<true, true>(); }
