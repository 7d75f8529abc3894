// Sizing, allocating and band-clearing the viewport's buffers.
#include "render/viewport/viewport_buffers.h"

#include <cstddef>
#include <cstring>
#include <cwchar>

#include "core/fixed.h"
#include "kiro/memory.h"

int32_t ViewportPixels(float size) {
    // Beyond the 32-bit range the conversion gives INT32_MIN, which would count as no pixels: buffers
    // would be laid out for none while the scissor reaches as far as the size. Such a size counts as
    // the most pixels a count holds instead, whose buffers cannot be had.
    if (size >= 2147483648.0f) return INT32_MAX;
    const int32_t pixels = kiro_round_to_int(size);
    return pixels > 0 ? pixels : 0;
}

void SetViewportGeometry(Viewport *viewport, float width, float height) {
    viewport->width = width;
    viewport->height = height;
    viewport->centreX = width * 0.5f;
    viewport->centreY = height * 0.5f;
    viewport->aspect = -(height * 4.0f) / (width * 3.0f);
    viewport->ySign = -1.0f;
    viewport->reserved = 0;
}

DepthBufferValue *AllocateDepthBuffer(uint32_t rowLength, int32_t rows) {
    if (rows < 0) return nullptr;
    const uint64_t bytes = static_cast<uint64_t>(rowLength) * static_cast<uint64_t>(rows) * sizeof(DepthBufferValue);
    if (bytes + DepthBufferLead > UINT32_MAX) return nullptr;
    auto *block = static_cast<uint8_t *>(AllocateMemory(static_cast<uint32_t>(bytes + DepthBufferLead)));
    if (block == nullptr) return nullptr;
    return reinterpret_cast<DepthBufferValue *>(block + DepthBufferLead);
}

void ReleaseDepthBuffer(DepthBufferValue *buffer) {
    if (buffer == nullptr) return;
    FreeMemory(reinterpret_cast<uint8_t *>(buffer) - DepthBufferLead);
}

uint32_t DepthRowLengthFor(const Viewport *viewport) {
    const uint32_t width = static_cast<uint32_t>(ViewportPixels(viewport->width));
    return viewport->pitch > width ? viewport->pitch : width;
}

void FillBandWords(uint32_t *dest, uint32_t value, size_t count) {
    static_assert(sizeof(wchar_t) == sizeof(uint32_t), "wmemset sets 32-bit words");
    if (value == (value & 0xFFu) * 0x01010101u) {
        std::memset(dest, static_cast<int>(value & 0xFFu), count * sizeof(uint32_t));
    } else {
        std::wmemset(reinterpret_cast<wchar_t *>(dest), static_cast<wchar_t>(value), count);
    }
}

void ClearScissorBand(const Viewport *viewport, uint32_t *buffer, uint32_t rowLength, uint32_t value) {
    if (buffer == nullptr) return;
    const float length = static_cast<float>(rowLength);
    const int32_t firstRow = kiro_round_to_int(viewport->scissorY0);
    const int32_t start = kiro_round_to_int(static_cast<float>(firstRow) * length);
    int32_t count = kiro_round_to_int((viewport->scissorY1 - viewport->scissorY0) * length);
    if (start < 0 || count <= 0) return;
    // The rounded band may begin or end past the buffer (a fractional scissor in its last row): it
    // ends at the buffer's last word.
    const int64_t words = static_cast<int64_t>(rowLength) * ViewportPixels(viewport->height);
    if (start >= words) return;
    if (count > words - start) count = static_cast<int32_t>(words - start);
    FillBandWords(buffer + start, value, static_cast<size_t>(count));
}
