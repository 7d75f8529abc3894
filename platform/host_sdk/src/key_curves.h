// Host SDK stand-in: the curves a key controller draws through its keys (linear, TCB and Bezier, for
// values of one to three components and for rotations), worked in double precision.
#pragma once

#include <cstddef>
#include <vector>

#include "control.h"

namespace host_curves {

enum class Interpolation { Linear, Tcb, Bezier };

// Within the keys (at least two, t from the first key's time to the last's): the value of components
// 0 to dims - 1.
void VectorAt(Interpolation kind, const std::vector<HostKey> &keys, int dims, double t, double out[3]);
// The same for rotation keys (quaternions x, y, z, w); the result is a unit quaternion.
void RotationAt(Interpolation kind, const std::vector<HostKey> &keys, double t, double out[4]);

// The rate of change per tick with which the value goes on beyond the first key (atEnd false) or the last
// (atEnd true), as a linear out-of-range type takes it: value units per tick, or for rotations the turn per
// tick as a rotation vector (axis times half the angle) in the key's own frame. Linear and TCB keys go on
// as the curve meets the end key; Bezier keys along the end key's outer side (the first key's in side, the
// last key's out side).
void VectorEndRate(Interpolation kind, const std::vector<HostKey> &keys, int dims, bool atEnd, double out[3]);
void RotationEndRate(Interpolation kind, const std::vector<HostKey> &keys, bool atEnd, double out[3]);

// Whether segment i (from key i to key i + 1) keeps the value of key i all the way to key i + 1, and
// whether it is a step (key i's value held until the tick before key i + 1, whatever key i + 1 holds).
bool SegmentHolds(Interpolation kind, const std::vector<HostKey> &keys, int dims, size_t i);
bool SegmentSteps(Interpolation kind, const std::vector<HostKey> &keys, size_t i);

// The slope (value units per tick) of component c of Bezier keys on one side of key j, whatever the
// tangent type that gives it (0 for a step).
double BezierKeySlope(const std::vector<HostKey> &keys, size_t j, int c, bool outSide);

// Quaternion helpers in double, with the host's product (quat.h).
void QuatMultiply(const double a[4], const double b[4], double out[4]);
void QuatLog(const double q[4], double out[3]);  // of a unit quaternion with w >= 0 taken as is
void QuatExp(const double v[3], double out[4]);
void QuatSlerp(const double a[4], const double b[4], double u, double out[4]);         // the short way
void QuatSlerpAsGiven(const double a[4], const double b[4], double u, double out[4]);  // along a to b as they are

}  // namespace host_curves
