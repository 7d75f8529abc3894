// The render state of the 2D drawing calls: for the duration of a call the given viewport is current
// (with a null camera and its scissor as the clip rectangle); afterwards the previous current
// viewport is current again, while the camera stays null and the clip rectangle stays this viewport's.
#pragma once

#include "raster/render_state.h"

class Draw2DScope {
public:
    explicit Draw2DScope(Viewport *viewport) : previous_(CurrentViewport) { SetRenderInfos(viewport, nullptr); }
    ~Draw2DScope() { CurrentViewport = previous_; }
    Draw2DScope(const Draw2DScope &) = delete;
    Draw2DScope &operator=(const Draw2DScope &) = delete;

private:
    Viewport *previous_;
};
