// Step interpolation: the first key's value at every time (the fallback of channels with one key).
#include "keyframer/kf_interpolator.h"

namespace {

int32_t EvaluateStep(KfKeyChannel *channel, float) {
    if (channel->keyCount <= 0 || channel->keys == nullptr) return 1;
    const KfKeyFrame &first = channel->keys[0];
    if (channel->format == KfFormatEvent) {
        const KfEventRecord event = first.values.event;
        return FireKfEvent(channel->sequence, &event) ? 1 : 0;
    }
    WriteKfTarget(channel, first.values.f);
    return 1;
}

}  // namespace

const KfInterpolator kKfStepInterpolator = {
    KfInterpolateStep, KfChannelNothing,    EvaluateStep,        nullptr,          KfChannelNothing,
    KfChannelNothing,  KfAcceptEveryFormat, KfKeepExtrapolation, KfKeyInfoNothing,
};
