// A small drawing target for the rasterizer tests: a frame buffer (and depth buffer) with a margin
// on every side, so that triangles with negative coordinates land inside the allocation, and helpers
// that build one polygon with its three vertices.
#pragma once

#include <cstdint>
#include <vector>

#include "kiro/material.h"
#include "kiro/mesh.h"
#include "kiro/render_state.h"
#include "kiro/viewport.h"

struct RasterTarget {
    int32_t width;
    int32_t height;
    int32_t margin;
    int32_t pitch;
    std::vector<uint32_t> colorStorage;
    std::vector<uint32_t> depthStorage;
    Viewport viewport{};

    RasterTarget(int32_t w, int32_t h, int32_t m = 0, uint32_t fill = 0)
        : width(w),
          height(h),
          margin(m),
          pitch(w + 2 * m),
          colorStorage(static_cast<size_t>(pitch) * static_cast<size_t>(h + 2 * m), fill),
          depthStorage(colorStorage.size(), 0) {
        viewport.width = static_cast<float>(w);
        viewport.height = static_cast<float>(h);
        viewport.scissorX1 = viewport.width;
        viewport.scissorY1 = viewport.height;
        viewport.pitch = static_cast<uint32_t>(pitch);
        viewport.frameBuffer = colorStorage.data() + Offset(0, 0);
        viewport.depthBuffer = depthStorage.data() + Offset(0, 0);
        viewport.flags = VIEWPORT_DEPTH_FLAGS | VIEWPORT_DRAWABLE;
        SetRenderInfos(&viewport, nullptr);
    }
    size_t Offset(int32_t x, int32_t y) const {
        return static_cast<size_t>(static_cast<int64_t>(y + margin) * pitch + (x + margin));
    }
    uint32_t &Pixel(int32_t x, int32_t y) { return colorStorage[Offset(x, y)]; }
    uint32_t &Depth(int32_t x, int32_t y) { return depthStorage[Offset(x, y)]; }
    void Fill(uint32_t color) { std::fill(colorStorage.begin(), colorStorage.end(), color); }
};

// One triangle: vertices 0, 1, 2 at the given screen positions, the polygon's vertex indices in
// stored order 0, 1, 2. Front faces are drawn with the stored order reversed.
struct TestTriangle {
    MeshVertex vertices[3]{};
    MeshPolygon polygon{};
    Material front{};
    Material back{};

    TestTriangle() {
        polygon.vertexIndex[0] = 0;
        polygon.vertexIndex[1] = 1;
        polygon.vertexIndex[2] = 2;
        polygon.frontMaterial = &front;
        polygon.backMaterial = &back;
        for (auto &v : vertices) v.inverseZ = 0.5f;
    }
    // Corners given in drawing order (clockwise on the screen draws) for a front face.
    TestTriangle &DrawingOrder(float x0, float y0, float x1, float y1, float x2, float y2) {
        // A front face takes stored corners 2, 1, 0 as drawing corners 0, 1, 2.
        SetVertex(2, x0, y0);
        SetVertex(1, x1, y1);
        SetVertex(0, x2, y2);
        return *this;
    }
    TestTriangle &SetVertex(int i, float x, float y) {
        vertices[i].screenX = x;
        vertices[i].screenY = y;
        return *this;
    }
    TestTriangle &Color(uint32_t c) {
        polygon.colors[0] = polygon.colors[1] = polygon.colors[2] = c;
        return *this;
    }
    TestTriangle &Blend(AlphaMode mode, uint16_t level = 255) {
        front.alphaMode = static_cast<uint16_t>(mode);
        front.alphaLevel = level;
        back.alphaMode = static_cast<uint16_t>(mode);
        back.alphaLevel = level;
        return *this;
    }
};
