// The texture a textured triangle reads, from its material's texture slot.
#pragma once

#include "kiro/material.h"

// Points RasterState at the slot's texels: texels, texelRowOrShift and, for a wrapping texture, the
// wrap masks, else the last column and row that the clamping fillers keep the texel index inside.
// wraps tells which filler group to use. Returns false when there is nothing to read (empty slot,
// no pixels, no texel of size).
bool BindTextureTexels(const TextureSlot *slot, bool &wraps);
