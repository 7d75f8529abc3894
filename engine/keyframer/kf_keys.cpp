// Keys of a channel: time-ordered insertion, preparation for playing, evaluation with extrapolation,
// copying and freeing.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/fixed.h"
#include "core/memory_routines.h"
#include "keyframer/kf_internal.h"
#include "keyframer/kf_interpolator.h"

namespace {

// Builds a channel's keys, turns them into final values and evaluates the channel at any time.
// InsertKeyFrame makes room for a key and AddKfKeyValues fills it; once all keys are in,
// PrepareKeyChannel rewrites rates, increments and offsets in place and lets the interpolator
// compute its per-key data. EvaluateKeyChannel then maps a time outside the channel's range back
// into it, or restores the initial value, before the interpolator runs. Code here that changes
// keys also drops the segment copy, since evaluation inside that copy does not look at the keys.
constexpr float kTicksPerSecond = 4800.0f;
// The reciprocal of kTicksPerSecond: FoldKfTime multiplies by one and then the other, so they must
// change together.
constexpr float kSecondsPerTick = 0.00020833334f;
constexpr int32_t kKeyGrowth = 16;

float MinOf(float a, float b) { return b < a ? b : a; }
float MaxOf(float a, float b) { return b > a ? b : a; }

// Ranges only ever grow here. The channel's range can therefore be wider than its keys, and
// SearchKfSegment treats the difference as the wrap's gap.
void WidenRanges(KfSequence *sequence, KfKeyChannel *channel, float t) {
    sequence->rangeStart = MinOf(sequence->rangeStart, t);
    sequence->rangeEnd = MaxOf(sequence->rangeEnd, t);
    sequence->latestKeyTime = MaxOf(sequence->latestKeyTime, t);
    channel->firstKeyTime = MinOf(channel->firstKeyTime, t);
    channel->lastKeyTime = MaxOf(channel->lastKeyTime, t);
    if (KfGroup *group = sequence->group) {
        group->rangeStart = MinOf(group->rangeStart, sequence->rangeStart);
        group->rangeEnd = MaxOf(group->rangeEnd, sequence->rangeEnd);
    }
}

// Opens a slot at index for a new key. The reported capacity grows by 16 when the count would reach
// it; the array behind it doubles, so that a channel built key by key costs linear time.
bool OpenKeySlot(KfKeyChannel *channel, int32_t index) {
    const int32_t count = channel->keyCount;
    if (count + 1 >= channel->keyCapacity) {
        const int64_t capacity = static_cast<int64_t>(channel->keyCapacity) + kKeyGrowth;
        if (capacity > INT32_MAX) return false;
        // Capacity and array size part ways here. With 16 of each, the 16th key raises both to 32;
        // the 32nd raises capacity to 48 but the array to 64, so the step to 64 needs no
        // allocation.
        if (capacity > channel->keySlots) {
            const int64_t doubled = 2 * static_cast<int64_t>(channel->keySlots);
            int64_t slots = doubled > capacity && doubled <= INT32_MAX ? doubled : capacity;
            auto *keys = static_cast<KfKeyFrame *>(AllocateKfArray(slots, sizeof(KfKeyFrame)));
            if (keys == nullptr && slots != capacity) {  // too large doubled: the plain growth may still fit
                slots = capacity;
                keys = static_cast<KfKeyFrame *>(AllocateKfArray(slots, sizeof(KfKeyFrame)));
            }
            // Nothing in the channel has changed yet, so a failed allocation leaves the old keys
            // usable.
            if (keys == nullptr) return false;
            CopyKfBlock(keys, channel->keys, static_cast<size_t>(count) * sizeof(KfKeyFrame));
            FreeMemory(channel->keys);
            channel->keys = keys;
            channel->keySlots = static_cast<int32_t>(slots);
        }
        channel->keyCapacity = static_cast<int32_t>(capacity);
    }
    std::memmove(channel->keys + index + 1, channel->keys + index,
                 static_cast<size_t>(count - index) * sizeof(KfKeyFrame));
    // The move leaves the old key's bytes in the slot; clearing them keeps its values and work
    // data out of the new key. The caller raises keyCount.
    channel->keys[index] = KfKeyFrame{};
    return true;
}

// Initial values are kept as the target's raw words, while keys hold floats even for integer
// formats. An integer 5 must be read as an integer and converted to 5.0f, not have its bits taken
// for a float.
float ValueAsFloat(const KfKeyChannel *channel, const uint32_t *word) {
    if (channel->format == KfFormatInt || channel->format == KfFormatIntVector3) {
        int32_t integer;
        std::memcpy(&integer, word, sizeof integer);
        return static_cast<float>(integer);
    }
    float value;
    std::memcpy(&value, word, sizeof value);
    return value;
}

// Relies on the value formats being numbered without a break from KfFormatInt to KfFormatVector4;
// events and quaternions fall outside.
bool IsPlainValueFormat(int32_t format) { return format >= KfFormatInt && format <= KfFormatVector4; }

// Copies raw words without conversion, so RestoreInitialValue puts back exactly the same bits.
// Both must work out the word count alike.
void CaptureInitialValue(KfKeyChannel *channel) {
    if (channel->target == nullptr) return;
    int32_t words = 0;
    if (IsPlainValueFormat(channel->format)) words = channel->components < 4 ? channel->components : 4;
    if (channel->format == KfFormatQuaternion) words = 4;
    if (words > 0) std::memcpy(channel->initialValue, channel->target, static_cast<size_t>(words) * 4);
}

void RestoreInitialValue(KfKeyChannel *channel) {
    if (channel->target == nullptr) return;
    int32_t words = 0;
    if (IsPlainValueFormat(channel->format)) words = channel->components < 4 ? channel->components : 4;
    if (channel->format == KfFormatQuaternion) words = 4;
    if (words > 0) std::memcpy(channel->target, channel->initialValue, static_cast<size_t>(words) * 4);
}

void ConvertRates(KfKeyChannel *channel) {
    KfSequence *sequence = channel->sequence;
    const int32_t index = static_cast<int32_t>(channel - sequence->channels);
    if (channel->keyCount == 1) {
        const float closing = sequence->latestKeyTime != 0.0f ? sequence->latestKeyTime : 86400.0f;
        // Passing KfKeyOffsets also sets that option on the channel. PrepareKeyChannel tests it
        // after this conversion, so the resulting values start from the target's initial value.
        InsertKeyFrame(sequence, index, closing, KfKeyRates | KfKeyOffsets);
    } else {
        const float closing = sequence->rangeEnd - sequence->rangeStart;
        bool exists = false;
        for (int32_t i = 0; i < channel->keyCount; ++i) exists = exists || channel->keys[i].time == closing;
        if (!exists) InsertKeyFrame(sequence, index, closing, KfKeyRates | KfKeyOffsets);
    }
    // Read only after the insertions, which may have replaced the array.
    KfKeyFrame *keys = channel->keys;
    if (keys == nullptr) return;
    const int32_t components = GetKfTargetComponents(channel->format);
    // Each key receives its predecessor's rate times the interval between them, so the loop runs
    // downwards to read rates not yet overwritten. Rates 2 and 3 at times 0 and 1 with a closing
    // key at 3 become 0, 2 and 6. Quaternions move up one key unscaled, and the first becomes the
    // identity.
    for (int32_t i = channel->keyCount - 1; i >= 1; --i) {
        if (channel->format == KfFormatQuaternion) {
            keys[i].values = keys[i - 1].values;
        } else if (IsPlainValueFormat(channel->format)) {
            const float interval = keys[i].time - keys[i - 1].time;
            for (int32_t c = 0; c < components; ++c) keys[i].values.f[c] = interval * keys[i - 1].values.f[c];
        }
    }
    if (channel->format == KfFormatQuaternion) {
        keys[0].values = KfKeyValue{};
        keys[0].values.f[3] = 1.0f;
    } else if (IsPlainValueFormat(channel->format)) {
        for (int32_t c = 0; c < components; ++c) keys[0].values.f[c] = 0.0f;
    }
}

void AccumulateIncrements(KfKeyChannel *channel) {
    if (!IsPlainValueFormat(channel->format) || channel->keyCount < 2) return;
    const int32_t components = GetKfTargetComponents(channel->format);
    // Runs upwards so that the previous key is already a total: increments 0, 2, 6 become 0, 2, 8.
    for (int32_t i = 1; i < channel->keyCount; ++i) {
        for (int32_t c = 0; c < components; ++c) channel->keys[i].values.f[c] += channel->keys[i - 1].values.f[c];
    }
}

void AddInitialOffsets(KfKeyChannel *channel) {
    if (!IsPlainValueFormat(channel->format)) return;
    const int32_t components = GetKfTargetComponents(channel->format);
    for (int32_t i = 0; i < channel->keyCount; ++i) {
        for (int32_t c = 0; c < components; ++c)
            channel->keys[i].values.f[c] += ValueAsFloat(channel, &channel->initialValue[c]);
    }
}

// The time folded back into the key span: the span counts round((L - F) x 4800 - 1) ticks.
float FoldIntoKeys(float t, float first, float last) {
    // A span too short to fold leaves t as it was, and the interpolator then sees a time outside
    // the keys.
    FoldKfTime(&t, first, last);
    return t;
}

}  // namespace

