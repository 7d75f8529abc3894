// Spherical blends of rotation keys from a kept set-up. While a rotation channel stays in one
// segment it blends the same two keys on every tick: the angle between them and its sine (an arc
// tangent, a square root and a sine) depend only on those keys, so they are worked out once, when the
// segment is copied (KfSegmentCopy). The blends compute, operation for operation, what
// SlerpQuaternion and SquadQuaternion compute, so the results are the same bits.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/quaternion.h"
#include "keyframer/kf_records.h"

namespace kfslerp {

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;

inline KfSlerpSetUp MakeSlerpSetUp(const Quaternion &a, const Quaternion &b) {
    const float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (c + 1.0f <= 1e-6f) return KfSlerpSetUp{KfSlerpPath::Opposite, 0.0f, 0.0f};
    if (1.0f - c <= 1e-6f) return KfSlerpSetUp{KfSlerpPath::Near, 0.0f, 0.0f};
    const float omega = std::atan2(std::sqrt((1.0f + c) * (1.0f - c)), c);
    return KfSlerpSetUp{KfSlerpPath::Arc, omega, std::sin(omega)};
}

// SlerpQuaternion(a, b, t), with the set-up made for a and b.
inline Quaternion BlendSlerp(const KfSlerpSetUp &setUp, const Quaternion &a, const Quaternion &b, float t) {
    if (setUp.path == KfSlerpPath::Opposite) {
        const Quaternion perpendicular = {-a.y, a.x, -a.w, a.z};
        const float s0 = std::sin((1.0f - t) * kHalfPi);
        const float s1 = std::sin(t * kHalfPi);
        return {s0 * a.x + s1 * perpendicular.x, s0 * a.y + s1 * perpendicular.y, s0 * a.z + s1 * perpendicular.z,
                perpendicular.w};
    }
    float s0;
    float s1;
    if (setUp.path == KfSlerpPath::Near) {
        s0 = 1.0f - t;
        s1 = t;
    } else {
        s0 = std::sin((1.0f - t) * setUp.omega) / setUp.sinOmega;
        s1 = std::sin(setUp.omega * t) / setUp.sinOmega;
    }
    return {s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w};
}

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
