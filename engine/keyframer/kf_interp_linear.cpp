// Linear interpolation: straight-line blending of value keys, spherical for quaternion keys.
#include <xmmintrin.h>

#include "core/quaternion.h"
#include "keyframer/kf_interpolator.h"
#include "keyframer/kf_slerp.h"

namespace {

Quaternion KeyQuaternion(const KfKeyFrame &key) {
    return Quaternion{key.values.f[0], key.values.f[1], key.values.f[2], key.values.f[3]};
}

Quaternion AsQuaternion(const float *values) { return Quaternion{values[0], values[1], values[2], values[3]}; }

// Writes the blend of value words a and b at u; rotations blend spherically, from the set-up of a and b
// when there is one.
void WriteLinear(const KfKeyChannel *channel, const float *a, const float *b, const KfSlerpSetUp *setUp, float u) {
    if (u == 0.0f) {
        WriteKfTarget(channel, a);
    } else if (channel->format == KfFormatQuaternion) {
        const Quaternion qa = AsQuaternion(a);
        const Quaternion qb = AsQuaternion(b);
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
        const __m128 blended = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(1.0f - u), _mm_loadu_ps(a)),
                                          _mm_mul_ps(_mm_set1_ps(u), _mm_loadu_ps(b)));
        float values[4];
        _mm_storeu_ps(values, blended);
        WriteKfTarget(channel, values);
    }
}

int32_t EvaluateLinear(KfKeyChannel *channel, float time) {
    if (IsInKfSegmentCopy(channel, time)) {  // the cached segment again (event channels never copy)
        const KfSegmentCopy &copy = channel->copy;
        const float u = (time - copy.startTime) / (copy.endTime - copy.startTime);
        WriteLinear(channel, copy.startValue, copy.endValue, &copy.keysSetUp, u);
        return 1;
    }
    KfSegment segment;
    if (!LocateKfSegment(channel, time, &segment)) return 0;
    const KfKeyFrame &a = channel->keys[segment.a];
    const KfKeyFrame &b = channel->keys[segment.b];
    if (channel->format == KfFormatEvent) {
        // The channel may move while the event runs: nothing of it is touched after the call.
        channel->cachedSegment = segment.a;
        const KfEventRecord event = a.values.event;
        return FireKfEvent(channel->sequence, &event) ? 1 : 0;
    }
    const KfSlerpSetUp *setUp = nullptr;
    if (CopyKfSegmentKeys(channel, segment) && channel->format == KfFormatQuaternion) {
        channel->copy.keysSetUp = kfslerp::MakeSlerpSetUp(KeyQuaternion(a), KeyQuaternion(b));
        setUp = &channel->copy.keysSetUp;
    }
    WriteLinear(channel, a.values.f, b.values.f, setUp, segment.u);
    channel->cachedSegment = segment.a;
    return 1;
}

// The quaternion of a format-8 channel at a time, into a caller's buffer; other formats write nothing.
int32_t EvaluateLinearInto(KfKeyChannel *channel, void *output, float time) {
    if (channel->format != KfFormatQuaternion || output == nullptr) return 0;
    KfSegment segment;
    if (!LocateKfSegment(channel, time, &segment)) return 0;
    const Quaternion qa = KeyQuaternion(channel->keys[segment.a]);
    const Quaternion qb = KeyQuaternion(channel->keys[segment.b]);
    SlerpQuaternion(static_cast<Quaternion *>(output), &qa, &qb, segment.u);
    return 1;
}

}  // namespace

const KfInterpolator kKfLinearInterpolator = {
    KfInterpolateLinear, KfChannelNothing, EvaluateLinear,      EvaluateLinearInto, KfChannelNothing,
    KfChannelNothing,    KfAcceptEveryFormat, KfKeepExtrapolation, KfKeyInfoNothing,
};
