// Playing sequences: play, the per-tick update and time rule, seek, stop, pause and resume.
#include "keyframer/kf_internal.h"
#include "keyframer/kf_interp_linear.h"
#include "kiro/timer.h"

namespace {

// Binds every channel of a sequence about to play; unbound value channels are dropped, the others
// prepared. False when a bind callback freed the sequence.
bool BindAndPrepareChannels(KfSequence *played) {
    const KfSequenceRef ref{played, played->id};
    int32_t k = 1;
    while (k <= played->channelCount) {
        KfKeyChannel *channel = &played->channels[k - 1];
        if (channel->bind != nullptr) {
            // Bound through a local slot: the callback may add channels, which moves the channel array.
            void *target = channel->target;
            channel->bind(&target, played, k, played->context);
            if (!IsSequenceAlive(ref)) return false;
            if (k > played->channelCount) break;
            channel = &played->channels[k - 1];
            channel->target = target;
        }
        if (channel->target == nullptr && channel->format != KfFormatEvent) {
            FreeKeyChannelKeys(channel);
            if (!IsSequenceAlive(ref)) return false;
            for (int32_t i = k; i < played->channelCount; ++i) played->channels[i - 1] = played->channels[i];
            played->channelCount -= 1;
            continue;  // the next channel now has number k
        }
        PrepareKeyChannel(channel);
        ++k;
    }
    return true;
}

// Evaluates every channel with keys at the sequence's time; false when an evaluation ended the update.
bool EvaluateChannels(KfSequence *sequence) {
    // Event functions may add channels or free the sequence: the count is read again on every step and
    // an evaluation result of 0 stops at once.
    for (int32_t i = 0; i < sequence->channelCount; ++i) {
        KfKeyChannel *channel = &sequence->channels[i];
        channel->wrapped = sequence->wrapped;
        if (channel->keyCount <= 0) continue;
        const float time = sequence->time;
        // The common case without the calls: a linear channel whose time lies inside its copied
        // segment, where EvaluateKeyChannel would call the linear interpolator, which writes this.
        if (channel->interpolator == &kKfLinearInterpolator && channel->firstKeyTime <= time &&
            time <= channel->lastKeyTime && IsInKfSegmentCopy(channel, time)) {
            WriteKfCopiedLinear(channel, time);
            continue;
        }
        if (EvaluateKeyChannel(channel, time) == 0) return false;
    }
    return true;
}

void ApplySequenceTimeRule(KfSequence *sequence) {
    sequence->wrapped = 0;
    if (sequence->state & KfSequenceLoop) {
        if (sequence->time > sequence->rangeEnd) {
            sequence->wrapped = 1;
            FoldKfTime(&sequence->time, sequence->rangeStart, sequence->rangeEnd);
        }
        return;
    }
    if (sequence->time < sequence->rangeStart) sequence->time = sequence->rangeStart;
    if (sequence->time > sequence->rangeEnd) {
        sequence->time = sequence->rangeEnd;
        sequence->state |= KfSequenceEndReached;
    }
}

void CallUpdateCallback(KfSequence *sequence) {
    if (sequence->callbacks.update != nullptr)
        sequence->callbacks.update(sequence->context, sequence->callbacks.updateData);
}

}  // namespace

extern "C" {

KIRO_API KfSequence *KfSequencePlay(KfSequence *sequence, void *context, uint32_t flags) {
    KfSequence *played;
    if (sequence != nullptr) {
        if (FindKfSequence(sequence) == nullptr) return nullptr;
        played = (flags & KfPlayInPlace) ? sequence : KfSequenceDuplicate(sequence, 0);
        if (played == nullptr) return nullptr;
    } else {
        played = KfSequenceCreate();
        if (played == nullptr) return nullptr;
        played->rangeStart = 0.0f;
        played->rangeEnd = 86400.0f;
        played->state |= KfSequenceLoop;
    }
    const KfSequenceRef ref{played, played->id};
    KfSequenceSetContext(played, context, flags);
    if (!IsSequenceAlive(ref) || !BindAndPrepareChannels(played)) return nullptr;
    if (played->rangeStart == played->rangeEnd) played->rangeEnd += 1.0f;
    KfGlobals *globals = g_kf.globals;
    // Played in place again, a sequence keeps its one place in the playing list.
    if (FindCollectionElement(globals->sorter.playing, AsKey(played)) == 0 &&
        AddCollectionElement(globals->sorter.playing, AsKey(played), 0) == 0) {
        return nullptr;
    }
    SortKfPriorities(globals);
    played->lastTimerRead = TimerRead();
    played->time = 0.0f;
    SendKfSequenceState(played, KfStatePlay, 0.0f);
    return played;
}
}

