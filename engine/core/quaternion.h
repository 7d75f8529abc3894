// The engine's quaternion and rotation-matrix routines, with the vector and 3x3 helpers they build on
// (not exported; the exporter calls some of them directly): the one header for the maths of rotations.
// CreateMatrixFromTo is in kiro/maths.h; fast square roots in core/fast_sqrt.h, powers of two in
// core/power_of_two.h.
//
// A rotation by angle a about the unit axis n is the quaternion (n sin(a/2), cos(a/2)).
#pragma once

#include <cstdint>

#include "core/vector_maths.h"
#include "kiro/maths.h"

// Layout argument of CreateMatrixFromQuaternion: 1 writes the transpose, any other value the normal matrix.
constexpr int32_t MatrixLayoutNormal = 0;
constexpr int32_t MatrixLayoutTransposed = 1;

void InvertQuaternion(Quaternion *q);  // q = conjugate / |q|^2; (-x, -y, -z, w) for a zero q
void MultiplyQuaternion(Quaternion *out, const Quaternion *a,
                        const Quaternion *b);  // out = a (x) b, Hamilton product; out distinct from a, b
void LogQuaternion(Quaternion *q);             // q = (axis * half angle, 0)
void ExpQuaternion(Quaternion *q);             // inverse of LogQuaternion
void LogQuaternionDifference(Quaternion *out, const Quaternion *q1, const Quaternion *q2);  // out = log(q1^-1 (x) q2)
void SlerpQuaternion(Quaternion *out, const Quaternion *a, const Quaternion *b,
                     float t);  // a at t = 0, b at t = 1; no alignment
void SquadQuaternion(Quaternion *out, float angle, const Vector3 *axis, const Quaternion *p, const Quaternion *a,
                     const Quaternion *b, const Quaternion *q,
                     float t);                                     // squad from p to q, extra turns above one turn
void AlignQuaternion(const Quaternion *reference, Quaternion *q);  // negates q when dot(reference, q) < 0
void CreateQuaternionFromAxisAngle(float angle, const Vector3 *axis, Quaternion *out);  // axis used as given
void GetQuaternionAxisAngle(const Quaternion *q, float *angle,
                            Vector3 *axis);  // angle 0 to 2 pi; axis (0, 0, 0) without rotation
void CreateMatrixFromQuaternion(const Quaternion *q, Matrix3x4 *m,
                                int32_t layout);  // all twelve entries; q need not be unit
