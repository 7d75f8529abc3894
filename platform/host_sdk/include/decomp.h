// Host SDK: decomposition of an affine transform into translation, rotation, scale and parity.
#pragma once

#include "matrix3.h"

struct AffineParts {
    Point3 t;  // translation
    Quat q;    // essential rotation: R(q) equals the (parity-corrected, unscaled) rotation rows
    Quat u;    // stretch rotation (always the identity here: scale is taken along the local axes)
    Point3 k;  // stretch factors
    float f;   // sign of the determinant, +1 or -1
};

// Splits A = (f k) * R(q) * T(t) for a transform without shear.
HSDK_API void decomp_affine(Matrix3 A, AffineParts *parts);