bool FoldKfTime(float *time, float rangeStart, float rangeEnd) {
    // For a range of 0 to 1, n is 4799. Time 1.5 is tick 7200, remainder 2401, and gives about
    // 0.5002; time -0.25 is tick -1200 and counts back from the end to 0.75. The test below also
    // keeps the remainder from dividing by zero.
    const int32_t n = kiro_round_to_int((rangeEnd - rangeStart) * kTicksPerSecond - 1.0f);
    if (n <= 0) return false;
    const int32_t m = kiro_round_to_int((*time - rangeStart) * kTicksPerSecond);
    const int32_t r = m % n;  // takes the sign of m
    const float u = static_cast<float>(r) * kSecondsPerTick;
    *time = *time < rangeStart ? rangeEnd + u : rangeStart + u;
    return true;
}

// Returns the key's index, or -1 when memory runs out; the index holds only until another key is
// inserted before it. The channel index is not checked.
int32_t InsertKeyFrame(KfSequence *sequence, int32_t channelIndex, float t, uint32_t flags) {
    KfKeyChannel *channel = &sequence->channels[channelIndex];
    DropKfSegmentCopy(channel);
    // These options belong to the whole channel: one key inserted with such a flag makes
    // PrepareKeyChannel transform them all.
    channel->options |= flags & (KfKeyOffsets | KfKeyIncrements | KfKeyRates);
    if (flags & KfKeyRelativeTime) {
        // Relative times count from the latest key of the whole sequence, not of this channel.
        // WidenRanges must follow, as it moves that point on: from 2, two insertions of 0.5 land
        // at 2.5 and 3.
        t += sequence->latestKeyTime;
        g_kf.lastKeyTime = t;
    }
    WidenRanges(sequence, channel, t);
    if (channel->keys == nullptr) {
        // A capacity already set on the channel decides the size of the first array.
        if (channel->keyCapacity < 1) channel->keyCapacity = kKeyGrowth;
        channel->keys = static_cast<KfKeyFrame *>(AllocateKfArray(channel->keyCapacity, sizeof(KfKeyFrame)));
        if (channel->keys == nullptr) return -1;
        channel->keySlots = channel->keyCapacity;
        channel->keys[0].time = t;
        channel->keys[0].flags = flags;
        channel->keyCount = 1;
        return 0;
    }
    int32_t index = channel->keyCount;
    // Keys usually arrive in time order: a later time than the last key appends without a walk.
    if (!(channel->keyCount > 0 && t > channel->keys[channel->keyCount - 1].time)) {
        for (int32_t i = 0; i < channel->keyCount; ++i) {
            if (channel->keys[i].time == t) return i;  // the existing key keeps its flags
            if (channel->keys[i].time > t) {
                index = i;
                break;
            }
        }
    }
    if (!OpenKeySlot(channel, index)) return -1;
    channel->keys[index].time = t;
    channel->keys[index].flags = flags;
    channel->keyCount += 1;
    return index;
}

