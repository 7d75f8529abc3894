// The side of a face's plane the eye is on and whether the face is drawn from it, as the mesh
// processors decide it for every polygon.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <limits>

#include "core/vector_maths.h"
#include "kiro/material.h"
#include "kiro/mesh.h"

// n.eye and n.eye + d of a face's plane, the eye given in lanes (x, y, z, 0).
struct PlaneSide {
    float normalDotEye;
    float side;
};

// What Dot(n, eye) and Dot(n, eye) + d give, from one load of the plane: the three products lane by
// lane, then the sums one at a time in the scalar order ((x + y) + z) + d. The fourth product (d times
// 0) is never read. Inline: it is asked once per polygon, culled ones included.
inline PlaneSide EyeSideOfPlane(const PolygonPlane &plane, __m128 eye) {
    static_assert(offsetof(PolygonPlane, d) == 3 * sizeof(float) && sizeof(Vector3) == 3 * sizeof(float),
                  "the plane is loaded as four floats");
    const __m128 products = _mm_mul_ps(_mm_loadu_ps(&plane.normal.x), eye);
    // The integer shuffles copy a lane to another register in one instruction.
    const __m128i bits = _mm_castps_si128(products);
    const __m128 y = _mm_castsi128_ps(_mm_shuffle_epi32(bits, _MM_SHUFFLE(1, 1, 1, 1)));
    const __m128 z = _mm_castsi128_ps(_mm_shuffle_epi32(bits, _MM_SHUFFLE(2, 2, 2, 2)));
    const float dot = _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(products, y), z));
    return {dot, dot + plane.d};
}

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

// The side below which the short form holds, for EyeOnBackSideBelow: +infinity with the pivot at the
// origin, else -infinity, below which no side lies.
inline float ShortSideLimit(const Vector3 &pivot) {
    return PivotAtOrigin(pivot) ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

// What EyeOnBackSide decides, with the pivot's choice in one comparison: a side below the limit is
// finite or -infinity at a pivot at the origin; +infinity, a NaN (no NaN is below anything; the full
// test leaves it on the front, as the short one does) and every side of another pivot take the full
// test.
inline bool EyeOnBackSideBelow(float sideBeforePivot, const Vector3 &n, const Vector3 &pivot, float shortLimit) {
    if (sideBeforePivot < shortLimit) return sideBeforePivot >= 0.0f;
    return sideBeforePivot - Dot(n, pivot) >= 0.0f;
}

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
