// Preparation of TCB channels: the tangents of value keys and the rebuilt rotations and control
// quaternions of rotation keys, computed once per play.
#include <cmath>

#include "core/quaternion.h"
#include "keyframer/kf_interpolator.h"
#include "keyframer/kf_tcb.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

struct Neighbours {
    int32_t previous;
    int32_t next;
};

// Neighbours of key i; the ends of a ring reach round to the other end.
Neighbours NeighboursOf(int32_t i, int32_t n, KfTcbRing ring) {
    // With 5 keys in a cyclic ring, key 0 follows key 4 and key 4 leads to key 0. When the last
    // key repeats the first, that pair is one pose, so the wrap skips the twin: key 0 follows key
    // 3 and key 4 leads to key 1.
    Neighbours around{i - 1, i + 1};
    if (i == 0) around.previous = ring == KfTcbRing::RepeatedEnd ? n - 2 : n - 1;
    if (i == n - 1) around.next = ring == KfTcbRing::RepeatedEnd ? 1 : 0;
    return around;
}

// The factors of key i from the intervals to its neighbours (an end key of a ring measures across the
// wrap).
KfTcbFactors FactorsOf(const KfKeyChannel *channel, int32_t i, const KfKeyInfo &info, Neighbours around) {
    const KfKeyFrame *keys = channel->keys;
    const int32_t n = channel->keyCount;
    const float first = channel->firstKeyTime;
    const float last = channel->lastKeyTime;
    float dp;
    float dn;
    if (i == 0) {
        // The interval across the wrap is the gap from the previous key to the channel's last time
        // plus the gap from its first time to key 0. With a range of 0 to 40 and cyclic keys at 0,
        // 10 and 30, dp is 10 + 0 = 10.
        dp = (last - keys[around.previous].time) + (keys[0].time - first);
        dn = keys[1].time - keys[0].time;
    } else if (i == n - 1) {
        dp = keys[n - 1].time - keys[n - 2].time;
        dn = (last - keys[n - 1].time) + (keys[around.next].time - first);
    } else {
        dp = keys[i].time - keys[i - 1].time;
        dn = keys[i + 1].time - keys[i].time;
    }
    float fp;
    float fn;
    AdjustKfTcbIntervals(dp, dn, info.continuity, &fp, &fn);
    return ComputeKfTcbFactors(info, fp, fn);
}

