// The four AlphaMode blends of a source pixel with the frame buffer, channel by channel.
#pragma once

#include <cstdint>

// The AlphaMode values as template arguments: each filler is instantiated once per mode.
enum class BlendMode : int32_t { None = 0, Add = 1, Blend = 2, Sub = 3 };
constexpr int32_t BlendModeCount = 4;

// Blends one source channel s with one destination channel d (both 0..255).
template <BlendMode Mode>
constexpr int32_t BlendChannel(int32_t s, int32_t d, int32_t blendFactor) {
    if constexpr (Mode == BlendMode::None) {
        return s;
    } else if constexpr (Mode == BlendMode::Add) {
        const int32_t sum = s + d;
        return sum > 255 ? 255 : sum;
    } else if constexpr (Mode == BlendMode::Blend) {
        // floor((d - s) x k / 256): the arithmetic shift rounds toward minus infinity.
        return s + (((d - s) * blendFactor) >> 8);
    } else {
        const int32_t difference = s - d;
        return difference < 0 ? 0 : difference;
    }
}

// Combines source with dest by Mode. None gives the source word unchanged (top byte included, as the
// family formed it); the three blends work per channel and write top byte 0.
template <BlendMode Mode>
constexpr uint32_t BlendPixel(uint32_t source, uint32_t dest, int32_t blendFactor) {
    if constexpr (Mode == BlendMode::None) {
        return source;
    } else {
        const int32_t r = BlendChannel<Mode>(static_cast<int32_t>((source >> 16) & 0xFF),
                                             static_cast<int32_t>((dest >> 16) & 0xFF), blendFactor);
        const int32_t g = BlendChannel<Mode>(static_cast<int32_t>((source >> 8) & 0xFF),
                                             static_cast<int32_t>((dest >> 8) & 0xFF), blendFactor);
        const int32_t b =
            BlendChannel<Mode>(static_cast<int32_t>(source & 0xFF), static_cast<int32_t>(dest & 0xFF), blendFactor);
        return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
    }
}

// The same dispatch at run time, for the entries that blend a handful of pixels inline (points).
inline uint32_t BlendPixelByMode(BlendMode mode, uint32_t source, uint32_t dest, int32_t blendFactor) {
    switch (mode) {
    case BlendMode::None: return BlendPixel<BlendMode::None>(source, dest, blendFactor);
    case BlendMode::Add: return BlendPixel<BlendMode::Add>(source, dest, blendFactor);
    case BlendMode::Blend: return BlendPixel<BlendMode::Blend>(source, dest, blendFactor);
    case BlendMode::Sub: return BlendPixel<BlendMode::Sub>(source, dest, blendFactor);
    }
    return dest;
}

struct Material;

// Blend resolution, once per triangle: the material's AlphaMode, where a Blend material with alpha
// level 0 draws nothing, level 255 draws as None and any other level sets RasterState blendFactor.
// Returns false when nothing is to be drawn (also for a missing material or a mode above Sub).
bool ResolveBlend(const Material *material, BlendMode &mode);
