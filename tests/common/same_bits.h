// The identity tests' equality: two results agree when their bits do, every NaN counting as every other.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include <emmintrin.h>

// Equal bits, or both NaN: which NaN an operation on two NaNs gives depends on the operand order the
// compiler chose for a commutative operation, and every consumer (conversion, comparison) treats all
// NaNs alike.
inline bool SameFloat(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}

// All sixteen bytes of the two registers equal.
inline bool SameLanes(__m128i a, __m128i b) { return _mm_movemask_epi8(_mm_cmpeq_epi8(a, b)) == 0xFFFF; }