Quaternion Scaled(const Quaternion &q, float s) { return Quaternion{q.x * s, q.y * s, q.z * s, q.w * s}; }
Quaternion Sum(const Quaternion &a, const Quaternion &b) {
    return Quaternion{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

Quaternion KeyQuaternion(const KfKeyFrame &key) {
    return Quaternion{key.values.f[0], key.values.f[1], key.values.f[2], key.values.f[3]};
}

void StoreQuaternion(KfKeyFrame &key, const Quaternion &q) {
    key.values.f[0] = q.x;
    key.values.f[1] = q.y;
    key.values.f[2] = q.z;
    key.values.f[3] = q.w;
}

// The logarithmic step between key i and a neighbour, or the neighbour's axis for a turn past 2 pi.
Quaternion LogStep(const KfKeyFrame &spinning, const Quaternion &from, const Quaternion &to,
                   const Quaternion &reference, bool neighbourFirst) {
    Quaternion step;
    // A quaternion cannot tell a turn of more than 2 pi from the same turn less a full one, so the
    // difference of the two orientations would lose the extra turns. The stored axis keeps the
    // direction of the spin.
    if (spinning.work.rotation.angle > kTwoPi + 0.00001f) {
        step = Quaternion{spinning.work.rotation.axis.x, spinning.work.rotation.axis.y, spinning.work.rotation.axis.z,
                          0.0f};
        LogQuaternion(&step);
        return step;
    }
    Quaternion neighbour = neighbourFirst ? from : to;
    // q and -q are the same rotation; negating a neighbour that lies in the opposite hemisphere
    // makes the logarithm measure the shorter arc.
    if (Dot(neighbour, reference) < 0.0f) neighbour = Scaled(neighbour, -1.0f);
    if (neighbourFirst) {
        LogQuaternionDifference(&step, &neighbour, &to);
    } else {
        LogQuaternionDifference(&step, &from, &neighbour);
    }
    return step;
}

}  // namespace

// Both sides must name the same ring: a channel that cycles only before or only after its keys is
// prepared as open. The mode before sits in bits 0 to 3, the mode after in bits 16 to 19.
KfTcbRing GetKfTcbRing(const KfKeyChannel *channel) {
    const uint32_t before = channel->extrapolation & 0xFu;
    const uint32_t after = channel->extrapolation & 0xF0000u;
    if (before == KfExtrapolateCycle && after == 0x40000u) return KfTcbRing::Cyclic;
    if (before == KfExtrapolateRepeatClosed && after == 0x80000u) return KfTcbRing::RepeatedEnd;
    return KfTcbRing::Open;
}

// Turns the two intervals into ratios of their mean, so uneven key spacing scales the tangents: dp
// 10 and dn 30 give 0.5 and 1.5. If both intervals are zero, the ratios are 1 instead of a
// division by zero.
void AdjustKfTcbIntervals(float dp, float dn, float continuity, float *fp, float *fn) {
    const float s = (dp + dn) * 0.5f;
    *fp = s != 0.0f ? dp / s : 1.0f;
    *fn = s != 0.0f ? dn / s : 1.0f;
    // Continuity of either sign pulls the ratios towards 1: at 0.5, the ratios 0.5 and 1.5 become
    // 0.75 and 1.25, and at 1 spacing no longer counts.
    const float c = std::fabs(continuity);
    *fp = c + *fp - c * *fp;
    *fn = c + *fn - c * *fn;
}

// With tension, continuity and bias 0 and both ratios 1, each factor is 0.5, so a tangent is the
// average of the steps on either side. Tension 1 makes all four 0; bias 1 leaves only the step
// from the previous key.
KfTcbFactors ComputeKfTcbFactors(const KfKeyInfo &info, float fp, float fn) {
    const float tm = (1.0f - info.tension) * 0.5f;
    const float cm = 1.0f - info.continuity;
    const float cp = 2.0f - cm;
    const float bm = 1.0f - info.bias;
    const float bp = 2.0f - bm;
    const float tmcm = tm * cm;
    const float tmcp = tm * cp;
    return KfTcbFactors{tmcm * bp * fp, tmcp * bm * fp, tmcp * bp * fn, tmcm * bm * fn};
}

void PrepareTcbValueKeys(KfKeyChannel *channel) {
    KfKeyFrame *keys = channel->keys;
    const int32_t n = channel->keyCount;
    const int32_t components = GetKfTargetComponents(channel->format);
    const KfTcbRing ring = GetKfTcbRing(channel);
    // Reads values and writes only tangents, so the result for one key does not depend on which
    // keys were done before it.
    const auto inner = [&](int32_t i, Neighbours around) {
        const KfTcbFactors k = FactorsOf(channel, i, keys[i].work.value.info, around);
        for (int32_t c = 0; c < components; ++c) {
            const float towards = keys[i].values.f[c] - keys[around.previous].values.f[c];
            const float away = keys[around.next].values.f[c] - keys[i].values.f[c];
            keys[i].work.value.inTangent[c] = k.ksm * towards + k.ksp * away;
            keys[i].work.value.outTangent[c] = k.kdm * towards + k.kdp * away;
        }
    };
    // Two keys have no inner key to derive an end tangent from, so both ends take the straight
    // difference, reduced by their own tension.
    if (n == 2 && ring != KfTcbRing::Cyclic) {
        for (int32_t c = 0; c < components; ++c) {
            const float d = keys[1].values.f[c] - keys[0].values.f[c];
            keys[0].work.value.outTangent[c] = d * (1.0f - keys[0].work.value.info.tension);
            keys[1].work.value.inTangent[c] = d * (1.0f - keys[1].work.value.info.tension);
        }
        return;
    }
    if (ring != KfTcbRing::Open) {
        for (int32_t i = 0; i < n; ++i) inner(i, NeighboursOf(i, n, ring));
        return;
    }
    // Inner keys come first, because the end tangents below are computed from the tangents of keys
    // 1 and n - 2.
    for (int32_t i = 1; i < n - 1; ++i) inner(i, Neighbours{i - 1, i + 1});
    const float t0 = keys[0].work.value.info.tension;
    const float tLast = keys[n - 1].work.value.info.tension;
    for (int32_t c = 0; c < components; ++c) {
        // At tension 0 this is the end tangent that gives a cubic Hermite segment no curvature at
        // its open end. For values 0 and 10 and an incoming tangent of 14 at key 1, it is (30 -
        // 14) * 0.5 = 8.
        keys[0].work.value.outTangent[c] =
            (3.0f * (keys[1].values.f[c] - keys[0].values.f[c]) - keys[1].work.value.inTangent[c]) * (1.0f - t0) * 0.5f;
        keys[n - 1].work.value.inTangent[c] =
            (3.0f * (keys[n - 1].values.f[c] - keys[n - 2].values.f[c]) - keys[n - 2].work.value.outTangent[c]) *
            (1.0f - tLast) * 0.5f;
    }
}

void PrepareTcbRotationKeys(KfKeyChannel *channel) {
    KfKeyFrame *keys = channel->keys;
    const int32_t n = channel->keyCount;
    // Each key is the rotation from the previous one: rebuild it from its axis and angle and chain it.
    for (int32_t i = 0; i < n; ++i) {
        const Quaternion relative = KeyQuaternion(keys[i]);
        float angle = 0.0f;
        Vector3 axis{};
        GetQuaternionAxisAngle(&relative, &angle, &axis);
        // Turning by -angle about an axis equals turning by angle about the opposite axis. Keeping
        // the angle non-negative lets LogStep detect long turns with one comparison.
        if (angle < 0.0f) {
            angle = -angle;
            axis = Vector3{-axis.x, -axis.y, -axis.z};
        }
        const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
        if (length != 0.0f) axis = Vector3{axis.x / length, axis.y / length, axis.z / length};
        Quaternion q;
        CreateQuaternionFromAxisAngle(angle, &axis, &q);
        if (i > 0) {
            // Values are overwritten in place, so key i - 1 already holds its accumulated
            // orientation here while key i still held its relative one. The loop must run in
            // ascending order.
            const Quaternion previous = KeyQuaternion(keys[i - 1]);
            Quaternion chained;
            MultiplyQuaternion(&chained, &previous, &q);
            q = chained;
        }
        StoreQuaternion(keys[i], q);
        keys[i].work.rotation.axis = axis;
        keys[i].work.rotation.angle = angle;
    }
    const bool cyclic = GetKfTcbRing(channel) == KfTcbRing::Cyclic;
    // A separate pass, since a key's controls need the accumulated orientation of the next key
    // too. A ring with a repeated end is treated as open here.
    for (int32_t i = 0; i < n; ++i) {
        const Neighbours around = NeighboursOf(i, n, cyclic ? KfTcbRing::Cyclic : KfTcbRing::Open);
        const Quaternion q = KeyQuaternion(keys[i]);
        const bool hasPrevious = i > 0 || cyclic;
        const bool hasNext = i < n - 1 || cyclic;
        Quaternion previousStep{};
        Quaternion nextStep{};
        // A key's stored angle and axis describe the turn that arrives at it, so the previous step
        // checks key i for a long turn and the next step checks the following key.
        if (hasPrevious) previousStep = LogStep(keys[i], KeyQuaternion(keys[around.previous]), q, q, true);
        if (hasNext) nextStep = LogStep(keys[around.next], q, KeyQuaternion(keys[around.next]), q, false);
        // An open end borrows its only step for the missing side.
        if (!hasPrevious) previousStep = nextStep;
        if (!hasNext) nextStep = previousStep;
        const KfKeyInfo &info = keys[i].work.rotation.info;
        KfTcbFactors k;
        if ((i > 0 && i < n - 1) || cyclic) {
            k = FactorsOf(channel, i, info, around);
        } else {
            // An open end has an interval on one side only, so spacing is left out by using ratios
            // of 1.
            k = ComputeKfTcbFactors(info, 1.0f, 1.0f);
        }
        // With all factors 0.5, both offsets are (previousStep - nextStep) / 4, the usual squad
        // control offset. At an open end the steps are equal, so the offsets vanish and both
        // controls equal the key's own rotation.
        Quaternion outgoing = Scaled(Sum(Scaled(nextStep, k.kdp - 1.0f), Scaled(previousStep, k.kdm)), 0.5f);
        Quaternion incoming = Scaled(Sum(Scaled(previousStep, 1.0f - k.ksm), Scaled(nextStep, -k.ksp)), 0.5f);
        ExpQuaternion(&outgoing);
        ExpQuaternion(&incoming);
        MultiplyQuaternion(&keys[i].work.rotation.controlA, &q, &outgoing);
        MultiplyQuaternion(&keys[i].work.rotation.controlB, &q, &incoming);
    }
}
