// Supersampling: the double-size buffer, switching it on and off, and the down-sampling filters.
#include "kiro/memory.h"
#include "kiro/viewport.h"
#include "render/viewport/viewport_buffers.h"

#include "core/fixed.h"

namespace {

constexpr uint32_t ModeFlag(int32_t mode) {
    return mode == 1 ? VIEWPORT_SUPERSAMPLE_DIAGONAL : VIEWPORT_SUPERSAMPLE_BOX;
}

void ScaleScissor(Viewport *viewport, float scale) {
    viewport->scissorX0 *= scale;
    viewport->scissorX1 *= scale;
    viewport->scissorY0 *= scale;
    viewport->scissorY1 *= scale;
}

// Replaces the depth buffer by one of the current size (cleared over the band); without memory the
// viewport goes on without one.
void ResizeDepthBuffer(Viewport *viewport, DepthBufferValue *prepared) {
    ReleaseDepthBuffer(viewport->depthBuffer);
    viewport->depthBuffer = nullptr;
    viewport->depthRowLength = 0;
    viewport->flags &= ~VIEWPORT_DEPTH_FLAGS;
    const uint32_t rowLength = DepthRowLengthFor(viewport);
    if (prepared == nullptr) prepared = AllocateDepthBuffer(rowLength, ViewportPixels(viewport->height));
    if (prepared == nullptr) return;
    viewport->depthBuffer = prepared;
    viewport->depthRowLength = rowLength;
    viewport->flags |= VIEWPORT_DEPTH_FLAGS;
    ClearScissorBand(viewport, prepared, rowLength, 0);
}

// Switching on allocates both new buffers before anything changes, so that a failure leaves the
// viewport exactly as it was (not supersampled, drawing into its target).
int32_t SwitchSuperSamplingOn(Viewport *viewport, int32_t mode) {
    const int32_t iw = ViewportPixels(viewport->width);
    const int32_t ih = ViewportPixels(viewport->height);
    if (iw > INT32_MAX / 2 || ih > INT32_MAX / 2) return 0;  // doubled, a side would be no count (0 x 2^30)
    const uint64_t pixels =
        static_cast<uint64_t>(2 * static_cast<int64_t>(iw)) * static_cast<uint64_t>(2 * static_cast<int64_t>(ih));
    // Compared before it is multiplied again: the byte count of two sizes near 2^30 wraps to 0.
    if (pixels > UINT32_MAX / sizeof(TrueColorPixel)) return 0;
    TrueColorPixel *buffer =
        static_cast<TrueColorPixel *>(AllocateMemory(static_cast<uint32_t>(pixels * sizeof(TrueColorPixel))));
    if (buffer == nullptr) return 0;
    DepthBufferValue *depth = nullptr;
    if (viewport->depthBuffer != nullptr) {
        depth = AllocateDepthBuffer(static_cast<uint32_t>(2 * iw), 2 * ih);
        if (depth == nullptr) {
            FreeMemory(buffer);
            return 0;
        }
    }
    viewport->keptPitch = viewport->pitch;
    viewport->pitch = static_cast<uint32_t>(2 * iw);
    viewport->keptTarget = viewport->frameBuffer;
    viewport->frameBuffer = buffer;
    SetViewportGeometry(viewport, static_cast<float>(2 * iw), static_cast<float>(2 * ih));
    ScaleScissor(viewport, 2.0f);
    viewport->flags |= ModeFlag(mode);
    if (depth != nullptr) ResizeDepthBuffer(viewport, depth);
    return 1;
}

void SwitchSuperSamplingOff(Viewport *viewport) {
    FreeMemory(viewport->frameBuffer);
    viewport->frameBuffer = viewport->keptTarget;
    viewport->keptTarget = nullptr;
    viewport->pitch = viewport->keptPitch;
    viewport->flags &= ~VIEWPORT_SUPERSAMPLED;
    SetViewportGeometry(viewport, viewport->width * 0.5f, viewport->height * 0.5f);
    ScaleScissor(viewport, 0.5f);
    if (viewport->depthBuffer != nullptr) ResizeDepthBuffer(viewport, nullptr);
}

// Per-channel averages; the sums keep 9 (two samples) or 10 (four) bits per channel, so no channel
// carries into the next, and the top byte of the result is 0.
inline TrueColorPixel Average2(TrueColorPixel a, TrueColorPixel b) {
    const uint32_t redBlue = ((a & 0xFF00FFu) + (b & 0xFF00FFu)) >> 1;
    const uint32_t green = ((a & 0xFF00u) + (b & 0xFF00u)) >> 1;
    return (redBlue & 0xFF00FFu) | (green & 0xFF00u);
}

inline TrueColorPixel Average4(TrueColorPixel a, TrueColorPixel b, TrueColorPixel c, TrueColorPixel d) {
    const uint32_t redBlue = ((a & 0xFF00FFu) + (b & 0xFF00FFu) + (c & 0xFF00FFu) + (d & 0xFF00FFu)) >> 2;
    const uint32_t green = ((a & 0xFF00u) + (b & 0xFF00u) + (c & 0xFF00u) + (d & 0xFF00u)) >> 2;
    return (redBlue & 0xFF00FFu) | (green & 0xFF00u);
}

}  // namespace

