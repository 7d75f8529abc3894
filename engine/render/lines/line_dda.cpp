// The line DDA: major axis, direction, 12.20 start, end and minor step, and the colour and depth
// gradients per major pixel.
#include <cmath>

#include "core/fixed.h"
#include "render/lines/line_state.h"

LineState theLineState;

int64_t LineRoundToFixed64(float scaled) {
    if (scaled >= -2147483648.0f && scaled < 2147483648.0f) return kiro_round_to_int(scaled);
    if (!(scaled >= -9.2e18f && scaled <= 9.2e18f)) return 0;
    return static_cast<int64_t>(scaled);  // whole already: no rounding needed
}

namespace {

constexpr float FixedScale = 1048576.0f;     // 2^20
constexpr float ColorScale = 1073741824.0f;  // 2^30

inline float Major(const LineVertex &v, bool xMajor) { return xMajor ? v.screenX : v.screenY; }
inline float Minor(const LineVertex &v, bool xMajor) { return xMajor ? v.screenY : v.screenX; }

inline void Channels(const LineVertex &v, float out[3]) {
    out[0] = v.red;
    out[1] = v.green;
    out[2] = v.blue;
}

}  // namespace

void SetupLineDDA(const LineVertex *a, const LineVertex *b) {
    LineState &ls = theLineState;
    LineDDA &dda = ls.dda;
    // The line always starts from its right end (b when both have the same x).
    const LineVertex &p0 = a->screenX > b->screenX ? *a : *b;
    const LineVertex &p1 = a->screenX > b->screenX ? *b : *a;
    const float dx = p1.screenX - p0.screenX;
    const float dy = p1.screenY - p0.screenY;
    dda.xMajor = std::fabs(dx) > std::fabs(dy);
    dda.decreasing = dda.xMajor ? dx < 0.0f : dy < 0.0f;

    const bool xMajor = dda.xMajor;
    dda.majorStart = LineRoundToFixed64(Major(p0, xMajor) * FixedScale);
    dda.minorStart = LineRoundToFixed64(Minor(p0, xMajor) * FixedScale);
    dda.majorEnd = LineRoundToFixed64(Major(p1, xMajor) * FixedScale);
    const float length = std::fabs(Major(p1, xMajor) - Major(p0, xMajor));
    const bool zeroLength = length == 0.0f;
    const float inv = zeroLength ? 0.0f : 1.0f / length;
    dda.minorStep = zeroLength ? 0 : kiro_round_to_int(inv * (Minor(p1, xMajor) - Minor(p0, xMajor)) * FixedScale);

    if (ls.gouraud) {
        float c0[3], c1[3];
        Channels(p0, c0);
        Channels(p1, c1);
        for (int i = 0; i < 3; ++i) {
            dda.colorStart[i] = kiro_round_to_int(c0[i] * ColorScale);
            dda.colorStep[i] = zeroLength ? 0 : kiro_round_to_int((c1[i] - c0[i]) * inv * ColorScale);
        }
    } else {
        // Without colour gradients a Gouraud rasteriser draws the flat colour, never a stale one.
        for (int i = 0; i < 3; ++i) {
            dda.colorStart[i] = ls.flatChannel[i];
            dda.colorStep[i] = 0;
        }
    }

    if (ls.depthTested) {
        const float start = p0.w * ColorScale;
        const float step = (p1.w - p0.w) * inv * ColorScale;
        dda.depthStart = kiro_round_to_int(start);
        dda.depthStep = zeroLength ? 0 : kiro_round_to_int(step);
    } else {
        dda.depthStart = 0;
        dda.depthStep = 0;
    }
}
