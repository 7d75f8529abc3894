// The light sums combined with a material into packed colours, the three channels in one register.
#pragma once

#include <cstdint>

#include <emmintrin.h>
#include <xmmintrin.h>

#include "core/fixed.h"
#include "kiro/material.h"
#include "kiro/mesh.h"

// A face's or corner's colour word and its separate specular word, both 0x00RRGGBB.
struct ShadedColors {
    uint32_t color;
    uint32_t specular;
};

// ShadeChannel of each lane (red, green, blue, ignored) packed into 0x00RRGGBB: a lane not above 0 (a NaN
// included) gives 0, else min(value, 255) rounded by the current mode, as ShadeChannel's ordered test,
// std::min and kiro_round_to_int do; minps keeps the first operand where it is the smaller, as std::min
// does for a number. The fourth lane is masked off before it is packed.
[[gnu::always_inline]] inline uint32_t ShadeChannelLanes(__m128 value) {
    const __m128i shown = _mm_castps_si128(_mm_cmpgt_ps(value, _mm_setzero_ps()));
    const __m128i rounded = kiro_round_lanes_to_int(_mm_min_ps(value, _mm_set1_ps(255.0f)));
    // blue, green, red, then the ignored lane, which the mask clears.
    const __m128i bgr = _mm_and_si128(_mm_shuffle_epi32(_mm_and_si128(rounded, shown), _MM_SHUFFLE(3, 0, 1, 2)),
                                      _mm_setr_epi32(-1, -1, -1, 0));
    const __m128i words = _mm_packs_epi32(bgr, bgr);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

// The diffuse sums (red, green, blue) and the specular sum combined with the material, as each channel
// c is written out: textured faces take value = sum x 255 + emissive + ambient and, with a highlight,
// the specular word from specularSum x level x specular; untextured ones sum x diffuse + emissive +
// ambient, after specularSum x level x specular when the material has a highlight. The same
// single-precision operations in the same order, lane by lane (the material's fourth components are
// computed and dropped). textured is whether the face takes its diffuse colour from texels.
[[gnu::always_inline]] inline ShadedColors CombineLightSums(float red, float green, float blue, float specularSum,
                                                            bool textured, const Material *material) {
    const __m128 sums = _mm_setr_ps(red, green, blue, 0.0f);
    const __m128 emissive = _mm_loadu_ps(material->emissive);
    const __m128 ambient = _mm_loadu_ps(material->ambient);
    const bool specular = (material->flags & MaterialFlagSpecular) != 0;
    if (textured) {
        const __m128 value = _mm_add_ps(_mm_add_ps(_mm_mul_ps(sums, _mm_set1_ps(255.0f)), emissive), ambient);
        uint32_t specularWord = 0;
        if (specular) {
            const float s = specularSum * material->specularLevel;
            specularWord = ShadeChannelLanes(_mm_mul_ps(_mm_set1_ps(s), _mm_loadu_ps(material->specular)));
        }
        return {ShadeChannelLanes(value), specularWord};
    }
    __m128 lit = _mm_mul_ps(sums, _mm_loadu_ps(material->diffuse));
    if (specular) {
        const float s = specularSum * material->specularLevel;
        lit = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(s), _mm_loadu_ps(material->specular)), lit);
    }
    return {ShadeChannelLanes(_mm_add_ps(_mm_add_ps(lit, emissive), ambient)), 0};
}
