// The length of an engine vector worked in double precision, for the tests that check unit normals.
#pragma once

#include <cmath>

#include "kiro/maths.h"

// |v|, each component widened before it is squared so that the float rounding of the sum plays no part.
inline double Length(const Vector3 &v) { return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z); }
