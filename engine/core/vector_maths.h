// The engine's vector and 3x3 helpers in 32-bit floats, each product and sum summed left to right so
// that every caller gets the same bits: dot and cross products, sums and differences, a matrix row
// times a vector, and the one product of two rotation parts.
#pragma once

#include "kiro/maths.h"

inline float Dot(const Vector3 &a, const Vector3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Dot(const Quaternion &a, const Quaternion &b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline Vector3 Cross(const Vector3 &a, const Vector3 &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vector3 Add(const Vector3 &a, const Vector3 &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 Sub(const Vector3 &a, const Vector3 &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 Scale(const Vector3 &a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// Row . (x, y, z) for the first three entries of a matrix row (a view or model-view row).
inline float DotRow(const float *row, float x, float y, float z) { return row[0] * x + row[1] * y + row[2] * z; }
inline float DotRow(const float *row, const Vector3 &p) { return row[0] * p.x + row[1] * p.y + row[2] * p.z; }

// out's rotation = a's rotation x b's (out[i][j] = sum over k of a[i][k] b[k][j]); out's translation
// column is not written. out may be a or b.
void MultiplyRotations(const Matrix3x4 &a, const Matrix3x4 &b, Matrix3x4 *out);

// m's rotation part applied to v (the translation column is not read).
Vector3 RotateVector(const Matrix3x4 &m, const Vector3 &v);
