// A client's target texture with guard bands of a known pattern around it: rows above and below,
// columns left and right (inside the pitch), so that a test sees every write outside the picture. The
// bands may differ by side: the picture is then a window of a larger image, the rest of which nothing
// drawn into the window may touch. Without guard columns the pitch is the width.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kiro/material.h"

struct GuardedTarget {
    static constexpr uint32_t Guard = 0xA5C3E187u;

    // Which words of the image around the picture hold the guard: rows above and below, columns left
    // and right. A picture whose right and bottom sides are 0 ends with the image's storage.
    struct Sides {
        int32_t top, bottom, left, right;
    };

    GuardedTarget(int32_t w, int32_t h, int32_t guard = 4, uint32_t fill = 0)
        : GuardedTarget(w, h, guard, guard, fill) {}
    GuardedTarget(int32_t w, int32_t h, int32_t guardRows, int32_t guardColumns, uint32_t fill)
        : GuardedTarget(w, h, Sides{guardRows, guardRows, guardColumns, guardColumns}, fill) {}
    // A window of a larger image: the window's first pixel, its size and the image's pitch.
    GuardedTarget(int32_t w, int32_t h, Sides sides, uint32_t fill)
        : width(w),
          height(h),
          margin(sides.top),
          columns(sides.left),
          bottom(sides.bottom),
          stride(size_t(w) + size_t(sides.left) + size_t(sides.right)),
          storage(stride * (size_t(h) + size_t(sides.top) + size_t(sides.bottom)), Guard) {
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) At(x, y) = fill;
        }
        texture.pixels = storage.data() + size_t(margin) * stride + size_t(columns);
        texture.imageWidth = texture.width = w;
        texture.imageHeight = texture.height = h;
        texture.pitch = static_cast<int32_t>(stride * 4);
    }

    uint32_t &At(int32_t x, int32_t y) { return storage[size_t(y + margin) * stride + size_t(x + columns)]; }
    uint32_t Pitch() const { return static_cast<uint32_t>(stride); }

    // Guard words that no longer hold the pattern.
    int SpoiltGuards() const {
        int spoilt = 0;
        const int32_t rows = margin + height + bottom;
        for (int32_t y = 0; y < rows; ++y) {
            for (size_t x = 0; x < stride; ++x) {
                const bool picture =
                    y >= margin && y < margin + height && x >= size_t(columns) && x < size_t(columns) + size_t(width);
                if (!picture && storage[size_t(y) * stride + x] != Guard) ++spoilt;
            }
        }
        return spoilt;
    }
    void RestoreGuards() {
        const std::vector<uint32_t> picture = Picture();
        std::fill(storage.begin(), storage.end(), Guard);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) At(x, y) = picture[size_t(y) * size_t(width) + size_t(x)];
        }
    }
    std::vector<uint32_t> Picture() {
        std::vector<uint32_t> out(size_t(width) * size_t(height));
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) out[size_t(y) * size_t(width) + size_t(x)] = At(x, y);
        }
        return out;
    }

    int32_t width, height, margin, columns;  // margin: rows above, columns: columns left of the picture
    int32_t bottom;                          // rows below
    size_t stride;
    std::vector<uint32_t> storage;
    Texture texture{};
};
