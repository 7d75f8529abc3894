// The render state: the current render target and the clip rectangle that the clipper, points and lines
// test against, and the client's calls that make a viewport and camera current and read the rectangle.
#include "raster/render_state.h"

#include "core/camera_internal.h"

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

extern "C" {

KIRO_API void SetRenderInfos(Viewport *viewport, Camera *camera) {
    // The core tells the renderer of every camera it frees, so that the state never names a freed one.
    // Handed over here, where a camera becomes current, it is in place whatever the client called first.
    SetCameraDeletionNotice(ForgetCurrentCamera);
    CurrentViewport = viewport;
    CurrentCamera = camera;
    // No viewport makes the state name none, as a deleted one leaves it; the clip rectangle stays.
    if (viewport != nullptr) SetClipperFromViewport(viewport);
}

KIRO_API void GetClipperInfos(float *xmin, float *xmax, float *ymin, float *ymax) {
    *xmin = CurrentClipper.xmin;
    *xmax = CurrentClipper.xmax;
    *ymin = CurrentClipper.ymin;
    *ymax = CurrentClipper.ymax;
}
}
