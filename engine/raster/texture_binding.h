// The texture a textured triangle reads, from its material's texture slot.
#pragma once

#include <cstdint>

#include "kiro/material.h"
#include "raster/raster_state.h"

// BindTextureTexels for a source-bound slot (its bound Texture's pixels at this moment), and for any
// slot: the whole rule, out of line.
bool BindSourceBoundTexels(const TextureSlot *slot, bool &wraps);

// The last step of a binding: the texel source in RasterState, or false when there is nothing to read.
inline bool StoreTexelSource(TrueColorPixel *texels, int32_t width, int32_t height, int32_t row, bool wraps) {
    if (texels == nullptr || width <= 0 || height <= 0) return false;
    RasterState &rs = theRasterState;
    rs.texels = texels;
    rs.texelRowOrShift = row;
    if (wraps) {
        rs.wrapMaskU = width - 1;
        rs.wrapMaskV = height - 1;
    } else {
        rs.texelLastColumn = width - 1;
        rs.texelLastRow = height - 1;
    }
    return true;
}

// Points RasterState at the slot's texels: texels, texelRowOrShift and, for a wrapping texture, the
// wrap masks, else the last column and row that the clamping fillers keep the texel index inside.
// wraps tells which filler group to use. Returns false when there is nothing to read (empty slot,
// no pixels, no texel of size). A slot with its own pixels, the case of every triangle of a textured
// mesh, is bound here in line; a source-bound one through BindSourceBoundTexels.
inline bool BindTextureTexels(const TextureSlot *slot, bool &wraps) {
    if (slot == nullptr) return false;
    if ((slot->mode & TextureSlotSourceBound) != 0) return BindSourceBoundTexels(slot, wraps);
    wraps = (slot->mode & TextureSlotPowerOfTwo) != 0;
    const int32_t row = slot->row;
    if (wraps && (row < 0 || row > 30)) return false;
    return StoreTexelSource(slot->pixels, slot->width, slot->height, row, wraps);
}
