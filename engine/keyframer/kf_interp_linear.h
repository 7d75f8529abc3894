// Linear blends of value words and rotations, shared by the linear interpolator and the tick, which
// evaluates a linear channel inside its copied segment without calling through the descriptor.
#pragma once

#include <xmmintrin.h>

#include "core/quaternion.h"
#include "keyframer/kf_interpolator.h"
#include "keyframer/kf_slerp.h"

inline Quaternion QuaternionOfWords(const float *values) {
    return Quaternion{values[0], values[1], values[2], values[3]};
}

// Writes the blend of value words a and b at u; rotations blend spherically, from the set-up of a and b
// when there is one.
inline void WriteKfLinearBlend(const KfKeyChannel *channel, const float *a, const float *b, const KfSlerpSetUp *setUp,
                               float u) {
    if (u == 0.0f) {
        WriteKfTarget(channel, a);
    } else if (channel->format == KfFormatQuaternion) {
        const Quaternion qa = QuaternionOfWords(a);
        const Quaternion qb = QuaternionOfWords(b);
        Quaternion out;
        if (setUp != nullptr) {
            out = kfslerp::BlendSlerp(*setUp, qa, qb, u);
        } else {
            SlerpQuaternion(&out, &qa, &qb, u);
        }
        const float values[4] = {out.x, out.y, out.z, out.w};
        WriteKfTarget(channel, values);
    } else {
        // (1 - u) a + u b on all four words at once: each lane rounds as the scalar expression does.
        const __m128 blended =
            _mm_add_ps(_mm_mul_ps(_mm_set1_ps(1.0f - u), _mm_loadu_ps(a)), _mm_mul_ps(_mm_set1_ps(u), _mm_loadu_ps(b)));
        float values[4];
        _mm_storeu_ps(values, blended);
        WriteKfTarget(channel, values);
    }
}

// The linear evaluation of a time inside the channel's copied segment (IsInKfSegmentCopy): what the
// linear interpolator writes there.
inline void WriteKfCopiedLinear(const KfKeyChannel *channel, float time) {
    const KfSegmentCopy &copy = channel->copy;
    const float u = (time - copy.startTime) / (copy.endTime - copy.startTime);
    WriteKfLinearBlend(channel, copy.startValue, copy.endValue, &copy.keysSetUp, u);
}
