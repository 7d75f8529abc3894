// The per-triangle blend resolution of every triangle set-up.
#include "kiro/material.h"
#include "raster/blend.h"
#include "raster/raster_state.h"

// Casts the material's AlphaMode to a BlendMode after rejecting values above AlphaModeSub; mode
// may already be set when false comes back.
bool ResolveBlend(const Material *material, BlendMode &mode) {
    if (material == nullptr || material->alphaMode > AlphaModeSub) return false;
    mode = static_cast<BlendMode>(material->alphaMode);
    if (mode != BlendMode::Blend) return true;
    if (material->alphaLevel == 0) return false;
    if (material->alphaLevel >= 255) {
        mode = BlendMode::None;
        return true;
    }
    // The factor weighs dest in 256ths: level 64 gives 191, so source 200 over dest 100 becomes
    // 200 + (-19100 >> 8) = 125.
    theRasterState.blendFactor = 255 - static_cast<int32_t>(material->alphaLevel);
    return true;
}
