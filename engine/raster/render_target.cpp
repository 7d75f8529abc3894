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
