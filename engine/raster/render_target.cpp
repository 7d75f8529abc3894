// The current render target and the clip rectangle that the clipper, points and lines test against.
#include "raster/render_target.h"

Viewport *CurrentViewport = nullptr;
Camera *CurrentCamera = nullptr;
ClipperInfo CurrentClipper = {};

void SetClipperFromViewport(const Viewport *viewport) {
    CurrentClipper.xmin = viewport->scissorX0;
    CurrentClipper.xmax = viewport->scissorX1;
    CurrentClipper.ymin = viewport->scissorY0;
    CurrentClipper.ymax = viewport->scissorY1;
    CurrentClipper.xmaxInner = CurrentClipper.xmax - 1.0f;
    CurrentClipper.ymaxInner = CurrentClipper.ymax - 1.0f;
}

Viewport *DrawableCurrentViewport() {
    Viewport *viewport = CurrentViewport;
    if (viewport == nullptr || !(viewport->flags & VIEWPORT_DRAWABLE) || viewport->frameBuffer == nullptr)
        return nullptr;
    return viewport;
}

void ForgetCurrentViewport(const Viewport *viewport) {
    if (CurrentViewport == viewport) CurrentViewport = nullptr;
}

void ForgetCurrentCamera(const Camera *camera) {
    if (CurrentCamera == camera) CurrentCamera = nullptr;
}

namespace {

// A value limited to [0, limit]; one that is not a number counts as 0.
inline float WithinBuffer(float value, float limit) {
    return !(value >= 0.0f) ? 0.0f : (value > limit ? limit : value);
}

}  // namespace

ClientClipScope::ClientClipScope(const Viewport &viewport) : kept_(CurrentClipper) {
    const float width = viewport.width;
    const float height = viewport.height;
    ClipperInfo &clip = CurrentClipper;
    clip.xmin = WithinBuffer(clip.xmin, width);
    clip.xmax = WithinBuffer(clip.xmax, width);
    clip.ymin = WithinBuffer(clip.ymin, height);
    clip.ymax = WithinBuffer(clip.ymax, height);
    // The lines' last column and row: at most the buffer's last ones (below 0 nothing is drawn).
    if (!(clip.xmaxInner <= width - 1.0f)) clip.xmaxInner = width - 1.0f;
    if (!(clip.ymaxInner <= height - 1.0f)) clip.ymaxInner = height - 1.0f;
}
