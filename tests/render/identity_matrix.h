// The identity model, view or world matrix the scene-pass and lighting tests place their meshes with.
#pragma once

#include "kiro/mesh.h"

inline Matrix3x4 IdentityMatrix() {
    Matrix3x4 m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 1.0f;
    return m;
}
