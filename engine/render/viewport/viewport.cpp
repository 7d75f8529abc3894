// Viewports: creation, the depth buffer, the scissor, layers, type and camera.
#include "kiro/viewport.h"
#include "kiro/material.h"
#include "kiro/memory.h"
#include "raster/render_state.h"
#include "render/viewport/viewport_buffers.h"

namespace {

void FreeDepthBuffer(Viewport *viewport) {
    ReleaseDepthBuffer(viewport->depthBuffer);
    viewport->depthBuffer = nullptr;
    viewport->depthRowLength = 0;
    viewport->flags &= ~VIEWPORT_DEPTH_FLAGS;
}

// A new depth buffer at the current size, cleared over the scissor band; false when out of memory.
bool CreateDepthBuffer(Viewport *viewport) {
    const uint32_t rowLength = DepthRowLengthFor(viewport);
    DepthBufferValue *buffer = AllocateDepthBuffer(rowLength, ViewportPixels(viewport->height));
    if (buffer == nullptr) return false;
    viewport->depthBuffer = buffer;
    viewport->depthRowLength = rowLength;
    viewport->flags |= VIEWPORT_DEPTH_FLAGS;
    ClearScissorBand(viewport, buffer, rowLength, 0);
    return true;
}

}  // namespace

extern "C" {

KIRO_API Viewport *CreateViewport(Texture *target, int32_t width, int32_t height, int32_t depth,
                                  int32_t superSampleMode) {
    // The viewport draws and clears its target's pixels in its own sizes: larger than a size the target
    // states, it would write past them. That is the caller's error, told as memory that cannot be had
    // is; so is a negative size, which no scissor lies inside (supersampling doubles it below the
    // buffer's start). A target may state only its pixels and pitch, its sizes left 0: the client then
    // answers for the rows. Rows a negative pitch runs backwards from would be stepped forwards, far
    // past the pixels, by the unsigned row length every writer uses.
    if (width < 0 || height < 0) return nullptr;
    if (target != nullptr) {
        if (target->pitch < 0) return nullptr;
        if (target->width != 0 && width > target->width) return nullptr;
        if (target->height != 0 && height > target->height) return nullptr;
    }
    Viewport *viewport = static_cast<Viewport *>(AllocateMemory(sizeof(Viewport)));
    if (viewport == nullptr) return nullptr;
    SetViewportGeometry(viewport, static_cast<float>(width), static_cast<float>(height));
    if (target != nullptr) {
        viewport->clearColor = TexelColorKey;
        viewport->pitch = static_cast<uint32_t>(target->pitch) >> 2;
        viewport->frameBuffer = target->pixels;
    }
    SetViewportScissor(viewport, 0.0f, viewport->width, 0.0f, viewport->height);
    viewport->flags = VIEWPORT_CREATED;
    SetViewportSuperSampleState(viewport, superSampleMode);
    if (depth == 1) {
        if (viewport->depthBuffer == nullptr) CreateDepthBuffer(viewport);
    } else {
        FreeDepthBuffer(viewport);
    }
    return viewport;
}

KIRO_API void DeleteViewport(Viewport *viewport) {
    if (viewport == nullptr) return;
    ForgetCurrentViewport(viewport);  // the state must not name a freed viewport
    ReleaseDepthBuffer(viewport->depthBuffer);
    if (IsSuperSampled(viewport)) FreeMemory(viewport->frameBuffer);
    FreeMemory(viewport);
}

KIRO_API int32_t SetViewportDepthState(Viewport *viewport, int32_t on) {
    if (on != 1) {
        FreeDepthBuffer(viewport);
        return 0;
    }
    if (viewport->depthBuffer != nullptr) return 1;
    return CreateDepthBuffer(viewport) ? 1 : 0;
}

KIRO_API void ClearViewportDepthBuffer(Viewport *viewport, uint32_t value) {
    ClearScissorBand(viewport, viewport->depthBuffer, viewport->depthRowLength, value);
}

KIRO_API void ClearViewportAABuffer(Viewport *viewport) {
    // Rows are stepped by the pitch and each cleared over the width: on a target whose rows are wider
    // than the picture, stepping by the width would clear rows above the band and leave its last rows
    // uncleared, and clearing whole pitches would clear the image beside a window of it.
    ClearScissorBand(viewport, viewport->frameBuffer, viewport->pitch, viewport->clearColor);
}

KIRO_API void SetViewportScissor(Viewport *viewport, float x0, float x1, float y0, float y1) {
    if (IsSuperSampled(viewport)) {
        x0 *= 2.0f;
        x1 *= 2.0f;
        y0 *= 2.0f;
        y1 *= 2.0f;
    }
    const float width = viewport->width;
    const float height = viewport->height;
    if (y1 > height || x1 > width) return;
    // A value that is not a number passes every comparison and would be kept, and every clip and
    // band after it would reach past the buffers: it is clamped to 0 as a value below the edge is,
    // so that the scissor always lies inside the viewport.
    auto clamp = [](float v, float limit) { return !(v >= 0.0f) ? 0.0f : (v > limit ? limit : v); };
    viewport->scissorX0 = clamp(x0, width);
    viewport->scissorX1 = clamp(x1, width);
    viewport->scissorY0 = clamp(y0, height);
    viewport->scissorY1 = clamp(y1, height);
}

KIRO_API void GetViewportScissor(Viewport *viewport, float *scissor) {
    const float scale = IsSuperSampled(viewport) ? 0.5f : 1.0f;
    scissor[0] = viewport->scissorX0 * scale;
    scissor[1] = viewport->scissorX1 * scale;
    scissor[2] = viewport->scissorY0 * scale;
    scissor[3] = viewport->scissorY1 * scale;
}

KIRO_API void SetViewportMaterial(Viewport *viewport, Material *material, int32_t which) {
    if (which == 1) viewport->foreground = material;
    else viewport->background = material;
}

KIRO_API Material *GetViewportMaterial(Viewport *viewport, int32_t which) {
    return which == 1 ? viewport->foreground : viewport->background;
}

// Only the types 1 to 3 are stored. The other bits of the flag word say which buffers the viewport
// owns: a word that set them would make it free a target's pixels as its supersampling buffer, or
// clear through them once freed. Any other value leaves the flags as they are.
KIRO_API void SetViewportType(Viewport *viewport, int32_t type) {
    if (type < 1 || type > 3) return;
    viewport->flags = (viewport->flags & ~VIEWPORT_TYPE_MASK) | static_cast<uint32_t>(type);
}

KIRO_API int32_t GetViewportType(Viewport *viewport) {
    return static_cast<int32_t>(viewport->flags & VIEWPORT_TYPE_MASK);
}

KIRO_API void SetViewportCamera(Viewport *viewport, Camera *camera) { viewport->camera = camera; }

KIRO_API Camera *GetViewportCamera(Viewport *viewport) { return viewport->camera; }
}
