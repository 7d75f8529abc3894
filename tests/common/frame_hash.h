// The project's frame hash: FNV-1a 64 of a picture's RGBA bytes (R, G, B, A = 255), rows from the top,
// so that two frames compare as 16 hexadecimal digits.
#pragma once

#include <cstdint>

constexpr uint64_t kFrameHashStart = 14695981039346656037ull;

// The hash so far, continued over a picture of 0x00RRGGBB pixels whose rows lie pitch pixels apart.
inline uint64_t ContinueFrameHash(uint64_t hash, const uint32_t *pixels, int32_t width, int32_t height, int32_t pitch) {
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t *row = pixels + static_cast<int64_t>(y) * pitch;
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t bytes[4] = {static_cast<uint8_t>(row[x] >> 16), static_cast<uint8_t>(row[x] >> 8),
                                      static_cast<uint8_t>(row[x]), 255};
            for (uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
        }
    }
    return hash;
}

inline uint64_t FrameHash(const uint32_t *pixels, int32_t width, int32_t height, int32_t pitch) {
    return ContinueFrameHash(kFrameHashStart, pixels, width, height, pitch);
}
