// Sizing, allocating and band-clearing the viewport's buffers.
#include "render/viewport/viewport_buffers.h"

#include <cmath>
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

namespace {

// Words of a band's float size, rounded to nearest (ties to even); 0 for none or not a number.
int64_t BandWords(float words) {
    if (!(words > 0.0f)) return 0;
    if (words >= 9.0e18f) return INT64_MAX;
    return static_cast<int64_t>(std::nearbyint(static_cast<double>(words)));
}

}  // namespace

void ClearScissorBand(const Viewport *viewport, uint32_t *buffer, uint32_t rowLength, uint32_t value) {
    if (buffer == nullptr) return;
    // The band is counted in words of the picture, rows of the viewport's width: from the first
    // scissor row on, (scissorY1 - scissorY0) rows of it, the last one cut short when the scissor ends
    // inside a row. Each of its rows is cleared over the width (never past the row length, as no row
    // of the buffer reaches further) at its own place, rows apart by the row length: a target that is
    // a window of a larger image keeps the pixels beside the window, and a buffer that ends with its
    // last row's pixels is not written past. Offsets are 64-bit: a row of a pitch near 2^31 bytes
    // lies past the 32-bit range of words.
    const int64_t width = ViewportPixels(viewport->width);
    const int64_t rows = ViewportPixels(viewport->height);
    const int32_t firstRow = kiro_round_to_int(viewport->scissorY0);
    const int64_t count = BandWords((viewport->scissorY1 - viewport->scissorY0) * static_cast<float>(width));
    const int64_t length = width < rowLength ? width : rowLength;
    if (firstRow < 0 || firstRow >= rows || count <= 0 || length <= 0) return;
    // Whole rows, then what the band takes of the next one; the band ends at the buffer's last row (a
    // fractional scissor in its last row rounds past it).
    int64_t wholeRows = count / width;
    int64_t rest = count % width;
    if (wholeRows >= rows - firstRow) {
        wholeRows = rows - firstRow;
        rest = 0;
    }
    uint32_t *row = buffer + static_cast<int64_t>(firstRow) * rowLength;
    if (length == rowLength) {
        FillBandWords(row, value, static_cast<size_t>(wholeRows * length));  // rows without a gap: one fill
        row += wholeRows * length;
    } else {
        for (int64_t y = 0; y < wholeRows; ++y, row += rowLength)
            FillBandWords(row, value, static_cast<size_t>(length));
    }
    if (rest > 0) FillBandWords(row, value, static_cast<size_t>(rest < length ? rest : length));
}
