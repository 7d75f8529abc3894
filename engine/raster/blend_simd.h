// The blends of blend.h on four pixels at once (SSE2, part of every x86-64 processor), for fillers
// whose source is the same for the whole span. Results equal BlendPixel<Mode> pixel by pixel.
#pragma once

#include <cstdint>

#include "raster/blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define KIRO_RASTER_SSE2 1

// Four pixels of source blended with four of dest; blends give top byte 0.
template <BlendMode Mode>
inline __m128i BlendPixels4(__m128i source, __m128i dest, __m128i sourceTimesInverse, __m128i factor) {
    const __m128i colorBytes = _mm_set1_epi32(0x00FFFFFF);
    if constexpr (Mode == BlendMode::None) {
        return source;
    } else if constexpr (Mode == BlendMode::Add) {
        return _mm_and_si128(_mm_adds_epu8(source, dest), colorBytes);
    } else if constexpr (Mode == BlendMode::Sub) {
        return _mm_and_si128(_mm_subs_epu8(source, dest), colorBytes);
    } else {
        // s + floor((d - s) k / 256) = (s (256 - k) + d k) / 256: both terms non-negative and the sum
        // below 65536, so 16-bit lanes hold it exactly. sourceTimesInverse = s (256 - k), widened.
        const __m128i zero = _mm_setzero_si128();
        const __m128i low = _mm_srli_epi16(
            _mm_add_epi16(sourceTimesInverse, _mm_mullo_epi16(_mm_unpacklo_epi8(dest, zero), factor)), 8);
        const __m128i high = _mm_srli_epi16(
            _mm_add_epi16(sourceTimesInverse, _mm_mullo_epi16(_mm_unpackhi_epi8(dest, zero), factor)), 8);
        return _mm_and_si128(_mm_packus_epi16(low, high), colorBytes);
    }
}

// s (256 - k) per byte lane of a uniform source, widened to 16 bits (the same for both halves).
inline __m128i SourceTimesInverse(__m128i source, int32_t blendFactor) {
    return _mm_mullo_epi16(_mm_unpacklo_epi8(source, _mm_setzero_si128()),
                           _mm_set1_epi16(static_cast<int16_t>(256 - blendFactor)));
}
#endif
