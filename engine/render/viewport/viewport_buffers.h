// Buffer and geometry helpers shared by the viewport functions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kiro/viewport.h"

// Pixel count of a float size: rounded to nearest, ties to even; negative or invalid sizes give 0.
int32_t ViewportPixels(float size);

// width, height, centre, aspect, ySign and reserved from a new buffer size.
void SetViewportGeometry(Viewport *viewport, float width, float height);

// A zero-filled depth buffer of rowLength x rows words, or null (also when the size overflows).
DepthBufferValue *AllocateDepthBuffer(uint32_t rowLength, int32_t rows);

// The depth row length a viewport needs: the frame-buffer pitch, and at least the width.
uint32_t DepthRowLengthFor(const Viewport *viewport);

// Sets count words from dest to value, the same words as a word-by-word fill. A band is whole rows of a
// frame, mostly more than the caches hold: the C library's fills write it in wide stores, and memset
// (taken when the four bytes are equal, as for the usual depth value 0) writes whole lines without
// reading them in first, which leaves the frame drawn after the clear more of the memory's time.
void FillBandWords(uint32_t *dest, uint32_t value, size_t count);

// Fills the scissor rows (scissorY0 to scissorY1) of a buffer whose rows are rowLength words long;
// the band never reaches past the buffer's rowLength x round(height) words.
void ClearScissorBand(const Viewport *viewport, uint32_t *buffer, uint32_t rowLength, uint32_t value);

inline bool IsSuperSampled(const Viewport *viewport) { return (viewport->flags & VIEWPORT_SUPERSAMPLED) != 0; }
