// Linear interpolation: straight-line blending of value keys, spherical for quaternion keys.
#include "keyframer/kf_interp_linear.h"
#include "core/quaternion.h"
#include "keyframer/kf_interpolator.h"
#include "keyframer/kf_slerp.h"

namespace {

Quaternion KeyQuaternion(const KfKeyFrame &key) {
    return Quaternion{key.values.f[0], key.values.f[1], key.values.f[2], key.values.f[3]};
}

int32_t EvaluateLinear(KfKeyChannel *channel, float time) {
    if (IsInKfSegmentCopy(channel, time)) {  // the cached segment again (event channels never copy)
        WriteKfCopiedLinear(channel, time);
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
    WriteKfLinearBlend(channel, a.values.f, b.values.f, setUp, segment.u);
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
    KfInterpolateLinear, KfChannelNothing,    EvaluateLinear,      EvaluateLinearInto, KfChannelNothing,
    KfChannelNothing,    KfAcceptEveryFormat, KfKeepExtrapolation, KfKeyInfoNothing,
};
