// The texel conversion of a triangle's corners for texture slots 0 and 1, two corners to a register.
#pragma once

#include <emmintrin.h>

#include <cstddef>

#include "kiro/material.h"
#include "kiro/mesh.h"

// What ScaleUVToTexels does to UV set 0 of the three corners for the given slot, corner k's 1/z in
// wk: u and v of two corners share a register and every lane takes the scalar form's operations in
// its order. minps(1, x) is x > 1 ? 1 : x and maxps(0, x) is 0 > x ? 0 : x, so a NaN and -0 pass as
// the scalar tests pass them; the size less one is converted lane by lane as the scalar conversion
// does. Only u0 and v0 of out are written.
inline void ScaleCornerUVsToTexels(PolygonCorner *out, const PolygonCorner *in, const TextureSlot &slot, float w0,
                                   float w1, float w2) {
    static_assert(offsetof(TextureSlot, height) == offsetof(TextureSlot, width) + sizeof(int32_t),
                  "width and height are loaded as one pair");
    static_assert(offsetof(PolygonCorner, v0) == offsetof(PolygonCorner, u0) + sizeof(float),
                  "u0 and v0 are loaded as one pair");
    const __m128i size = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&slot.width));
    const __m128 pair = _mm_cvtepi32_ps(_mm_sub_epi32(size, _mm_set1_epi32(1)));
    const __m128 scale = _mm_movelh_ps(pair, pair);  // (width - 1, height - 1) twice
    __m128 first = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64 *>(&in[0].u0));
    first = _mm_loadh_pi(first, reinterpret_cast<const __m64 *>(&in[1].u0));
    __m128 last = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64 *>(&in[2].u0));
    if ((slot.mode & TextureSlotPowerOfTwo) == 0) {
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 zero = _mm_setzero_ps();
        first = _mm_max_ps(zero, _mm_min_ps(one, first));
        last = _mm_max_ps(zero, _mm_min_ps(one, last));
    }
    const __m128 w01 = _mm_unpacklo_ps(_mm_set_ss(w0), _mm_set_ss(w1));
    const __m128 firstW = _mm_unpacklo_ps(w01, w01);  // (w0, w0, w1, w1)
    const __m128 lastW = _mm_set1_ps(w2);
    first = _mm_mul_ps(_mm_mul_ps(first, scale), firstW);
    last = _mm_mul_ps(_mm_mul_ps(last, scale), lastW);
    _mm_storel_pi(reinterpret_cast<__m64 *>(&out[0].u0), first);
    _mm_storeh_pi(reinterpret_cast<__m64 *>(&out[1].u0), first);
    _mm_storel_pi(reinterpret_cast<__m64 *>(&out[2].u0), last);
}
