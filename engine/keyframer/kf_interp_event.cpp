// Event interpolation: fires each key's function as playback passes the key, in order, also across a
// loop's wrap and backwards; value channels hold the last key passed.
#include "keyframer/kf_internal.h"
#include "keyframer/kf_interpolator.h"

namespace {

// The key a time falls on: the last key at or before it, or the wrap's start key for cyclic modes.
bool LocateEventKey(const KfKeyChannel *channel, float t, int32_t *key) {
    const int32_t n = channel->keyCount;
    if (n <= 0 || channel->keys == nullptr) return false;
    const uint32_t before = channel->extrapolation & 0xFu;
    if (t <= channel->keys[0].time) {
        *key = (before == KfExtrapolateCycle || before == KfExtrapolateRepeatClosed) ? n - 1 : 0;
        return true;
    }
    if (t >= channel->keys[n - 1].time) {
        *key = n - 1;
        return true;
    }
    KfSegment segment;
    if (!LocateKfSegment(channel, t, &segment)) return false;
    *key = segment.a;
    return true;
}

// The channel being fired, found again after every event function: the function may add channels
// (moving the array) or keys, or free the sequence.
class EventFiring {
public:
    explicit EventFiring(KfKeyChannel *channel)
        : sequence_(channel->sequence),
          ref_{channel->sequence, channel->sequence->id},
          index_(GetKeyChannelIndex(channel) - 1) {}

    KfKeyChannel *Channel() const {
        if (!IsSequenceAlive(ref_) || index_ < 0 || index_ >= sequence_->channelCount) return nullptr;
        return &sequence_->channels[index_];
    }

    // Fires key i; false when the sequence is gone (the evaluation must return 0 at once).
    bool Fire(int32_t i) {
        KfKeyChannel *channel = Channel();
        if (channel == nullptr || i < 0 || i >= channel->keyCount) return channel != nullptr;
        KfKeyFrame &key = channel->keys[i];
        if (key.work.event.guard != 0 || key.values.event.function == nullptr) return true;
        key.work.event.guard = 1;
        const KfEventRecord event = key.values.event;
        event.function(sequence_, event.argument1, event.argument2);
        if (!IsSequenceAlive(ref_)) return false;
        if (KfKeyChannel *after = Channel(); after != nullptr && i < after->keyCount)
            after->keys[i].work.event.guard = 0;
        return true;
    }

private:
    KfSequence *sequence_;
    KfSequenceRef ref_;
    int32_t index_;
};

int32_t FireEvents(KfKeyChannel *channel, int32_t a) {
    const int32_t cached = channel->cachedSegment;
    const int32_t last = channel->keyCount - 1;
    const bool wrapped = channel->wrapped == 1;
    EventFiring firing(channel);
    if (firing.Channel() == nullptr) return 1;
    if (cached == -1) {
        if (!firing.Fire(a)) return 0;
    } else if (a == cached && !wrapped) {
        // Still on the same key: nothing to fire.
    } else if (a > cached) {
        for (int32_t i = cached + 1; i < a; ++i) {
            if (!firing.Fire(i)) return 0;
        }
        if (!firing.Fire(a)) return 0;
    } else if (wrapped) {
        for (int32_t i = cached + 1; i <= last; ++i) {
            if (!firing.Fire(i)) return 0;
        }
        for (int32_t i = 0; i < a; ++i) {
            if (!firing.Fire(i)) return 0;
        }
        if (!firing.Fire(a)) return 0;
    } else {
        for (int32_t i = cached - 1; i > a; --i) {
            if (!firing.Fire(i)) return 0;
        }
        if (!firing.Fire(a)) return 0;
    }
    if (KfKeyChannel *after = firing.Channel()) after->cachedSegment = a;
    return 1;
}

int32_t EvaluateEvent(KfKeyChannel *channel, float time) {
    int32_t a = 0;
    if (!LocateEventKey(channel, time, &a)) return 0;
    if (channel->format != KfFormatEvent) {
        WriteKfTarget(channel, channel->keys[a].values.f);
        channel->cachedSegment = a;
        return 1;
    }
    return FireEvents(channel, a);
}

// A channel left with its one key at time 0 gets a closing key at the total time of its group (or of
// its sequence outside a group), so that it spans the whole playback.
int32_t PrepareEvent(KfKeyChannel *channel) {
    if (channel->keyCount != 1 || channel->keys[0].time != 0.0f) return 1;
    const KfSequence *sequence = channel->sequence;
    const float total = sequence->group != nullptr ? sequence->group->rangeEnd - sequence->group->rangeStart
                                                   : sequence->rangeEnd - sequence->rangeStart;
    if (total == 0.0f) return 1;
    const int32_t k = GetKeyChannelIndex(channel);
    if (k == 0) return 1;
    const KfKeyValue zero{};
    const int32_t key = InsertKeyFrame(channel->sequence, k - 1, total, 0);
    if (key >= 0) AddKfKeyValues(channel->sequence, k - 1, key, &zero);
    return 1;
}

}  // namespace

const KfInterpolator kKfEventInterpolator = {
    KfInterpolateEvent, PrepareEvent,        EvaluateEvent,       nullptr,          KfChannelNothing,
    KfChannelNothing,   KfAcceptEveryFormat, KfKeepExtrapolation, KfKeyInfoNothing,
};
