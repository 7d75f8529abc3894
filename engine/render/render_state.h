// The renderer's current target, camera and clip rectangle (one engine instance, one thread).
#pragma once

#include "kiro/render_state.h"
#include "kiro/viewport.h"

extern Viewport *CurrentViewport;    // target of every drawing routine
extern Camera *CurrentCamera;        // near and far planes for the clippers; null for 2D drawing
extern ClipperInfo CurrentClipper;   // the clip rectangle of the current frame buffer

// ClipperInfo from the viewport's scissor (in pixels of the buffer being drawn).
void SetClipperFromViewport(const Viewport *viewport);
