// The target every drawing routine writes into: the current viewport, the camera whose near and far
// planes the clippers use, and the clip rectangle of the buffer being drawn (one engine, one thread).
//
// One set for the whole engine: SetRenderInfos makes a viewport and camera current, DrawScene does so
// for its frame, and the scene pass, the projectors, the clippers, the lines and the triangle set-ups
// all read the same three.
#pragma once

#include <cstdint>

#include "kiro/camera.h"
#include "kiro/render_state.h"
#include "kiro/viewport.h"

extern Viewport *CurrentViewport;   // target of every drawing routine
extern Camera *CurrentCamera;       // near and far planes for the clippers; null for 2D drawing
extern ClipperInfo CurrentClipper;  // the clip rectangle of the current frame buffer

// ClipperInfo from the viewport's scissor (in pixels of the buffer being drawn).
void SetClipperFromViewport(const Viewport *viewport);

// Outcode bits 16 to 128 of a screen point: x is tested against the left side first, y against the top.
inline uint32_t ComputeScreenOutcode(float x, float y, const ClipperInfo &rect) {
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
