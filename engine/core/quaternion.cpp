// Quaternion operations for rotation keys and orientations.
#include <cmath>

#include "core/elementary.h"
#include "core/quaternion.h"
#include "core/quaternion_slerp.h"

namespace {

// Multiplies, inverts, aligns and interpolates quaternions and converts them to and from axis and
// angle. Squad nests three slerps; for angles of about a full turn or more it splits the path into
// a first half turn, a steady spin about the axis and a last half turn. Results go out through
// pointers, and only some functions let the output share storage with an input.
constexpr float kPi = 3.1415927f;
constexpr float kInversePi = 0.31830987f;

// With w = 0 a unit axis is a half turn about itself; multiplied onto a key it gives the key
// turned by pi.
inline Quaternion AxisAsQuaternion(const Vector3 &axis) { return {axis.x, axis.y, axis.z, 0.0f}; }

inline Quaternion Multiply(const Quaternion &a, const Quaternion &b) {
    Quaternion out;
    MultiplyQuaternion(&out, &a, &b);
    return out;
}

inline Quaternion Slerp(const Quaternion &a, const Quaternion &b, float t) {
    Quaternion out;
    SlerpQuaternion(&out, &a, &b, t);
    return out;
}

// slerp(slerp(p, q, t), slerp(a, b, t), 2t(1 - t)): the squad blend of one segment.
inline Quaternion SquadBlend(const Quaternion &p, const Quaternion &q, const Quaternion &a, const Quaternion &b,
                             float t) {
    // The outer weight is 0 at t = 0 and t = 1, so the curve starts at p and ends at q; it peaks
    // at 0.5 for t = 0.5.
    return Slerp(Slerp(p, q, t), Slerp(a, b, t), 2.0f * t * (1.0f - t));
}

}  // namespace

void MultiplyQuaternion(Quaternion *out, const Quaternion *a, const Quaternion *b) {
    // out is written one component at a time while a and b are still being read, so shared storage
    // would corrupt the later lines.
    out->w = a->w * b->w - a->x * b->x - a->y * b->y - a->z * b->z;
    out->x = a->w * b->x + a->x * b->w + a->y * b->z - a->z * b->y;
    out->y = a->w * b->y + a->y * b->w + a->z * b->x - a->x * b->z;
    out->z = a->w * b->z + a->z * b->w + a->x * b->y - a->y * b->x;
}

void InvertQuaternion(Quaternion *q) {
    const float n = q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w;
    if (n != 0.0f) {
        const float k = 1.0f / n;
        *q = {-k * q->x, -k * q->y, -k * q->z, k * q->w};
    } else {
        *q = {-q->x, -q->y, -q->z, q->w};
    }
}

void LogQuaternion(Quaternion *q) {
    const float length = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z);
    const float theta = ArcTangent2(length, q->w);
    const float factor = length > 0.0f ? theta / length : 0.0f;
    *q = {factor * q->x, factor * q->y, factor * q->z, 0.0f};
}

void ExpQuaternion(Quaternion *q) {
    const float length = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z);
    // For tiny lengths sin(x) / x is practically 1, which avoids dividing by zero.
    const float factor = length - 0.0001f > 0.0f ? Sine(length) / length : 1.0f;
    *q = {factor * q->x, factor * q->y, factor * q->z, Cosine(length)};
}

void LogQuaternionDifference(Quaternion *out, const Quaternion *q1, const Quaternion *q2) {
    Quaternion inverse = *q1;
    InvertQuaternion(&inverse);
    const Quaternion q2Copy = *q2;  // out may be q2
    MultiplyQuaternion(out, &inverse, &q2Copy);
    LogQuaternion(out);
}

void SlerpQuaternion(Quaternion *out, const Quaternion *aIn, const Quaternion *bIn, float t) {
    const Quaternion a = *aIn;  // out may alias either input
    const Quaternion b = *bIn;
    *out = BlendSlerp(MakeSlerpSetUp(a, b), a, b, t);
}

