// Power-of-two tests of texture sizes.
#pragma once

#include <cstdint>

int32_t IsPowerOfTwo(uint32_t v);          // 1 for 1, 2, 4 ... 2^31, else 0
int32_t GetPowerOfTwoExponent(int32_t v);  // n for v = 2^n, -1 otherwise
