// The DrawModeTable entries that this directory draws, and the entry that draws nothing.
#pragma once

#include "kiro/mesh.h"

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
