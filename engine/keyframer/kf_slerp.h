// Spherical blends of rotation keys from a kept set-up. While a rotation channel stays in one
// segment it blends the same two keys on every tick: the angle between them and its sine (an arc
// tangent, a square root and a sine) depend only on those keys, so they are worked out once, when the
// segment is copied (KfSegmentCopy). The blends are the ones SlerpQuaternion itself runs
// (core/quaternion_slerp.h), and the squad blend repeats SquadQuaternion's within-one-turn path, so
// the results are the same bits.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/quaternion.h"
#include "keyframer/kf_records.h"

namespace kfslerp {

constexpr float kPi = 3.1415927f;

using ::BlendSlerp;
using ::MakeSlerpSetUp;

// Whether SquadQuaternion with this angle blends within one turn: slerp(slerp(p, q, t), slerp(a, b, t),
// 2t(1 - t)). Rotations of a turn or more take SquadQuaternion's other paths.
inline bool SquadIsWithinOneTurn(float angle) { return angle / 2.0f - kPi + 0.0001f < 0.0f; }

// SquadQuaternion within one turn, with the set-ups made for p and q and for a and b.
inline Quaternion BlendSquad(const KfSlerpSetUp &keys, const KfSlerpSetUp &controls, const Quaternion &p,
                             const Quaternion &a, const Quaternion &b, const Quaternion &q, float t) {
    const Quaternion onKeys = BlendSlerp(keys, p, q, t);
    const Quaternion onControls = BlendSlerp(controls, a, b, t);
    Quaternion out;
    SlerpQuaternion(&out, &onKeys, &onControls, 2.0f * t * (1.0f - t));
    return out;
}

}  // namespace kfslerp
