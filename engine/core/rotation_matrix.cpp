// Rotation matrices from a quaternion and from a pair of directions.
#include <cmath>

#include "core/quaternion.h"

namespace {

void SetRotationRows(Matrix3x4 *m, const float r[3][3]) {
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) m->m[row][col] = r[row][col];
    }
}

// Below this squared length of from x to the cross product no longer gives a usable axis: the
// directions are parallel or opposite and the general formula would divide by (nearly) zero.
constexpr float kParallelCrossLength2 = 1e-12f;

// A half turn about a unit axis perpendicular to from: 2 n n^T - I. The axis is from crossed with
// the coordinate axis it is least aligned with, so the cross product is never short.
void SetHalfTurnAbout(Matrix3x4 *m, const Vector3 &from) {
    const float ax = std::fabs(from.x), ay = std::fabs(from.y), az = std::fabs(from.z);
    Vector3 n;
    if (ax <= ay && ax <= az) {
        n = {0.0f, from.z, -from.y};  // from x (1, 0, 0)
    } else if (ay <= az) {
        n = {-from.z, 0.0f, from.x};  // from x (0, 1, 0)
    } else {
        n = {from.y, -from.x, 0.0f};  // from x (0, 0, 1)
    }
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    n = {n.x / length, n.y / length, n.z / length};
    const float r[3][3] = {
        {2.0f * n.x * n.x - 1.0f, 2.0f * n.x * n.y, 2.0f * n.x * n.z},
        {2.0f * n.x * n.y, 2.0f * n.y * n.y - 1.0f, 2.0f * n.y * n.z},
        {2.0f * n.x * n.z, 2.0f * n.y * n.z, 2.0f * n.z * n.z - 1.0f},
    };
    SetRotationRows(m, r);
}

}  // namespace

void CreateMatrixFromQuaternion(const Quaternion *q, Matrix3x4 *m, int32_t layout) {
    if (q->w - 1.0f == 0.0f && q->x == 0.0f && q->y == 0.0f && q->z == 0.0f) {
        *m = Matrix3x4{{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}}};
        return;
    }
    const float n = q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w;
    const float s = n != 0.0f ? 2.0f / n : 1.0f;
    const float X = s * q->x, Y = s * q->y, Z = s * q->z;
    const float wx = X * q->w, wy = Y * q->w, wz = Z * q->w;
    const float xx = X * q->x, xy = Y * q->x, xz = Z * q->x;
    const float yy = Y * q->y, yz = Z * q->y, zz = Z * q->z;
    if (layout == MatrixLayoutTransposed) {
        *m = Matrix3x4{{{1.0f - (zz + yy), xy - wz, xz + wy, 0.0f},
                        {xy + wz, 1.0f - (zz + xx), yz - wx, 0.0f},
                        {xz - wy, yz + wx, 1.0f - (yy + xx), 0.0f}}};
    } else {
        *m = Matrix3x4{{{1.0f - (zz + yy), xy + wz, xz - wy, 0.0f},
                        {xy - wz, 1.0f - (zz + xx), yz + wx, 0.0f},
                        {xz + wy, yz - wx, 1.0f - (yy + xx), 0.0f}}};
    }
}

extern "C" KIRO_API void CreateMatrixFromTo(const Vector3 *from, const Vector3 *to, Matrix3x4 *out) {
    const Vector3 v = {from->y * to->z - from->z * to->y, from->z * to->x - from->x * to->z,
                       from->x * to->y - from->y * to->x};
    const float e = from->x * to->x + from->y * to->y + from->z * to->z;
    if (e - 1.0f - 1e-6f > 0.0f) return;  // not unit vectors: the matrix is left as it was
    const float length2 = v.x * v.x + v.y * v.y + v.z * v.z;
    if (!(length2 >= kParallelCrossLength2)) {
        if (e > 0.0f) {
            const float identity[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
            SetRotationRows(out, identity);
        } else {
            SetHalfTurnAbout(out, *from);
        }
        return;
    }
    const float h = (1.0f - e) / length2;
    const float r[3][3] = {
        {e + h * v.x * v.x, h * v.x * v.y - v.z, h * v.x * v.z + v.y},
        {h * v.x * v.y + v.z, e + h * v.y * v.y, h * v.y * v.z - v.x},
        {h * v.x * v.z - v.y, h * v.y * v.z + v.x, e + h * v.z * v.z},
    };
    SetRotationRows(out, r);
}