void SquadQuaternion(Quaternion *out, float angle, const Vector3 *axis, const Quaternion *p, const Quaternion *a,
                     const Quaternion *b, const Quaternion *q, float t) {
    float omega = angle / 2.0f;
    if (omega - kPi + 0.0001f < 0.0f) {
        *out = SquadBlend(*p, *q, *a, *b, t);
        return;
    }
    // Count the whole extra turns. A subtraction that no longer changes omega (an infinite or huge
    // angle) ends the count instead of looping forever.
    float turns = 0.0f;
    // Each pi of omega is one full turn: angle 5 pi gives omega 2.5 pi, reduced to 0.5 pi with
    // turns = 2.
    while (omega - kPi + 0.0001f > 0.0f) {
        const float reduced = omega - kPi;
        if (!(reduced < omega)) break;
        omega = reduced;
        turns += 1.0f;
    }
    // The 0.0001 tolerance lets omega enter the loop just below pi, which can leave it slightly
    // negative.
    if (omega < 0.0f) omega = 0.0f;

    // Half turns completed at t; for angle 5 pi it runs from 0 to 5.
    float s = angle * t * kInversePi;
    const Quaternion axisQ = AxisAsQuaternion(*axis);
    if (s < 1.0f) {
        const Quaternion r = Multiply(*p, axisQ);
        *out = SquadBlend(*p, r, *a, r, s);
        return;
    }
    // Progress through the last half turn, equal to s + 1 - angle / pi: for angle 5 pi that is s -
    // 4, positive only once s passes 4.
    const float v = s + 1.0f - 2.0f * (turns + omega * kInversePi);
    if (v <= 0.0f) {
        // Two half turns restore the same rotation, so only the remainder matters: s = 2.5 becomes
        // 0.5, a quarter turn from p.
        while (s - 2.0f >= 0.0f) {
            const float reduced = s - 2.0f;
            if (!(reduced < s)) break;
            s = reduced;
        }
        const Quaternion r = Multiply(*p, axisQ);
        *out = Slerp(*p, r, s);
        return;
    }
    Quaternion r = Multiply(*q, axisQ);
    r.x = -r.x;
    r.y = -r.y;
    r.z = -r.z;
    *out = SquadBlend(r, *q, r, *b, v);
}

void AlignQuaternion(const Quaternion *reference, Quaternion *q) {
    // q and -q are the same rotation; flipping the sign makes a later slerp take the shorter arc,
    // as SlerpQuaternion does not align its inputs.
    const float d = reference->w * q->w + reference->z * q->z + reference->y * q->y + reference->x * q->x;
    if (d < 0.0f) *q = {-q->x, -q->y, -q->z, -q->w};
}

void CreateQuaternionFromAxisAngle(float angle, const Vector3 *axis, Quaternion *out) {
    const float s = Sine(angle / 2.0f);
    *out = {axis->x * s, axis->y * s, axis->z * s, Cosine(angle / 2.0f)};
}

void GetQuaternionAxisAngle(const Quaternion *q, float *angle, Vector3 *axis) {
    const float n = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w);
    Quaternion u = {0.0f, 0.0f, 0.0f, 1.0f};
    if (n != 0.0f) u = {q->x / n, q->y / n, q->z / n, q->w / n};
    // Rounding may put |w| a hair above 1; the clamp keeps the arc cosine defined.
    const float sine2 = std::fmax((1.0f + u.w) * (1.0f - u.w), 0.0f);
    const float h = ArcTangent2(std::sqrt(sine2), u.w);
    *angle = 2.0f * h;
    const float s = Sine(h);
    // Near angle 0 or 2 pi the sine vanishes, and dividing by it would give no meaningful axis.
    if (std::fabs(s) - 1e-6f > 0.0f) {
        *axis = {u.x / s, u.y / s, u.z / s};
    } else {
        *axis = {0.0f, 0.0f, 0.0f};
    }
}
