// Depth values, the depth test and the colour key, shared by every family.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "kiro/render_flags.h"

// (1/z) x 2^30: the product is rounded to single precision, then to the nearest integer (halves to
// even). Used for every corner, span start and point. 1/z of 2 or more does not fit the format.
inline DepthBufferValue DepthFromOneOverZ(float oneOverZ) {
    const float scaled = oneOverZ * 1073741824.0f;
    return static_cast<DepthBufferValue>(kiro_round_to_int(scaled));
}

// The per-pixel depth step from d(1/z)/dx, formed the same way; added with 32-bit wrapping.
inline int32_t DepthStepFromGradient(float dOneOverZdX) {
    const float scaled = dOneOverZdX * 1073741824.0f;
    return kiro_round_to_int(scaled);
}

inline DepthBufferValue StepDepth(DepthBufferValue z, int32_t step) { return z + static_cast<uint32_t>(step); }

// A pixel passes when it is strictly nearer (greater, unsigned) than the stored word.
inline bool DepthPasses(DepthBufferValue z, DepthBufferValue stored) { return z > stored; }

inline bool IsColorKey(TrueColorPixel texel) { return texel == TexelColorKey; }
