// The engine's quaternion, rotation-matrix, power-of-two and fast square-root routines (not
// exported; the exporter calls some of them directly). CreateMatrixFromTo is in kiro/maths.h.
//
// A rotation by angle a about the unit axis n is the quaternion (n sin(a/2), cos(a/2)).
#pragma once

#include <cstdint>

#include "kiro/maths.h"

// Layout argument of CreateMatrixFromQuaternion: 1 writes the transpose, any other value the normal matrix.
constexpr int32_t MatrixLayoutNormal = 0;
constexpr int32_t MatrixLayoutTransposed = 1;

void InvertQuaternion(Quaternion *q);                                               // q = conjugate / |q|^2; (-x, -y, -z, w) for a zero q
void MultiplyQuaternion(Quaternion *out, const Quaternion *a, const Quaternion *b); // out = a (x) b, Hamilton product; out distinct from a, b
void LogQuaternion(Quaternion *q);                                                  // q = (axis * half angle, 0)
void ExpQuaternion(Quaternion *q);                                                  // inverse of LogQuaternion
void LogQuaternionDifference(Quaternion *out, const Quaternion *q1, const Quaternion *q2); // out = log(q1^-1 (x) q2)
void SlerpQuaternion(Quaternion *out, const Quaternion *a, const Quaternion *b, float t); // a at t = 0, b at t = 1; no alignment
void SquadQuaternion(Quaternion *out, float angle, const Vector3 *axis, const Quaternion *p, const Quaternion *a,
                     const Quaternion *b, const Quaternion *q, float t);            // squad from p to q, extra turns above one turn
void AlignQuaternion(const Quaternion *reference, Quaternion *q);                   // negates q when dot(reference, q) < 0
void CreateQuaternionFromAxisAngle(float angle, const Vector3 *axis, Quaternion *out); // axis used as given
void GetQuaternionAxisAngle(const Quaternion *q, float *angle, Vector3 *axis);      // angle 0 to 2 pi; axis (0, 0, 0) without rotation
void CreateMatrixFromQuaternion(const Quaternion *q, Matrix3x4 *m, int32_t layout); // all twelve entries; q need not be unit
int32_t IsPowerOfTwo(uint32_t v);                                                   // 1 for 1, 2, 4 ... 2^31, else 0
int32_t GetPowerOfTwoExponent(int32_t v);                                           // n for v = 2^n, -1 otherwise
void InitFastRSqrtTable();                                                          // builds the table on the first call
void InitFastSqrtTable();                                                           // builds the table on the first call
float CalcFastRSqrt(float x);                                                       // about 1/sqrt(|x|), 10 mantissa bits
float CalcFastSqrt(float x);                                                        // about sqrt(|x|), one refinement step
