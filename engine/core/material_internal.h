// Texture-slot routines shared inside the engine (not exported).
#pragma once

#include <cstdint>

#include "kiro/material.h"

// Binds texture (or, for null, clears the slot) with the given mode bits; a slot that owned its pixels
// and Texture frees them first, unless the texture bound again is that same Texture.
TextureSlot *BindTextureSlot(Material *material, uint32_t slot, Texture *texture, uint32_t mode);

// Frees what the material's owning slots hold and clears those slots (the material is going away).
void ReleaseOwnedTextureSlots(Material *material);