// keyIndex must be a valid key, so a -1 from InsertKeyFrame has to be caught first. The component
// count stored here later tells how many target words to capture and restore.
int32_t AddKfKeyValues(KfSequence *sequence, int32_t channelIndex, int32_t keyIndex, const void *values) {
    KfKeyChannel *channel = &sequence->channels[channelIndex];
    DropKfSegmentCopy(channel);
    KfKeyValue &value = channel->keys[keyIndex].values;
    switch (channel->format) {
    case KfFormatEvent: std::memcpy(&value.event, values, sizeof value.event); return 1;
    case KfFormatInt: {
        int32_t integer;
        std::memcpy(&integer, values, sizeof integer);
        channel->components = 1;
        // Kept as a float so that blending works alike for all value formats; integers beyond 2^24
        // may be rounded.
        value.f[0] = static_cast<float>(integer);
        return 1;
    }
    case KfFormatFloat:
        channel->components = 1;
        std::memcpy(value.f, values, sizeof(float));
        return 1;
    case KfFormatIntVector3:
    case KfFormatVector3:
    case KfFormatVector3b:
        channel->components = 3;
        std::memcpy(value.f, values, 3 * sizeof(float));
        return 1;
    case KfFormatVector4:
    case KfFormatQuaternion:
        channel->components = 4;
        std::memcpy(value.f, values, 4 * sizeof(float));
        return 1;
    default: return 0;
    }
}

