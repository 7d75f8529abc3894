// The state one frame of DrawScene shares between its stages.
#include "render/frame_state.h"

FrameClipRectangle FrameClipRect;
Viewport *FrameViewport = nullptr;
Camera *FrameCamera = nullptr;
