// A small frame buffer with its viewport for the line, wire and 2D drawing tests.
#pragma once

#include <cstdint>
#include <vector>

#include "kiro/engine.h"

// Wraps its own pixel vector in a texture and creates a viewport over it, so what a draw call
// writes can be read straight back through At and the counts. Copying is deleted because the
// texture points into this object's vector and the destructor deletes the viewport.
struct DrawCanvas {
    DrawCanvas(int32_t w, int32_t h, int32_t depth, uint32_t fill = 0)
        : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {
        texture.pixels = pixels.data();
        texture.imageWidth = texture.width = w;
        texture.imageHeight = texture.height = h;
        // The pitch is in bytes: 48 pixels of 4 bytes give 192.
        texture.pitch = w * 4;
        viewport = CreateViewport(&texture, w, h, depth, 0);
        viewport->flags |= VIEWPORT_DRAWABLE;
    }
    ~DrawCanvas() { DeleteViewport(viewport); }
    DrawCanvas(const DrawCanvas &) = delete;
    DrawCanvas &operator=(const DrawCanvas &) = delete;

    uint32_t &At(int32_t x, int32_t y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    int Count(uint32_t value) const {
        int n = 0;
        for (uint32_t p : pixels) n += p == value ? 1 : 0;
        return n;
    }
    int CountOther(uint32_t value) const { return static_cast<int>(pixels.size()) - Count(value); }

    int32_t width, height;
    // Must keep its size, as texture.pixels holds the address of its storage.
    std::vector<uint32_t> pixels;
    Texture texture{};
    Viewport *viewport = nullptr;
};

inline Material MakeMaterial(uint32_t mode, int32_t alphaLevel = 255) {
    Material material{};
    material.alphaMode = static_cast<uint16_t>(mode);
    material.alphaLevel = static_cast<uint16_t>(alphaLevel);
    return material;
}
