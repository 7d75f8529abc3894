// What one frame of DrawScene shares between the scene pass, the projectors and the mesh processors.
#pragma once

#include "kiro/camera.h"
#include "kiro/viewport.h"

// The clip rectangle the projectors and culling tests compute outcodes against: the rasterizer's
// clip rectangle as it stood when the frame began.
struct FrameClipRectangle {
    float xmin;
    float xmax;
    float ymin;
    float ymax;
};

extern FrameClipRectangle FrameClipRect;
extern Viewport *FrameViewport;  // the scene's viewport while its frame is built
extern Camera *FrameCamera;      // the scene's active camera while its frame is built

// Outcode bits 16 to 128 of a screen point: x is tested against the left side first, y against the top.
inline uint32_t ComputeScreenOutcode(float x, float y, const FrameClipRectangle &rect) {
    // A NaN (a vertex far beyond the float range once transformed) counts as left of and above the
    // rectangle: it must be clipped, never handed to an entry as inside.
    uint32_t code = 0;
    if (!(x >= rect.xmin)) {
        code |= 16;
    } else if (x > rect.xmax) {
        code |= 32;
    }
    if (!(y >= rect.ymin)) {
        code |= 64;
    } else if (y > rect.ymax) {
        code |= 128;
    }
    return code;
}
