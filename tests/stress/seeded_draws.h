// The random clients' draws from their generator, the same in every standard library.
//
// std::uniform_int_distribution, std::uniform_real_distribution and std::shuffle are the library's own: libc++ (the
// WebAssembly build's) draws other numbers than libstdc++ from the same generator, so a seed would make
// another sequence there. These are libstdc++'s draws written out, so that a seed makes the sequences
// it always made: an integer by multiplying a 32-bit word by the range and keeping the high word,
// rejecting the few low words that would favour some values; a float as the word over 2^32; a
// shuffle by libstdc++'s swaps.
#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

// A uniform integer in [0, range) for 1 <= range < 2^32.
inline uint32_t SeededBelow(std::mt19937 &rng, uint32_t range) {
    uint64_t product = uint64_t{static_cast<uint32_t>(rng())} * range;
    uint32_t low = static_cast<uint32_t>(product);
    if (low < range) {
        const uint32_t threshold = (0u - range) % range;
        while (low < threshold) {
            product = uint64_t{static_cast<uint32_t>(rng())} * range;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<uint32_t>(product >> 32);
}

// A uniform integer in [lo, hi] (lo <= hi, not the whole 32-bit range).
inline int SeededInt(std::mt19937 &rng, int lo, int hi) {
    const uint32_t range = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1u;
    return static_cast<int>(static_cast<uint32_t>(lo) + SeededBelow(rng, range));
}

// std::shuffle as libstdc++ shuffles: a short list (n^2 below 2^32) takes its swaps two to a draw,
// the first alone when n is even; a long one one draw per swap.
template <class T>
void SeededShuffle(std::vector<T> &items, std::mt19937 &rng) {
    const uint64_t n = items.size();
    if (n < 2) return;
    size_t i = 1;
    if (0xFFFFFFFFull / n >= n) {
        if (n % 2 == 0) {
            std::swap(items[i], items[SeededBelow(rng, 2)]);
            ++i;
        }
        while (i != n) {
            const uint32_t first = static_cast<uint32_t>(i) + 1u, second = first + 1u;
            const uint32_t both = SeededBelow(rng, first * second);
            std::swap(items[i], items[both / second]);
            ++i;
            std::swap(items[i], items[both % second]);
            ++i;
        }
        return;
    }
    for (; i != n; ++i) std::swap(items[i], items[SeededBelow(rng, static_cast<uint32_t>(i) + 1u)]);
}

// A uniform float in [lo, hi).
inline float SeededReal(std::mt19937 &rng, float lo, float hi) {
    float unit = static_cast<float>(static_cast<uint32_t>(rng())) / 4294967296.0f;
    if (unit >= 1.0f) unit = 0.99999994f;  // the largest float below 1
    return unit * (hi - lo) + lo;
}
