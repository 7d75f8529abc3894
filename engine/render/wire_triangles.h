// The wire-triangle entries of the DrawModeTable: a face's visible edges as lines, clipped against
// the near and far planes and the clip rectangle (flat or Gouraud, depth-tested in the Z entries,
// antialiased when the polygon has the antialiased-wire bit).
#pragma once

#include "kiro/mesh.h"

void ClipAndDrawFlatWireTriangle(const MeshPolygon *polygon, const MeshVertex *vertices);     // colour 0
void ClipAndDrawFlatWireTriangleZ(const MeshPolygon *polygon, const MeshVertex *vertices);    // colour 0, depth-tested
void ClipAndDrawGouraudWireTriangle(const MeshPolygon *polygon, const MeshVertex *vertices);  // corner colours
void ClipAndDrawGouraudWireTriangleZ(const MeshPolygon *polygon, const MeshVertex *vertices); // corner colours, depth-tested
