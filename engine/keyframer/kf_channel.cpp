// The exported channel and key functions. A channel is addressed by its sequence and a 1-based k.
#include <cmath>

#include "core/memory_routines.h"
#include "keyframer/kf_internal.h"
#include "keyframer/kf_interpolator.h"

namespace {

// The sequence passes FindKfSequence before a field of it is read. The 1-based k must lie in 1 to
// channelCount, so with three channels k = 3 gives channels[2], while 0 and 4 give null. The
// result points into the sequence's channel array and goes stale when KfCreateKey replaces that
// array.
KfKeyChannel *FindChannel(KfSequence *sequence, int32_t k) {
    if (FindKfSequence(sequence) == nullptr) return nullptr;
    if (k < 1 || k > sequence->channelCount) return nullptr;
    return &sequence->channels[k - 1];
}

// A null interpolator counts as a refusal, so callers can pass the result of FindKfInterpolator
// straight in.
bool AcceptsFormat(const KfInterpolator *interpolator, int32_t format) {
    return interpolator != nullptr && interpolator->acceptsFormat(format) != 0;
}

}  // namespace

extern "C" {

// Builds a larger channel array beside the old one and keeps the old one until the new channel is
// accepted, so a refused format leaves the sequence as it was. The result is the new channel's k,
// which equals the new count: 3 for a sequence that had two channels. 0 means failure.
KIRO_API int32_t KfCreateKey(KfSequence *sequence, int32_t format, KfBindFunc bind) {
    if (FindKfSequence(sequence) == nullptr) return 0;
    const int32_t oldCount = sequence->channelCount;
    // The count is widened before 1 is added, so the sum cannot overflow 32 bits.
    auto *channels =
        static_cast<KfKeyChannel *>(AllocateKfArray(static_cast<int64_t>(oldCount) + 1, sizeof(KfKeyChannel)));
    if (channels == nullptr) return 0;
    CopyKfBlock(channels, sequence->channels, static_cast<size_t>(oldCount) * sizeof(KfKeyChannel));
    KfKeyChannel *oldChannels = sequence->channels;
    // The new array goes in before the channel is finished because InsertKeyFrame reaches the
    // channel through the sequence and an index.
    sequence->channels = channels;
    KfKeyChannel &channel = channels[oldCount];
    channel.bind = bind;
    channel.format = format;
    channel.keyCapacity = 16;
    // The first time starts above the last, an inverted range that stands for no keys yet.
    channel.firstKeyTime = 86400.0f;
    channel.lastKeyTime = 0.0f;
    channel.sequence = sequence;
    bool accepted;
    if (format == KfFormatEvent) {
        const KfInterpolator *event = FindKfInterpolator(KfInterpolateEvent);
        accepted = AcceptsFormat(event, format);
        if (accepted) {
            channel.interpolationType = KfInterpolateEvent;
            channel.interpolator = event;
            channel.extrapolation = event->filterExtrapolation(0x20001u);
            // The channel's first key, an empty event at time 0, as KfAddKey would add it.
            sequence->channelCount = oldCount + 1;
            const int32_t key = InsertKeyFrame(sequence, oldCount, 0.0f, 0);
            // The count was raised only so that index oldCount lay inside it during the insertion.
            // It goes back here so that both formats share the final increment, and a failure
            // finds the old count in place.
            sequence->channelCount = oldCount;
            accepted = key >= 0;
        }
    } else {
        const KfInterpolator *linear = FindKfInterpolator(KfInterpolateLinear);
        accepted = AcceptsFormat(linear, format);
        if (accepted) {
            channel.interpolationType = KfInterpolateLinear;
            channel.interpolator = linear;
            channel.extrapolation = linear->filterExtrapolation(0x20002u);
        }
    }
    if (!accepted) {
        // The keys pointer is stored inside the new array, so it must be freed before the array
        // is.
        FreeMemory(channel.keys);
        FreeMemory(channels);
        sequence->channels = oldChannels;
        return 0;
    }
    // Only the old array is freed, not the keys its records point to: the copied records now own
    // them.
    FreeMemory(oldChannels);
    sequence->channelCount = oldCount + 1;
    return sequence->channelCount;
}

// With null values the key is only inserted and the call succeeds; otherwise the result is that of
// AddKfKeyValues. The internal functions count channels from 0, hence k - 1.
KIRO_API int32_t KfAddKey(KfSequence *sequence, int32_t k, const void *values, float time, uint32_t flags) {
    if (FindChannel(sequence, k) == nullptr) return 0;
    const int32_t key = InsertKeyFrame(sequence, k - 1, time, flags);
    if (key < 0) return 0;
    if (values == nullptr) return 1;
    return AddKfKeyValues(sequence, k - 1, key, values);
}

KIRO_API KfKeyValue *KfGetKey(KfSequence *sequence, int32_t k, float time) {
    KfKeyChannel *channel = FindChannel(sequence, k);
    if (channel == nullptr) return nullptr;
    for (int32_t i = 0; i < channel->keyCount; ++i) {
        // The times are compared exactly, without tolerance, so the caller must pass the very
        // float the key holds.
        if (channel->keys[i].time == time) {
            // The client may change the values through this address at any time: from now on every
            // evaluation reads the keys themselves.
            channel->keysHandedOut = 1;
            // A copy made before this call would not show what the client writes through the
            // address.
            DropKfSegmentCopy(channel);
            return &channel->keys[i].values;
        }
    }
    return nullptr;
}

KIRO_API int32_t KfSetKeyInfo(KfSequence *sequence, int32_t k, KfKeyInfo *info, float time) {
    KfKeyChannel *channel = FindChannel(sequence, k);
    if (channel == nullptr || info == nullptr) return 0;
    const int32_t key = InsertKeyFrame(sequence, k - 1, time, 0);
    if (key < 0 || channel->interpolator == nullptr) return 0;
    // The keys pointer is read only after the insertion, so it matches the index InsertKeyFrame
    // returned.
    const int32_t result = channel->interpolator->setKeyInfo(&channel->keys[key], channel->format, info);
    DropKfSegmentCopy(channel);
    return result;
}

KIRO_API int32_t KfGetKeyInfo(KfSequence *, int32_t) { return 0; }

KIRO_API int32_t KfGetKeyFormat(KfSequence *sequence, int32_t k) {
    const KfKeyChannel *channel = FindChannel(sequence, k);
    return channel != nullptr ? channel->format : 0;
}

// Allows a change only between the int and float scalars or between the two vector formats; asking
// for the current format returns 0. Only the format field changes here, and the stored values are
// not converted.
KIRO_API int32_t KfChangeKeyFormat(KfSequence *sequence, int32_t k, int32_t format) {
    KfKeyChannel *channel = FindChannel(sequence, k);
    if (channel == nullptr) return 0;
    const int32_t from = channel->format;
    const bool scalar =
        (from == KfFormatInt || from == KfFormatFloat) && (format == KfFormatInt || format == KfFormatFloat);
    const bool vector = (from == KfFormatIntVector3 || from == KfFormatVector3) &&
                        (format == KfFormatIntVector3 || format == KfFormatVector3);
    if ((!scalar && !vector) || from == format) return 0;
    channel->format = format;
    DropKfSegmentCopy(channel);
    return 1;
}

// The word carries an interpolator type in its type bits and options in the rest. Type 0 keeps the
// current interpolator and only adds options. A type that does not accept the channel's format
// returns 0 before anything is changed, options included.
KIRO_API int32_t KfSetInterpolationType(KfSequence *sequence, int32_t k, uint32_t word) {
    KfKeyChannel *channel = FindChannel(sequence, k);
    if (channel == nullptr) return 0;
    const int32_t type = static_cast<int32_t>(word & KfInterpolationTypeBits);
    if (type != 0) {
        const KfInterpolator *interpolator = FindKfInterpolator(type);
        if (!AcceptsFormat(interpolator, channel->format)) return 0;
        channel->interpolationType = type;
        channel->interpolator = interpolator;
        DropKfSegmentCopy(channel);  // what a copy holds depends on the interpolator
    }
    // Options are ORed in, so this call can set them but not clear one set earlier.
    channel->options |= word & ~static_cast<uint32_t>(KfInterpolationTypeBits);
    return 1;
}

KIRO_API int32_t KfGetInterpolationType(KfSequence *sequence, int32_t k) {
    const KfKeyChannel *channel = FindChannel(sequence, k);
    return channel != nullptr ? channel->interpolationType : 0;
}

KIRO_API int32_t KfSetKeyExtrapolator(KfSequence *sequence, int32_t k, uint32_t modes) {
    KfKeyChannel *channel = FindChannel(sequence, k);
    if (channel == nullptr) return 0;
    // Keeps two four-bit fields, bits 0-3 and 16-19: 0x12345678 becomes 0x40008.
    modes &= 0xF000Fu;
    DropKfSegmentCopy(channel);
    // The interpolator may alter the requested modes and the call still returns 1;
    // KfGetKeyExtrapolator tells what was stored.
    channel->extrapolation =
        channel->interpolator != nullptr ? channel->interpolator->filterExtrapolation(modes) : modes;
    return 1;
}

KIRO_API uint32_t KfGetKeyExtrapolator(KfSequence *sequence, int32_t k) {
    const KfKeyChannel *channel = FindChannel(sequence, k);
    return channel != nullptr ? channel->extrapolation : 0;
}

// A null function is refused, so a callback set here can be replaced but not removed by this call.
KIRO_API int32_t KfSetKeyReleaseKey(KfSequence *sequence, int32_t k, KfReleaseKeyFunc function) {
    KfKeyChannel *channel = FindChannel(sequence, k);
    if (channel == nullptr || function == nullptr) return 0;
    channel->releaseKey = function;
    return 1;
}

// Returns 1 even when the callback ends the walk early by returning 0; a result of 0 means the
// sequence or the function was refused.
KIRO_API int32_t KfEnumKey(KfSequence *sequence, KfEnumKeyFunc function, void *data) {
    if (FindKfSequence(sequence) == nullptr || function == nullptr) return 0;
    const KfSequenceRef ref{sequence, sequence->id};
    // The callback may add channels or free the sequence: both are looked at again on every step.
    for (int32_t k = 1; IsSequenceAlive(ref) && k <= sequence->channelCount; ++k) {
        if (function(sequence, k, data) == 0) break;
    }
    return 1;
}

// The time is kept in the shared g_kf state, so one value serves all sequences and each call
// overwrites the last.
KIRO_API void KfKeySetLastTime(float time) { g_kf.lastKeyTime = time; }

KIRO_API float KfKeyGetLastTime(void) { return g_kf.lastKeyTime; }
}
