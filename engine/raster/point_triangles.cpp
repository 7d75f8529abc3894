// The point entries: each corner of a triangle as one pixel, blended inline.
#include "core/fixed.h"
#include "kiro/material.h"
#include "raster/blend.h"
#include "raster/depth.h"
#include "raster/render_state.h"
#include "raster/triangle_entries.h"

namespace {

constexpr uint32_t NearOrFar = 4 | 8;

// Unlike the triangle set-ups, a Blend material of alpha level 255 stays Blend here (factor 0: the
// pixel gets the colour, but the depth is not stored).
template <bool Gouraud, bool DepthTested>
void DrawPoints(const MeshPolygon *polygon, const MeshVertex *vertices) {
    const Viewport *viewport = CurrentViewport;
    if (viewport == nullptr || viewport->frameBuffer == nullptr) return;
    if (DepthTested && viewport->depthBuffer == nullptr) return;
    const Material *material =
        (polygon->flags & PolygonFlagBackSide) != 0 ? polygon->backMaterial : polygon->frontMaterial;
    if (material == nullptr || material->alphaMode > AlphaModeSub) return;
    const BlendMode mode = static_cast<BlendMode>(material->alphaMode);
    if (mode == BlendMode::Blend && material->alphaLevel == 0) return;
    const int32_t factor = 255 - static_cast<int32_t>(material->alphaLevel);
    const ClipperInfo &clip = CurrentClipper;
    const int64_t pitch = viewport->pitch;

    for (int i = 0; i < 3; ++i) {
        const MeshVertex &vertex = vertices[polygon->vertexIndex[i]];
        const int32_t x = kiro_round_to_int(vertex.screenX);
        const int32_t y = kiro_round_to_int(vertex.screenY);
        const float fx = static_cast<float>(x);
        const float fy = static_cast<float>(y);
        // Strictly inside on all four sides: the rectangle's first column and row are not drawn.
        if (!(clip.xmin < fx && fx < clip.xmax && clip.ymin < fy && fy < clip.ymax)) continue;
        if ((vertex.word & NearOrFar) != 0) continue;
        const int64_t offset = y * pitch + x;
        DepthBufferValue z = 0;
        if constexpr (DepthTested) {
            z = DepthFromOneOverZ(vertex.inverseZ);
            if (!DepthPasses(z, viewport->depthBuffer[offset])) continue;
        }
        const TrueColorPixel color = Gouraud ? polygon->colors[i] : polygon->colors[0];
        TrueColorPixel &pixel = viewport->frameBuffer[offset];
        pixel = BlendPixelByMode(mode, color, pixel, factor);
        if (DepthTested && mode == BlendMode::None) viewport->depthBuffer[offset] = z;
    }
}

}  // namespace

void DrawFlatPointTriangle(const MeshPolygon *polygon, const MeshVertex *vertices) {
    DrawPoints<false, false>(polygon, vertices);
}

void DrawFlatPointTriangleZ(const MeshPolygon *polygon, const MeshVertex *vertices) {
    DrawPoints<false, true>(polygon, vertices);
}

void DrawGouraudPointTriangle(const MeshPolygon *polygon, const MeshVertex *vertices) {
    DrawPoints<true, false>(polygon, vertices);
}

void DrawGouraudPointTriangleZ(const MeshPolygon *polygon, const MeshVertex *vertices) {
    DrawPoints<true, true>(polygon, vertices);
}