// The order matters: the initial value is captured before offsets need it, rates become
// increments, increments become totals, and offsets come last so that they are added once per key.
// The options stay set, so a second call on the same keys would transform them again.
int32_t PrepareKeyChannel(KfKeyChannel *channel) {
    CaptureInitialValue(channel);
    if (channel->options & KfKeyRates) ConvertRates(channel);
    if (channel->options & KfKeyIncrements) AccumulateIncrements(channel);
    if (channel->options & KfKeyOffsets) AddInitialOffsets(channel);
    // Tested after ConvertRates, which can give a lone key a partner. Event channels keep their
    // interpolator, whose own preparation may add a closing key.
    if (channel->keyCount < 2 && channel->format != KfFormatEvent) {
        if (const KfInterpolator *step = FindKfInterpolator(KfInterpolateStep)) {
            channel->interpolationType = KfInterpolateStep;
            channel->interpolator = step;
        }
    }
    // With -1 the event interpolator fires the first key it lands on instead of comparing with an
    // earlier position.
    channel->cachedSegment = -1;
    if (channel->interpolator != nullptr) {
        // Called without a null check, so a descriptor with nothing to do here needs an entry such
        // as KfChannelNothing.
        channel->interpolator->prepare(channel);
        channel->interpolator->afterPrepare(channel);
    }
    DropKfSegmentCopy(channel);  // the keys were transformed and their per-key data computed
    return 1;
}