extern "C" {

KIRO_API int32_t SetViewportSuperSampleState(Viewport *viewport, int32_t mode) {
    const bool superSampled = IsSuperSampled(viewport);
    if (mode == 1 || mode == 2) {
        if (!superSampled) return SwitchSuperSamplingOn(viewport, mode);
        if (mode == 1 && (viewport->flags & VIEWPORT_SUPERSAMPLE_BOX) != 0)
            viewport->flags = (viewport->flags & ~VIEWPORT_SUPERSAMPLE_BOX) | VIEWPORT_SUPERSAMPLE_DIAGONAL;
        if (mode == 2 && (viewport->flags & VIEWPORT_SUPERSAMPLE_DIAGONAL) != 0)
            viewport->flags = (viewport->flags & ~VIEWPORT_SUPERSAMPLE_DIAGONAL) | VIEWPORT_SUPERSAMPLE_BOX;
        return 1;
    }
    if (mode == 0) {
        if (superSampled) SwitchSuperSamplingOff(viewport);
        return 0;
    }
    return superSampled ? 1 : 0;
}

KIRO_API void DownSampleAAViewport(Viewport *viewport) {
    if (!IsSuperSampled(viewport) || viewport->keptTarget == nullptr || viewport->frameBuffer == nullptr) return;
    const int32_t tw = ViewportPixels(viewport->width) >> 1;
    const int32_t th = kiro_round_to_int(viewport->scissorY1 - viewport->scissorY0) >> 1;
    if (tw <= 0 || th <= 0) return;
    const int32_t sourceRow = kiro_round_to_int(viewport->scissorY0);
    const int32_t targetRow = -kiro_round_to_int(-viewport->scissorY0 * 0.5f);
    const bool box = (viewport->flags & VIEWPORT_SUPERSAMPLE_BOX) != 0;
    const int64_t pitch = viewport->pitch;
    const int64_t keptPitch = viewport->keptPitch;
    for (int32_t j = 0; j < th; ++j) {
        const TrueColorPixel *s0 = viewport->frameBuffer + (sourceRow + 2 * static_cast<int64_t>(j)) * pitch;
        const TrueColorPixel *s1 = s0 + pitch;
        TrueColorPixel *out = viewport->keptTarget + (targetRow + static_cast<int64_t>(j)) * keptPitch;
        const bool lastRow = j == th - 1;
        for (int32_t i = 0; i < tw; ++i) {
            const int32_t x = 2 * i;
            if (i == tw - 1) {
                // The last column (the band's corner included) averages the vertical pair.
                out[i] = Average2(s0[x], s1[x]);
            } else if (lastRow) {
                out[i] = Average2(s0[x], s0[x + 1]);
            } else if (box) {
                out[i] = Average4(s0[x], s0[x + 1], s1[x], s1[x + 1]);
            } else {
                out[i] = Average2(s0[x], s1[x + 1]);
            }
        }
    }
}
}
