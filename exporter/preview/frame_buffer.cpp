// The preview's frame buffers: allocation, clearing, the checker copy and the blit to the window.
#include "preview/frame_buffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// The bytes of width x height pixels, or 0 when they do not fit the 32-bit counts of the engine's
// allocator and memory routines.
int32_t PixelBytes(int32_t width, int32_t height) {
    // A zero or negative side gives 0, which CreatePreviewFrameBuffer takes as failure and the
    // fill and copy calls take as nothing to do.
    if (width <= 0 || height <= 0) return 0;
    // The sides are widened before multiplying, since a 32-bit product could wrap to a small,
    // plausible size. 512 x 384 gives 786432 bytes.
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u;
    return bytes > static_cast<uint64_t>(INT32_MAX) ? 0 : static_cast<int32_t>(bytes);
}

// A BITMAPINFO of a BI_BITFIELDS DIB: the header, then the red, green and blue masks.
struct BitfieldsInfo {
    BITMAPINFOHEADER header;
    DWORD masks[3];
};

}  // namespace

PreviewFrameBuffer *CreatePreviewFrameBuffer(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags,
                                             HWND window) {
    const int32_t bytes = PixelBytes(width, height);
    if (bytes == 0) return nullptr;
    auto *buffer = static_cast<PreviewFrameBuffer *>(AllocateMemory(sizeof(PreviewFrameBuffer)));
    if (buffer == nullptr) return nullptr;
    buffer->pixels = static_cast<TrueColorPixel *>(AllocateMemory(static_cast<uint32_t>(bytes)));
    if (buffer->pixels == nullptr) {
        // The record is already allocated here, so it must go back before the null return.
        FreeMemory(buffer);
        return nullptr;
    }
    buffer->x = x;
    buffer->y = y;
    buffer->width = width;
    buffer->height = height;
    buffer->pitch = width * 4;
    buffer->window = window;
    buffer->flags = flags;
    return buffer;
}

void FreePreviewFrameBuffer(PreviewFrameBuffer *buffer) {
    if (buffer == nullptr) return;
    // The pixels go first because their pointer and the borrowed bit are both read from the
    // record.
    if (!(buffer->flags & FRAME_BUFFER_BORROWED)) FreeMemory(buffer->pixels);
    FreeMemory(buffer);
}

void ClearPreviewFrameBuffer(PreviewFrameBuffer *buffer, TrueColorPixel value) {
    if (buffer == nullptr) return;
    FillMemory32(buffer->pixels, value, PixelBytes(buffer->width, buffer->height));
}

void CopyTextureToPreviewFrameBuffer(PreviewFrameBuffer *buffer, const Texture *texture) {
    if (buffer == nullptr || texture == nullptr || texture->pixels == nullptr) return;
    // The smaller byte count wins, and a size that PixelBytes rejects copies nothing. The copy is
    // one run of bytes, not row by row, so rows line up only when both widths are equal: a 1024 x
    // 768 texture over a 512 x 384 buffer would give its first 192 rows, each spread over two
    // buffer rows.
    const int32_t bytes =
        std::min(PixelBytes(texture->width, texture->height), PixelBytes(buffer->width, buffer->height));
    CopyMemoryBlock(buffer->pixels, texture->pixels, bytes);
}

void BlitPreviewFrameBuffer(const PreviewFrameBuffer *buffer) {
    if (buffer == nullptr) return;
    HDC dc = GetDC(buffer->window);
    BitfieldsInfo info = {};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = buffer->width;
    info.header.biHeight = -buffer->height;  // rows top-down
    info.header.biPlanes = 1;
    info.header.biBitCount = 32;
    info.header.biCompression = BI_BITFIELDS;
    info.header.biSizeImage = 0;
    info.header.biXPelsPerMeter = 72;
    info.header.biYPelsPerMeter = 72;
    info.masks[0] = 0xFF0000;
    info.masks[1] = 0xFF00;
    info.masks[2] = 0xFF;
    // BI_BITFIELDS makes GDI read three colour masks right after the header, where BITMAPINFO
    // keeps its colour table, so BitfieldsInfo can be passed through the cast. Source and
    // destination sizes are equal, so nothing is scaled.
    StretchDIBits(dc, buffer->x, buffer->y, buffer->width, buffer->height, 0, 0, buffer->width, buffer->height,
                  buffer->pixels, reinterpret_cast<const BITMAPINFO *>(&info), DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(buffer->window, dc);
}

// The three getters read the record directly and need a non-null buffer, unlike the functions
// above.
TrueColorPixel *GetPreviewFrameBufferPixels(const PreviewFrameBuffer *buffer) { return buffer->pixels; }
int32_t GetPreviewFrameBufferWidth(const PreviewFrameBuffer *buffer) { return buffer->width; }
int32_t GetPreviewFrameBufferHeight(const PreviewFrameBuffer *buffer) { return buffer->height; }
