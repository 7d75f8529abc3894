// The client's calls on the current render target: make a viewport and camera current, read the clip rectangle.
#include "core/camera_internal.h"
#include "raster/render_target.h"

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
