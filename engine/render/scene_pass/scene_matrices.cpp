// Matrix helpers of the scene pass, in 32-bit floats, each product and sum summed left to right.
#include "render/scene_pass/scene_pass.h"

// Applies and composes the pass's rotation-plus-translation matrices; a point is rotated first and
// column 3 added afterwards, so the translation is not itself rotated.
Vector3 TransformPoint(const Matrix3x4 &m, const Vector3 &p) {
    const Vector3 r = RotateVector(m, p);
    return {r.x + m.m[0][3], r.y + m.m[1][3], r.z + m.m[2][3]};
}

void CalcModelViewMatrix(const Matrix3x4 *w, const Matrix3x4 *v, Matrix3x4 *mv) {
    // Column 3 of v is the camera's position, subtracted before rotating: 10 - 8 leaves 2 along
    // that axis. mv must not be v, which is read again after mv is written.
    const Vector3 offset = {w->m[0][3] - v->m[0][3], w->m[1][3] - v->m[1][3], w->m[2][3] - v->m[2][3]};
    MultiplyRotations(*v, *w, mv);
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

void SetMatrixTranslation(Matrix3x4 *m, const Vector3 *t) {
    m->m[0][3] = t->x;
    m->m[1][3] = t->y;
    m->m[2][3] = t->z;
}

void CopyVector3(Vector3 *out, const Vector3 *in) { *out = *in; }
