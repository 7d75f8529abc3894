// The DrawModeTable entries: the triangles this directory draws, the entry that draws nothing and
// the wire triangles that the line routines draw.
#pragma once

#include "kiro/mesh.h"
#include "raster/triangle_edge.h"

using TriangleEntry = void (*)(const MeshPolygon *polygon, const MeshVertex *vertices);

void DrawEmptyTriangle(const MeshPolygon *polygon, const MeshVertex *vertices);          // does nothing
void DrawFlatTriangle(const MeshPolygon *polygon, const MeshVertex *vertices);           // face colour
void DrawFlatTriangleZ(const MeshPolygon *polygon, const MeshVertex *vertices);          // face colour, depth-tested
void DrawGouraudTriangle(const MeshPolygon *polygon, const MeshVertex *vertices);        // corner colours
void DrawGouraudTriangleZ(const MeshPolygon *polygon, const MeshVertex *vertices);       // corner colours, depth-tested
void DrawFlatPointTriangle(const MeshPolygon *polygon, const MeshVertex *vertices);      // three points, face colour
void DrawFlatPointTriangleZ(const MeshPolygon *polygon, const MeshVertex *vertices);     // the same, depth-tested
void DrawGouraudPointTriangle(const MeshPolygon *polygon, const MeshVertex *vertices);   // three points, corner colours
void DrawGouraudPointTriangleZ(const MeshPolygon *polygon, const MeshVertex *vertices);  // the same, depth-tested

// The wire entries: a face's visible edges as lines, clipped against the near and far planes and the
// clip rectangle (flat or Gouraud, depth-tested in the Z entries, antialiased when the polygon has the
// antialiased-wire bit). Drawn by the line routines.
void ClipAndDrawFlatWireTriangle(const MeshPolygon *polygon, const MeshVertex *vertices);     // colour 0
void ClipAndDrawFlatWireTriangleZ(const MeshPolygon *polygon, const MeshVertex *vertices);    // colour 0, depth-tested
void ClipAndDrawGouraudWireTriangle(const MeshPolygon *polygon, const MeshVertex *vertices);  // corner colours
void ClipAndDrawGouraudWireTriangleZ(const MeshPolygon *polygon,
                                     const MeshVertex *vertices);  // corner colours, depth-tested

// The textured entries: texture slot 0, 1 (colour-keyed, or masked by the colour-op colour in the
// unlit family without depth buffer) and 2 (environment map, coordinate set 1); Z: depth-tested.
#define KIRO_DECLARE_TEXTURED_ENTRIES(Name)                                \
    void Name##0(const MeshPolygon *polygon, const MeshVertex *vertices);  \
    void Name##0Z(const MeshPolygon *polygon, const MeshVertex *vertices); \
    void Name##1(const MeshPolygon *polygon, const MeshVertex *vertices);  \
    void Name##1Z(const MeshPolygon *polygon, const MeshVertex *vertices); \
    void Name##2(const MeshPolygon *polygon, const MeshVertex *vertices);  \
    void Name##2Z(const MeshPolygon *polygon, const MeshVertex *vertices);
KIRO_DECLARE_TEXTURED_ENTRIES(DrawUnlitTexturedTriangle)            // the texel unchanged
KIRO_DECLARE_TEXTURED_ENTRIES(DrawFlatTexturedTriangle)             // texel x face colour (+ face specular)
KIRO_DECLARE_TEXTURED_ENTRIES(DrawGouraudTexturedTriangle)          // texel x corner colours
KIRO_DECLARE_TEXTURED_ENTRIES(DrawGouraudSpecularTexturedTriangle)  // texel x corner colours + corner speculars
#undef KIRO_DECLARE_TEXTURED_ENTRIES

// One row down on the edge of the unlit and flat-textured families (1/z, u/z, v/z): the one edge
// stepper of every family, on their one edge record.
void StepTexturedEdge(TriangleEdge<3> *edge);
