// Matrix helpers of the scene pass, in 32-bit floats, each product and sum summed left to right.
#include "render/scene_pass.h"

// Composes and applies 3x4 matrices: three columns of rotation, then one of translation.
// CalcModelViewMatrix builds on MultiplyRotations and RotateVector, which both ignore the fourth
// column.
void MultiplyRotations(const Matrix3x4 &a, const Matrix3x4 &b, Matrix3x4 *out) {
    Matrix3x4 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    }
    // Copied only after the whole product is done, so out may be a or b.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out->m[i][j] = r.m[i][j];
    }
}

Vector3 RotateVector(const Matrix3x4 &m, const Vector3 &v) {
    return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
            m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

Vector3 TransformPoint(const Matrix3x4 &m, const Vector3 &p) {
    const Vector3 r = RotateVector(m, p);
    return {r.x + m.m[0][3], r.y + m.m[1][3], r.z + m.m[2][3]};
}

void CalcModelViewMatrix(const Matrix3x4 *w, const Matrix3x4 *v, Matrix3x4 *mv) {
    // The view's fourth column is a world position, subtracted before rotating: 5 minus 2 leaves 3
    // to rotate.
    const Vector3 offset = {w->m[0][3] - v->m[0][3], w->m[1][3] - v->m[1][3], w->m[2][3] - v->m[2][3]};
    MultiplyRotations(*v, *w, mv);
    // Reads v after mv's rotation is written, so mv may be w but not v.
    const Vector3 t = RotateVector(*v, offset);
    mv->m[0][3] = t.x;
    mv->m[1][3] = t.y;
    mv->m[2][3] = t.z;
}

void SetMatrixIdentity(Matrix3x4 *m) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) m->m[i][j] = i == j ? 1.0f : 0.0f;
    }
}

// Leaves the rotation untouched, so a fresh matrix needs SetMatrixIdentity first.
void SetMatrixTranslation(Matrix3x4 *m, const Vector3 *t) {
    m->m[0][3] = t->x;
    m->m[1][3] = t->y;
    m->m[2][3] = t->z;
}

void CopyVector3(Vector3 *out, const Vector3 *in) { *out = *in; }
