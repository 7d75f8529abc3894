// What every line set-up writes into the line state before the first line: target, colour, blend.
#include "core/fixed.h"
#include "kiro/material.h"
#include "kiro/viewport.h"
#include "render/lines/line_state.h"

namespace {

constexpr float InverseChannel = 0.003921569f;  // 1/255 in single precision
constexpr float ColorScale = 1073741824.0f;     // 2^30

}  // namespace

void SetLineTarget(const Viewport *viewport, bool withDepth) {
    LineState &ls = theLineState;
    ls.frameBuffer = viewport->frameBuffer;
    ls.pitch = static_cast<int32_t>(viewport->pitch);
    // Never a stale buffer: lines without a depth buffer get none, and the depth-tested rasterisers
    // then draw nothing.
    ls.depthBuffer = withDepth ? viewport->depthBuffer : nullptr;
    const int32_t width = kiro_round_to_int(viewport->width);
    const int32_t height = kiro_round_to_int(viewport->height);
    // A row never reaches past the pitch, whatever the width says.
    const int32_t rowLength = width < ls.pitch ? width : ls.pitch;
    ls.bufferWidth = rowLength > 0 ? rowLength : 0;
    ls.bufferHeight = height > 0 ? height : 0;
}

float LineChannel(TrueColorPixel color, int32_t shift) {
    return static_cast<float>((color >> shift) & 0xFFu) * InverseChannel;
}

void SetLineFlatColor(TrueColorPixel color) {
    LineState &ls = theLineState;
    ls.flatColor = color;
    const int32_t shifts[3] = {16, 8, 0};
    for (int i = 0; i < 3; ++i) ls.flatChannel[i] = kiro_round_to_int(LineChannel(color, shifts[i]) * ColorScale);
}

void SetLineBlend(const Material *material) {
    LineState &ls = theLineState;
    if (material == nullptr) {
        ls.alphaMode = AlphaModeNone;  // the alpha level keeps its last value
        return;
    }
    ls.alphaMode = material->alphaMode;
    ls.alphaLevel = material->alphaLevel;
}
