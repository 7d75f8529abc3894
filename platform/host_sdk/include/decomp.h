// Host SDK: decomposition of an affine transform into translation, rotation, stretch and parity.
#pragma once

#include "matrix3.h"

struct AffineParts {
    Point3 t;  // translation
    Quat q;    // essential rotation: the rotation nearest to the parity-corrected rows
    Quat u;    // stretch rotation: the axes along which k stretches (the identity for a scale along the rows)
    Point3 k;  // stretch factors, 0 or more
    float f;   // sign of the determinant, +1 or -1 (+1 for a matrix without one)
};

// Splits any affine A as (U ScaleMatrix(k) Inverse(U)) ScaleMatrix(f, f, f) R(q) TransMatrix(t), where U is
// u.MakeMatrix and R(q) is q.MakeMatrix: a polar decomposition, so a transform with shear (a non-uniform
// scale under a rotation) is split exactly too. A matrix with a zero scale keeps the rotation of the axes
// that still have a length, completed to a right-handed frame.
HSDK_API void decomp_affine(Matrix3 A, AffineParts *parts);
