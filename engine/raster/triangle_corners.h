// Corner preparation shared by every filled-triangle entry: which side is drawn, in which corner order,
// and the 28.4 positions of the corners.
#pragma once

#include <cstdint>

#include "kiro/material.h"
#include "kiro/mesh.h"
#include "kiro/render_flags.h"
#include "raster/triangle_edge.h"

// The side a triangle is drawn from: its material, and for each drawing corner 0, 1, 2 the polygon
// corner (0..2, the index into vertexIndex, colors, speculars and corners) it comes from.
struct TriangleSide {
    const Material *material;
    int32_t polygonCorner[3];
};

// A back side is drawn with the back material and the corners in stored order; a front side with
// the front material and the stored order reversed, so that both run clockwise on the screen.
inline TriangleSide ChooseTriangleSide(const MeshPolygon *polygon) {
    if ((polygon->flags & PolygonFlagBackSide) != 0) return {polygon->backMaterial, {0, 1, 2}};
    return {polygon->frontMaterial, {2, 1, 0}};
}

inline const MeshVertex &CornerVertex(const MeshPolygon *polygon, const MeshVertex *vertices, const TriangleSide &side,
                                      int corner) {
    return vertices[polygon->vertexIndex[side.polygonCorner[corner]]];
}

// Fills x and y of the three corners; the family fills the interpolants.
template <int N>
void PrepareCornerPositions(TriangleCorner<N> *corners, const MeshPolygon *polygon, const MeshVertex *vertices,
                            const TriangleSide &side) {
    for (int i = 0; i < 3; ++i) {
        const MeshVertex &v = CornerVertex(polygon, vertices, side, i);
        corners[i].x = ToFixed28_4(v.screenX);
        corners[i].y = ToFixed28_4(v.screenY);
    }
}

// Channels of a 0x00RRGGBB word as floats 0..255, for the colour interpolants.
inline float ColorRed(uint32_t color) { return static_cast<float>((color >> 16) & 0xFF); }
inline float ColorGreen(uint32_t color) { return static_cast<float>((color >> 8) & 0xFF); }
inline float ColorBlue(uint32_t color) { return static_cast<float>(color & 0xFF); }