// A result of 0 means an event freed the sequence, so the interpolator's result is returned at
// once and the channel is not touched again.
int32_t EvaluateKeyChannel(KfKeyChannel *channel, float t) {
    const KfInterpolator *interpolator = channel->interpolator;
    if (interpolator == nullptr) return 1;
    const float first = channel->firstKeyTime;
    const float last = channel->lastKeyTime;
    if (first <= t && t <= last) return interpolator->evaluate(channel, t);
    const uint32_t mode = t < first ? (channel->extrapolation & 0xFu) : ((channel->extrapolation >> 16) & 0xFu);
    switch (mode) {
    case KfExtrapolateRestore: RestoreInitialValue(channel); return 1;
    case KfExtrapolateHold: return interpolator->evaluate(channel, t < first ? first : last);
    case KfExtrapolateRepeat:
    case KfExtrapolateCycle:
    case KfExtrapolateRepeatClosed: return interpolator->evaluate(channel, FoldIntoKeys(t, first, last));
    case KfExtrapolatePingPong: {
        const float q = (last - first) * kTicksPerSecond - 1.0f;
        int32_t repetition = 1;
        if (q > 0.0f) {
            const float distance = t < first ? std::fabs(t - first) : std::fabs(t - last);
            // Counts the spans passed beyond the range; odd ones play mirrored. For a range of 0
            // to 1, time 1.25 gives 1 and the folded 0.2502 becomes 0.7498, while 2.25 gives 2 and
            // stays near 0.25.
            repetition = kiro_round_to_int(std::trunc(distance * kTicksPerSecond / q + 1.0f));
        }
        float folded = FoldIntoKeys(t, first, last);
        if (repetition & 1) folded = last - (folded - first);
        return interpolator->evaluate(channel, folded);
    }
    default: return 1;
    }
}

bool CloneKeyChannel(const KfKeyChannel *channel, KfKeyChannel *clone) {
    *clone = *channel;
    // The shared pointers are cleared before the allocation can fail, so a failed clone never
    // holds the original's keys. The clone still has the same target, and needs a sequence before
    // its index can be found.
    clone->sequence = nullptr;
    clone->keys = nullptr;
    clone->keysHandedOut = 0;  // its keys are its own copies, which nobody was given
    DropKfSegmentCopy(clone);
    if (channel->keyCount > 0 && channel->keys != nullptr) {
        clone->keys = static_cast<KfKeyFrame *>(AllocateKfArray(channel->keyCount, sizeof(KfKeyFrame)));
        if (clone->keys == nullptr) return false;
        CopyKfBlock(clone->keys, channel->keys, static_cast<size_t>(channel->keyCount) * sizeof(KfKeyFrame));
        // Capacity equals the count, so the next insertion grows the array.
        clone->keyCapacity = channel->keyCount;
        clone->keySlots = channel->keyCount;
    } else {
        clone->keyCount = 0;
    }
    return true;
}

void FreeKeyChannelKeys(KfKeyChannel *channel) {
    KfKeyFrame *keys = channel->keys;
    const int32_t count = channel->keyCount;
    DropKfSegmentCopy(channel);
    // The channel is emptied before the release calls, so a function that looks at it finds no
    // keys rather than an array about to be freed. The loop uses only locals, and the array is
    // freed last because the arguments are read from it.
    channel->keys = nullptr;
    channel->keyCount = 0;
    channel->keySlots = 0;
    if (keys == nullptr) return;
    if (channel->releaseKey != nullptr && channel->format == KfFormatEvent) {
        const KfReleaseKeyFunc release = channel->releaseKey;
        KfSequence *sequence = channel->sequence;
        for (int32_t i = 0; i < count; ++i)
            release(sequence, keys[i].values.event.argument1, keys[i].values.event.argument2);
    }
    FreeMemory(keys);
}

// Counts from 1 so that 0 can mean the channel is not in its sequence's array, as with a fresh
// clone. Callers subtract 1 before indexing.
int32_t GetKeyChannelIndex(const KfKeyChannel *channel) {
    const KfSequence *sequence = channel->sequence;
    if (sequence == nullptr || sequence->channels == nullptr) return 0;
    if (channel < sequence->channels || channel >= sequence->channels + sequence->channelCount) return 0;
    return static_cast<int32_t>(channel - sequence->channels) + 1;
}
