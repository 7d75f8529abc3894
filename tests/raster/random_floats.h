// The float source of the identity tests: the values a set-up or span can meet, edge cases included.
#pragma once

#include <limits>
#include <random>

// Whether AnyFloat also draws both infinities (in place of two of its ordinary values).
enum class WithInfinities : bool { No, Yes };

// Ordinary values, both zeros, values no 16.16 or depth conversion holds, NaN and, when asked, both
// infinities. The draws are the same for either choice but for the infinities' places.
inline float AnyFloat(std::mt19937 &random, WithInfinities infinities = WithInfinities::No) {
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_real_distribution<float> small(-300.0f, 300.0f), large(-1e12f, 1e12f);
    const int k = kind(random);
    if (infinities == WithInfinities::Yes && (k == 4 || k == 5)) {
        return k == 4 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    switch (k) {
    case 0: return 0.0f;
    case 1: return -0.0f;
    case 2: return large(random);
    case 3: return std::numeric_limits<float>::quiet_NaN();
    default: return small(random);
    }
}
