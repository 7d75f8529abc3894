// The client's calls on the current render target: make a viewport and camera current, read the clip rectangle.
#include "raster/render_target.h"

extern "C" {

KIRO_API void SetRenderInfos(Viewport *viewport, Camera *camera) {
    CurrentViewport = viewport;
    CurrentCamera = camera;
    SetClipperFromViewport(viewport);
}

KIRO_API void GetClipperInfos(float *xmin, float *xmax, float *ymin, float *ymax) {
    *xmin = CurrentClipper.xmin;
    *xmax = CurrentClipper.xmax;
    *ymin = CurrentClipper.ymin;
    *ymax = CurrentClipper.ymax;
}
}
