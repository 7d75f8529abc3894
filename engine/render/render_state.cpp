// The current render target and the clip rectangle that the clipper, points and lines test against.
#include "render/render_state.h"

// Keeps the target, camera and clip rectangle as globals that SetRenderInfos replaces together;
// the rectangle is a copy, so a later scissor change needs SetClipperFromViewport again.
Viewport *CurrentViewport = nullptr;
Camera *CurrentCamera = nullptr;
ClipperInfo CurrentClipper = {};

void SetClipperFromViewport(const Viewport *viewport) {
    CurrentClipper.xmin = viewport->scissorX0;
    CurrentClipper.xmax = viewport->scissorX1;
    CurrentClipper.ymin = viewport->scissorY0;
    CurrentClipper.ymax = viewport->scissorY1;
    // Derived from the maximum just stored, so it must follow that assignment: 640 gives 639.
    CurrentClipper.xmaxInner = CurrentClipper.xmax - 1.0f;
    CurrentClipper.ymaxInner = CurrentClipper.ymax - 1.0f;
}

extern "C" {

KIRO_API void SetRenderInfos(Viewport *viewport, Camera *camera) {
    CurrentViewport = viewport;
    CurrentCamera = camera;
    // Reads the viewport at once, so it must not be null.
    SetClipperFromViewport(viewport);
}

KIRO_API void GetClipperInfos(float *xmin, float *xmax, float *ymin, float *ymax) {
    *xmin = CurrentClipper.xmin;
    *xmax = CurrentClipper.xmax;
    *ymin = CurrentClipper.ymin;
    *ymax = CurrentClipper.ymax;
}

}
