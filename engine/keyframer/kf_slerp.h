// Spherical blends of rotation keys with the set-up kept between evaluations. Between two ticks a
// rotation channel usually blends the same two keys again: the angle between them and its sine (an
// arc tangent, a square root and a sine) depend only on those keys, so they are kept with the exact
// bits of the keys they came from and computed again only when the keys differ. The blend computes,
// operation for operation, what SlerpQuaternion and SquadQuaternion compute, so the results are the
// same bits.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/quaternion.h"
#include "keyframer/kf_records.h"

namespace kfslerp {

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;

inline bool SameBits(const uint32_t (&bits)[4], const Quaternion &q) {
    uint32_t words[4];
    std::memcpy(words, &q, sizeof words);
    return ((bits[0] ^ words[0]) | (bits[1] ^ words[1]) | (bits[2] ^ words[2]) | (bits[3] ^ words[3])) == 0;
}

inline void PrepareSlerp(KfSlerpSetUp *setUp, const Quaternion &a, const Quaternion &b) {
    if (setUp->valid != 0 && SameBits(setUp->from, a) && SameBits(setUp->to, b)) return;
    std::memcpy(setUp->from, &a, sizeof setUp->from);
    std::memcpy(setUp->to, &b, sizeof setUp->to);
    setUp->valid = 1;
    const float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    setUp->omega = 0.0f;
    setUp->sinOmega = 0.0f;
    if (c + 1.0f <= 1e-6f) {
        setUp->path = KfSlerpPath::Opposite;
    } else if (1.0f - c <= 1e-6f) {
        setUp->path = KfSlerpPath::Near;
    } else {
        setUp->path = KfSlerpPath::Arc;
        setUp->omega = std::atan2(std::sqrt((1.0f + c) * (1.0f - c)), c);
        setUp->sinOmega = std::sin(setUp->omega);
    }
}

// SlerpQuaternion(a, b, t), with the set-up prepared for a and b.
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

inline Quaternion Slerp(KfSlerpSetUp *setUp, const Quaternion &a, const Quaternion &b, float t) {
    PrepareSlerp(setUp, a, b);
    return BlendSlerp(*setUp, a, b, t);
}

// SquadQuaternion(angle, axis, p, a, b, q, t). Within one turn (the usual case) it is
// slerp(slerp(p, q, t), slerp(a, b, t), 2t(1 - t)), whose first two blends keep their set-ups;
// rotations of a turn or more take SquadQuaternion itself.
inline Quaternion Squad(KfSlerpSetUp *keysSetUp, KfSlerpSetUp *controlsSetUp, float angle, const Vector3 &axis,
                        const Quaternion &p, const Quaternion &a, const Quaternion &b, const Quaternion &q, float t) {
    const float omega = angle / 2.0f;
    if (!(omega - kPi + 0.0001f < 0.0f)) {
        Quaternion out;
        SquadQuaternion(&out, angle, &axis, &p, &a, &b, &q, t);
        return out;
    }
    const Quaternion onKeys = Slerp(keysSetUp, p, q, t);
    const Quaternion onControls = Slerp(controlsSetUp, a, b, t);
    Quaternion out;
    SlerpQuaternion(&out, &onKeys, &onControls, 2.0f * t * (1.0f - t));
    return out;
}

}  // namespace kfslerp
