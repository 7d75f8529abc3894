// Integer tests for texture sizes.
#include "core/power_of_two.h"

namespace {

// Zero exactly for 1, 2, 4 ... 2^31 (and, through the OR, for nothing else; 0 gives non-zero).
inline uint32_t PowerOfTwoResidue(uint32_t v) { return (v | 0x80000000u) & (v - 1u); }

}  // namespace

int32_t IsPowerOfTwo(uint32_t v) { return PowerOfTwoResidue(v) == 0 ? 1 : 0; }

int32_t GetPowerOfTwoExponent(int32_t v) {
    const uint32_t bits = static_cast<uint32_t>(v);
    if (bits == 0 || PowerOfTwoResidue(bits) != 0) return -1;
    // Shifting the unsigned bits always reaches zero; a signed shift of 0x80000000 would not.
    int32_t shifts = 0;
    for (uint32_t rest = bits; rest != 0; rest >>= 1) ++shifts;
    return shifts - 1;
}
