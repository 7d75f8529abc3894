// The flat triangle without depth buffer: one face colour over the triangle.
#include "raster/blend.h"
#include "raster/raster_state.h"
#include "raster/render_state.h"
#include "raster/scanline_walk.h"
#include "raster/span_filler_table.h"
#include "raster/triangle_corners.h"
#include "raster/triangle_entries.h"

// Draws a triangle in one colour by putting the target, pitch and colour into theRasterState, then
// walking its rows with a span filler chosen by blend mode. The filler gets only the left edge and
// a width, so the shared state must be complete before the walk starts. Missing buffers, a
// material that resolves to nothing or a missing filler end the call without drawing.
void DrawFlatTriangle(const MeshPolygon *polygon, const MeshVertex *vertices) {
    const Viewport *viewport = CurrentViewport;
    if (viewport == nullptr || viewport->frameBuffer == nullptr) return;
    RasterState &rs = theRasterState;
    rs.colorRow = viewport->frameBuffer;
    rs.pitchBytes = static_cast<int32_t>(viewport->pitch * 4);

    const TriangleSide side = ChooseTriangleSide(polygon);
    TriangleCorner<0> corners[3];
    PrepareCornerPositions(corners, polygon, vertices, side);

    // A face coloured with the colour key is written as it stands, whatever the material says.
    const uint32_t face = polygon->colors[0];
    // Stays None for a colour-key face, which skips ResolveBlend and so is drawn even with no
    // material.
    BlendMode mode = BlendMode::None;
    if (face == TexelColorKey) {
        rs.flatColor = face;
    } else {
        if (!ResolveBlend(side.material, mode)) return;
        // The channels stay at their bit positions in the word instead of being shifted down to
        // 0..255.
        rs.flatRed = face & 0xFF0000u;
        rs.flatGreen = face & 0xFF00u;
        rs.flatBlue = face & 0xFFu;
        rs.flatColor = face & 0xFFFFFFu;
    }
    // The mode is the offset from the base, so the flat fillers must sit in BlendMode order: Sub
    // is at base + 3.
    const FlatSpanFiller filler = LookupSpanFiller<FlatSpanFiller>(SpanFlatBase + static_cast<int32_t>(mode));
    if (filler == nullptr || CornersShareOneRow(corners[0].y, corners[1].y, corners[2].y)) return;

    const TriangleOrder order = SortTriangleCorners(corners[0].y, corners[1].y, corners[2].y);
    TriangleEdges<0> edges;
    SetupTriangleEdges<0>(edges, order, corners, PlaneGradients<0>{});
    WalkTriangle<false, 0>(
        edges, order.middleOnRight(),
        [filler](const TriangleEdge<0> &left, const TriangleEdge<0> &, int32_t width) { filler(&left, width); });
}
