// The product of two rotation parts and a rotation applied to a vector.
#include "core/vector_maths.h"

void MultiplyRotations(const Matrix3x4 &a, const Matrix3x4 &b, Matrix3x4 *out) {
    // out may alias a or b: compute into a temporary first.
    Matrix3x4 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out->m[i][j] = r.m[i][j];
    }
}

Vector3 RotateVector(const Matrix3x4 &m, const Vector3 &v) {
    return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
            m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}
