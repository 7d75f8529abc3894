// The spherical blend of two quaternions in two steps: a set-up that depends only on the two (their
// angle and its sine: an arc tangent, a square root and a sine) and the blend for a factor t.
// SlerpQuaternion is the two in a row; a caller that blends the same two quaternions again and again
// (an animation channel inside one segment) keeps the set-up and gets the same bits for less.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/elementary.h"
#include "core/vector_maths.h"

// How a spherical blend of two quaternions runs, from their dot product c.
enum class SlerpPath : int32_t {
    Opposite,  // c + 1 <= 1e-6: towards the perpendicular quaternion
    Near,      // 1 - c <= 1e-6: the plain linear weights
    Arc,       // the weights from the angle omega between them
};

struct SlerpSetUp {
    SlerpPath path;
    float omega;  // the angle between the two (Arc)
    float sinOmega;
};

inline SlerpSetUp MakeSlerpSetUp(const Quaternion &a, const Quaternion &b) {
    const float c = Dot(a, b);
    if (c + 1.0f <= 1e-6f) return SlerpSetUp{SlerpPath::Opposite, 0.0f, 0.0f};
    if (1.0f - c <= 1e-6f) return SlerpSetUp{SlerpPath::Near, 0.0f, 0.0f};
    const float omega = ArcTangent2(std::sqrt((1.0f + c) * (1.0f - c)), c);
    return SlerpSetUp{SlerpPath::Arc, omega, Sine(omega)};
}

// The blend from a (t = 0) to b (t = 1) with the set-up made for a and b.
inline Quaternion BlendSlerp(const SlerpSetUp &setUp, const Quaternion &a, const Quaternion &b, float t) {
    if (setUp.path == SlerpPath::Opposite) {
        // Towards the perpendicular quaternion; only the vector part is blended and w keeps a.z.
        constexpr float halfPi = 1.5707964f;
        const Quaternion perpendicular = {-a.y, a.x, -a.w, a.z};
        const float s0 = Sine((1.0f - t) * halfPi);
        const float s1 = Sine(t * halfPi);
        return {s0 * a.x + s1 * perpendicular.x, s0 * a.y + s1 * perpendicular.y, s0 * a.z + s1 * perpendicular.z,
                perpendicular.w};
    }
    float s0;
    float s1;
    if (setUp.path == SlerpPath::Near) {
        s0 = 1.0f - t;
        s1 = t;
    } else {
        s0 = Sine((1.0f - t) * setUp.omega) / setUp.sinOmega;
        s1 = Sine(setUp.omega * t) / setUp.sinOmega;
    }
    return {s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w};
}
