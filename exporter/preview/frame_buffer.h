// The preview's frame buffers: 32-bit pixels that engine viewports render into and one GDI call shows.
#pragma once

#include <cstdint>

#include <windows.h>

#include "engine_access.h"

// PreviewFrameBuffer::flags bits.
constexpr uint32_t FRAME_BUFFER_BORROWED = 0x1;  // the pixels are not freed with the record
constexpr uint32_t FRAME_BUFFER_32BIT = 0x2;     // 32-bit TrueColorPixels

struct PreviewFrameBuffer {
    int32_t x;  // where pixel (0, 0) lands in the window's client area
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t pitch;           // bytes per row: width x 4
    TrueColorPixel *pixels;  // width x height, rows top to bottom without gaps
    HWND window;             // the window the buffer is shown in
    uint32_t flags;          // FRAME_BUFFER_*
};

// A buffer of zero pixels shown at (x, y) of window; null when the size is not positive or the pixels
// cannot be allocated (their byte count must fit the engine allocator's 32-bit size).
PreviewFrameBuffer *CreatePreviewFrameBuffer(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags,
                                             HWND window);
// Frees the pixels unless borrowed, then the record; nothing for null.
void FreePreviewFrameBuffer(PreviewFrameBuffer *buffer);
// Every pixel = value.
void ClearPreviewFrameBuffer(PreviewFrameBuffer *buffer, TrueColorPixel value);
// Copies the texture's width x height texels to the start of the buffer; a texture larger than the
// buffer is cut to the buffer's pixel count.
void CopyTextureToPreviewFrameBuffer(PreviewFrameBuffer *buffer, const Texture *texture);
// Shows the buffer one to one at (x, y) of its window's client area: a top-down 32-bit DIB with
// the masks 0xFF0000, 0xFF00 and 0xFF, copied by StretchDIBits.
void BlitPreviewFrameBuffer(const PreviewFrameBuffer *buffer);

TrueColorPixel *GetPreviewFrameBufferPixels(const PreviewFrameBuffer *buffer);
int32_t GetPreviewFrameBufferWidth(const PreviewFrameBuffer *buffer);
int32_t GetPreviewFrameBufferHeight(const PreviewFrameBuffer *buffer);
