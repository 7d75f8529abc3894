// The side of a face's plane the eye is on, as the mesh processors decide it for every polygon.
#pragma once

#include <limits>

#include "core/vector_maths.h"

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