void UpdateKfSequence(KfSequence *sequence) {
    const KfSequenceRef ref{sequence, sequence->id};
    const uint32_t frees = g_kf.sequenceFrees;
    if (KfGroup *group = sequence->group) {
        sequence->time = group->currentTime;
        sequence->wrapped = group->wrapped;
        if (!EvaluateChannels(sequence)) return;
    } else if (!(sequence->state & KfSequenceEndReached)) {
        if (!EvaluateChannels(sequence)) return;
        ApplySequenceTimeRule(sequence);
    }
    if (!IsSequenceAliveSince(ref, frees)) return;
    if (sequence->priorityPointer != nullptr && *sequence->priorityPointer != sequence->priority) {
        sequence->priority = *sequence->priorityPointer;
        g_kf.globals->sorter.dirty = 1;
    }
}

extern "C" {

KIRO_API void KfSequenceUpdate(KfSequence *sequence) {
    if (FindKfSequence(sequence) != nullptr) UpdateKfSequence(sequence);
}

KIRO_API float KfSequenceSeek(KfSequence *sequence, float time, int32_t mode) {
    if (FindKfSequence(sequence) == nullptr || sequence->group != nullptr) return 0.0f;
    if (mode == KfSeekRelative) time += sequence->time;
    if (mode == KfSeekFromEnd) time += sequence->rangeEnd;
    sequence->time = time;
    sequence->state &= ~static_cast<uint32_t>(KfSequenceEndReached);
    const KfSequenceRef ref{sequence, sequence->id};
    KfSequenceUpdate(sequence);
    if (IsSequenceAlive(ref) && SendKfSequenceState(sequence, KfStateSeek, time)) CallUpdateCallback(sequence);
    return time;
}

KIRO_API int32_t KfSequenceStop(KfSequence *sequence) {
    if (FindKfSequence(sequence) == nullptr) return 0;
    sequence->state |= KfSequenceStopped;
    SendKfSequenceState(sequence, KfStateStop, sequence->time);
    return 1;
}

KIRO_API int32_t KfSequencePause(KfSequence *sequence) {
    if (FindKfSequence(sequence) == nullptr) return 0;
    sequence->state |= KfSequencePaused;
    SendKfSequenceState(sequence, KfStatePause, sequence->time);
    return 1;
}

KIRO_API int32_t KfSequenceResume(KfSequence *sequence) {
    if (FindKfSequence(sequence) == nullptr) return 0;
    const KfSequenceRef ref{sequence, sequence->id};
    if ((sequence->state & KfSequenceStopped) && sequence->group == nullptr) {
        sequence->state &= ~static_cast<uint32_t>(KfSequenceEndReached);
        sequence->time = 0.0f;
        KfSequenceUpdate(sequence);
        if (!IsSequenceAlive(ref) || !SendKfSequenceState(sequence, KfStateSeek, 0.0f)) return 1;
        CallUpdateCallback(sequence);
        if (!IsSequenceAlive(ref)) return 1;
    }
    sequence->lastTimerRead = TimerRead();
    sequence->state &= ~static_cast<uint32_t>(KfSequencePaused | KfSequenceStopped);
    SendKfSequenceState(sequence, KfStateResume, sequence->time);
    return 1;
}
}
