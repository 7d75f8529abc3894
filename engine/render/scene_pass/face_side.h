// The side of a face's plane the eye is on and whether the face is drawn from it, as the mesh
// processors decide it for every polygon.
#pragma once

#include <limits>

#include "core/vector_maths.h"
#include "kiro/material.h"
#include "kiro/mesh.h"

// Whether the eye lies on the back side of the face's plane moved by the pivot: (n.eye + d) - n.pivot
// >= 0, given n.eye + d. With the pivot at the origin (nearly every mesh) the pivot's term is a zero
// unless the normal holds an infinity or a NaN, and then the side before it is not finite either; a
// NaN or a negative side stays on the front whatever is taken from it, so only a side of +infinity
// needs the term. Inline: it is asked once per polygon, culled ones included.
inline bool EyeOnBackSide(float sideBeforePivot, const Vector3 &n, const Vector3 &pivot, bool pivotAtOrigin) {
    if (pivotAtOrigin && sideBeforePivot != std::numeric_limits<float>::infinity()) return sideBeforePivot >= 0.0f;
    return sideBeforePivot - Dot(n, pivot) >= 0.0f;
}

// The pivot for the short form above: each coordinate +0 or -0.
inline bool PivotAtOrigin(const Vector3 &pivot) { return pivot.x == 0.0f && pivot.y == 0.0f && pivot.z == 0.0f; }

// The sides a mesh's cull mode draws where the material does not ask for both: bit 0 the front, bit 1
// the back. Front, back and both are the modes; any other value draws neither side.
constexpr uint32_t DrawnSides(uint32_t cullMode) {
    return cullMode == MeshCullFront ? 1u : cullMode == MeshCullBack ? 2u : cullMode == MeshCullBoth ? 3u : 0u;
}

// The material that may ask for both sides: the back one when the mode has the back bit.
constexpr Material *MeshPolygon::*CullMaterialSide(uint32_t cullMode) {
    return (cullMode & MeshCullBack) ? &MeshPolygon::backMaterial : &MeshPolygon::frontMaterial;
}

// Whether the face is drawn from the side the eye sees: a side the mode draws needs no look at the
// material (most faces of a closed mesh are decided without it); another is drawn only when the
// material draws both sides.
inline bool FaceDrawn(const MeshPolygon &polygon, bool backSide, uint32_t drawnSides,
                      Material *MeshPolygon::*cullSide) {
    if ((drawnSides >> (backSide ? 1 : 0)) & 1u) return true;
    return ((polygon.*cullSide)->flags & MeshCullBoth) != 0;
}
