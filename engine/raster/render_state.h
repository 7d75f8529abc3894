// The render state: the target every drawing routine writes into, the current viewport, the camera
// whose near and far planes the clippers use, and the clip rectangle of the buffer being drawn (one
// engine, one thread).
//
// One set for the whole engine: SetRenderInfos (kiro/render_state.h, defined with these) makes a viewport
// and camera current, DrawScene does so for its frame, and the scene pass, the projectors, the clippers,
// the lines and the triangle set-ups all read the same three.
#pragma once

#include <cstdint>

#include "kiro/camera.h"
#include "kiro/render_state.h"
#include "kiro/viewport.h"

extern Viewport *CurrentViewport;   // target of every drawing routine; null for none
extern Camera *CurrentCamera;       // near and far planes for the clippers; null for 2D drawing or none
extern ClipperInfo CurrentClipper;  // the clip rectangle of the current frame buffer

// ClipperInfo from the viewport's scissor (in pixels of the buffer being drawn).
void SetClipperFromViewport(const Viewport *viewport);

// The current viewport when it can be drawn into (it has the drawable bit and a frame buffer); null
// when there is none or it cannot.
Viewport *DrawableCurrentViewport();

// A viewport or camera about to be freed leaves the render state when it names it: the state names
// none, and every routine that reads it draws nothing until a frame or a client makes another current.
void ForgetCurrentViewport(const Viewport *viewport);
void ForgetCurrentCamera(const Camera *camera);

// A client's call that draws in the current state (its own queue walk, a wire triangle) clips inside
// the current viewport's buffer, whatever came since the state was set: the viewport may have been
// resized (supersampling switched off), or a 2D call on a larger viewport left the clip rectangle, or
// the lines' edges of it, at that viewport's size. For the scope's duration the clip rectangle is
// limited to the buffer; afterwards the client's own is back, as it set it.
class ClientClipScope {
public:
    explicit ClientClipScope(const Viewport &viewport);
    ~ClientClipScope() { CurrentClipper = kept_; }
    ClientClipScope(const ClientClipScope &) = delete;
    ClientClipScope &operator=(const ClientClipScope &) = delete;

private:
    ClipperInfo kept_;
};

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
