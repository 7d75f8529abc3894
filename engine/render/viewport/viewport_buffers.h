// Buffer and geometry helpers shared by the viewport functions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kiro/viewport.h"

// Pixel count of a float size: rounded to nearest, ties to even; negative or invalid sizes give 0,
// sizes beyond the 32-bit range INT32_MAX.
int32_t ViewportPixels(float size);

// width, height, centre, aspect, ySign and reserved from a new buffer size.
void SetViewportGeometry(Viewport *viewport, float width, float height);

// Bytes of a depth buffer's block before its first word. Large blocks of the allocator start at the
// same place in a page, so a depth buffer at the start of its block would begin at the same place as
// a frame buffer the client allocated alike. With rows of a whole number of pages (1024 pixels) each
// pixel's depth word then shares its cache set and its place in a page with its colour, which a span
// reads and writes together: a lit 1024 x 768 frame drew a sixth slower so. An odd number of lines
// past a quarter page keeps every depth row off every colour row for any pitch of a multiple of 32
// pixels.
constexpr uint32_t DepthBufferLead = 1024 + 3 * 64;

// A zero-filled depth buffer of rowLength x rows words, DepthBufferLead bytes into its block and
// ending with it, or null (also when the size overflows). Freed by ReleaseDepthBuffer only.
DepthBufferValue *AllocateDepthBuffer(uint32_t rowLength, int32_t rows);

// Frees a buffer of AllocateDepthBuffer; null is ignored.
void ReleaseDepthBuffer(DepthBufferValue *buffer);

// The depth row length a viewport needs: the frame-buffer pitch, and at least the width.
uint32_t DepthRowLengthFor(const Viewport *viewport);

// Sets count words from dest to value, the same words as a word-by-word fill. A band is whole rows of a
// frame, mostly more than the caches hold: the C library's fills write it in wide stores, and memset
// (taken when the four bytes are equal, as for the usual depth value 0) writes whole lines without
// reading them in first, which leaves the frame drawn after the clear more of the memory's time.
void FillBandWords(uint32_t *dest, uint32_t value, size_t count);

// Fills the scissor rows (scissorY0 to scissorY1) of a buffer whose rows lie rowLength words apart,
// each over the viewport's width (at most rowLength words); the band never reaches past the buffer's
// round(height) rows.
void ClearScissorBand(const Viewport *viewport, uint32_t *buffer, uint32_t rowLength, uint32_t value);

inline bool IsSuperSampled(const Viewport *viewport) { return (viewport->flags & VIEWPORT_SUPERSAMPLED) != 0; }
