// The wire-triangle entries: a polygon's visible edges (0x200 corner 0 to 1, 0x400 corner 1 to 2,
// 0x800 corner 2 to 0, in that order) as lines into the current viewport.
#include "kiro/draw2d.h"
#include "kiro/material.h"
#include "raster/render_state.h"
#include "raster/triangle_entries.h"
#include "render/lines/line_state.h"

namespace {

// Screen hands an edge straight to ClipLine2D, while NearFarAndScreen sends it through ClipLine3D
// first, the only step that reads the corners' camera positions and vertex words.
enum class WireClip { Screen, NearFarAndScreen };
// Front keeps the front material even for a polygon flagged as back side; DrawnSide switches to
// the back material for it.
enum class WireMaterial { Front, DrawnSide };

void FillCorner(LineVertex *corner, const MeshVertex &vertex, uint32_t color) {
    corner->cameraX = vertex.viewPosition.x;
    corner->cameraY = vertex.viewPosition.y;
    corner->cameraZ = vertex.viewPosition.z;
    corner->screenX = vertex.screenX;
    corner->screenY = vertex.screenY;
    corner->w = vertex.inverseZ;
    corner->word = vertex.word;
    SetLineVertexColor(corner, color);
}

// Target, blend, colour mode and rasteriser go into theLineState once per triangle, before the
// first edge, because the rasterisers take no arguments and read everything from there. The edges
// then share that state and differ only in their DDA.
template <bool Gouraud, bool DepthTested, WireClip Clip, WireMaterial Blend>
void DrawWireTriangle(const MeshPolygon *polygon, const MeshVertex *vertices) {
    const Viewport *viewport = CurrentViewport;
    if (viewport == nullptr || viewport->frameBuffer == nullptr) return;
    LineState &ls = theLineState;
    SetLineTarget(viewport, DepthTested);

    const uint32_t flags = polygon->flags;
    const bool backSide = Blend == WireMaterial::DrawnSide && (flags & PolygonFlagBackSide) != 0;
    SetLineBlend(backSide ? polygon->backMaterial : polygon->frontMaterial);
    // Flat lines take corner 0's colour for all three edges; Gouraud lines get theirs from the
    // DDA, so the flat colour keeps its old value.
    if (!Gouraud) SetLineFlatColor(polygon->colors[0]);
    // These two flags must agree with the rasteriser chosen below: SetupLineDDA prepares colour
    // and depth gradients by them, and the rasteriser steps those gradients.
    ls.gouraud = Gouraud;
    ls.depthTested = DepthTested;
    const bool antialiased = (flags & MeshFlagAntialiasedWire) != 0;
    // Gouraud without depth but antialiased gives 4 + 0 + 1 = 5, RasterLineGouraudAA.
    ls.rasteriser = LineRasterTable[LineRasterIndex(Gouraud, DepthTested, antialiased)].raster;

    LineVertex corners[3];
    for (int k = 0; k < 3; ++k) FillCorner(&corners[k], vertices[polygon->vertexIndex[k]], polygon->colors[k]);
    const uint32_t edgeBits[3] = {PolygonEdgeVisible01, PolygonEdgeVisible12, PolygonEdgeVisible20};
    for (int k = 0; k < 3; ++k) {
        if ((flags & edgeBits[k]) == 0) continue;
        const LineVertex *from = &corners[k];
        // The last edge wraps round to corner 0, so k = 2 runs from corner 2 to corner 0.
        const LineVertex *to = &corners[k == 2 ? 0 : k + 1];
        if constexpr (Clip == WireClip::NearFarAndScreen) {
            ClipLine3D(from, to);
        } else {
            ClipLine2D(from, to);
        }
    }
}

}  // namespace

void ClipAndDrawFlatWireTriangle(const MeshPolygon *polygon, const MeshVertex *vertices) {
    DrawWireTriangle<false, false, WireClip::NearFarAndScreen, WireMaterial::DrawnSide>(polygon, vertices);
}

void ClipAndDrawFlatWireTriangleZ(const MeshPolygon *polygon, const MeshVertex *vertices) {
    DrawWireTriangle<false, true, WireClip::NearFarAndScreen, WireMaterial::DrawnSide>(polygon, vertices);
}

void ClipAndDrawGouraudWireTriangle(const MeshPolygon *polygon, const MeshVertex *vertices) {
    DrawWireTriangle<true, false, WireClip::NearFarAndScreen, WireMaterial::DrawnSide>(polygon, vertices);
}

void ClipAndDrawGouraudWireTriangleZ(const MeshPolygon *polygon, const MeshVertex *vertices) {
    DrawWireTriangle<true, true, WireClip::NearFarAndScreen, WireMaterial::DrawnSide>(polygon, vertices);
}

extern "C" {

// A client's call draws into the current viewport, clipped inside its buffer whatever the clip
// rectangle was left at; none current (or deleted) draws nothing.
KIRO_API void FlatWireTriangle(const MeshPolygon *polygon, const MeshVertex *vertices) {
    // Tested here as well as in DrawWireTriangle, since the next line already dereferences the
    // viewport.
    if (CurrentViewport == nullptr) return;
    // A named object, so that it lives until the draw below has returned.
    const ClientClipScope clip(*CurrentViewport);
    // A back-side polygon is still blended by its front material here, unlike in
    // GouraudWireTriangle.
    DrawWireTriangle<false, false, WireClip::Screen, WireMaterial::Front>(polygon, vertices);
}

KIRO_API void GouraudWireTriangle(const MeshPolygon *polygon, const MeshVertex *vertices) {
    if (CurrentViewport == nullptr) return;
    const ClientClipScope clip(*CurrentViewport);
    DrawWireTriangle<true, false, WireClip::Screen, WireMaterial::DrawnSide>(polygon, vertices);
}

}  // extern "C"
