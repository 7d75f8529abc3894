// Interpolators: descriptors of functions that turn a channel's keys into its value at a time, kept in
// a small process-wide registry by type.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/fixed.h"

#include "keyframer/kf_records.h"

struct KfInterpolator {
    int32_t id;                                              // KfInterpolationType
    int32_t (*prepare)(KfKeyChannel *channel);               // per-key data once the keys are final
    int32_t (*evaluate)(KfKeyChannel *channel, float time);  // writes the target; 0: the sequence is gone
    int32_t (*evaluateInto)(KfKeyChannel *channel, void *output, float time);  // writes a caller's buffer; may be null
    int32_t (*afterPrepare)(KfKeyChannel *channel);
    int32_t (*reserved)(KfKeyChannel *channel);  // never called
    int32_t (*acceptsFormat)(int32_t format);
    uint32_t (*filterExtrapolation)(uint32_t modes);  // maps a KfExtrapolation word before it is stored
    int32_t (*setKeyInfo)(KfKeyFrame *key, int32_t format, KfKeyInfo *info);
};

constexpr int32_t kKfInterpolatorSlots = 16;

int32_t RegisterKfInterpolator(const KfInterpolator *descriptor);  // 1, or 0 when null or the registry is full
const KfInterpolator *FindKfInterpolator(int32_t id);              // the first registered with that id, or null
void RegisterBuiltInKfInterpolators();                             // linear, TCB, event, step
void ClearKfInterpolatorsForTesting();

extern const KfInterpolator kKfLinearInterpolator;
extern const KfInterpolator kKfTcbInterpolator;
extern const KfInterpolator kKfEventInterpolator;
extern const KfInterpolator kKfStepInterpolator;

// The "nothing" entries of the built-in descriptors, one per signature: they only return 1.
int32_t KfChannelNothing(KfKeyChannel *channel);
int32_t KfKeyInfoNothing(KfKeyFrame *key, int32_t format, KfKeyInfo *info);
int32_t KfAcceptEveryFormat(int32_t format);
uint32_t KfKeepExtrapolation(uint32_t modes);

// The key segment an evaluation blends: keys a and b with factor u (0 at a, 1 at b).
struct KfSegment {
    int32_t a;
    int32_t b;
    float u;
};

// Finds the segment for a time, starting from the channel's cached segment; false when there is none.
// A channel with fewer than two keys always gets key 0 alone.
bool SearchKfSegment(const KfKeyChannel *channel, float time, KfSegment *segment);

inline bool LocateKfSegment(const KfKeyChannel *channel, float t, KfSegment *segment) {
    // Time moving forward by small steps stays in the cached segment: strictly inside it, t lies after
    // the first key and before the last, so the ends need not be looked at (nor their cache lines).
    const int32_t cached = channel->cachedSegment;
    if (cached >= 0 && cached < channel->keyCount - 1) {
        const KfKeyFrame *keys = channel->keys;
        const float start = keys[cached].time;
        const float end = keys[cached + 1].time;
        if (start < t && t < end) {
            *segment = KfSegment{cached, cached + 1, (t - start) / (end - start)};
            return true;
        }
    }
    return SearchKfSegment(channel, t, segment);
}

// True when the time lies strictly inside the channel's copied segment, which is its cached segment:
// the cached-segment search would find that segment, and its keys are the copied ones.
inline bool IsInKfSegmentCopy(const KfKeyChannel *channel, float t) {
    const KfSegmentCopy &copy = channel->copy;
    return copy.valid != 0 && copy.segment == channel->cachedSegment && copy.startTime < t && t < copy.endTime;
}

// Copies the times and values of a segment of two neighbouring keys into the channel's segment copy;
// false (nothing copied) for other segments and for a channel whose key values were handed out.
inline bool CopyKfSegmentKeys(KfKeyChannel *channel, const KfSegment &segment) {
    if (channel->keysHandedOut != 0 || segment.a < 0 || segment.b != segment.a + 1) return false;
    const KfKeyFrame &a = channel->keys[segment.a];
    const KfKeyFrame &b = channel->keys[segment.b];
    KfSegmentCopy &copy = channel->copy;
    copy.valid = 1;
    copy.segment = segment.a;
    copy.startTime = a.time;
    copy.endTime = b.time;
    std::memcpy(copy.startValue, a.values.f, sizeof copy.startValue);
    std::memcpy(copy.endValue, b.values.f, sizeof copy.endValue);
    return true;
}

// Number of value words a format's target holds (0 for event and unknown formats).
inline int32_t GetKfTargetComponents(int32_t format) {
    switch (format) {
    case KfFormatInt:
    case KfFormatFloat: return 1;
    case KfFormatIntVector3:
    case KfFormatVector3:
    case KfFormatVector3b: return 3;
    case KfFormatVector4:
    case KfFormatQuaternion: return 4;
    default: return 0;
    }
}

// Writes float values into the channel's target by its format: rounded integers for formats 2 and 4,
// floats for 3, 5, 6 and 7, a quaternion for 8; nothing for other formats or an unbound channel.
inline void WriteKfTarget(const KfKeyChannel *channel, const float *values) {
    void *target = channel->target;
    if (target == nullptr) return;
    switch (channel->format) {
    case KfFormatFloat: std::memcpy(target, values, sizeof(float)); return;
    case KfFormatVector3:
    case KfFormatVector3b: std::memcpy(target, values, 3 * sizeof(float)); return;
    case KfFormatVector4:
    case KfFormatQuaternion: std::memcpy(target, values, 4 * sizeof(float)); return;
    case KfFormatInt:
    case KfFormatIntVector3: {
        auto *integers = static_cast<int32_t *>(target);
        const int32_t components = channel->format == KfFormatInt ? 1 : 3;
        for (int32_t i = 0; i < components; ++i) integers[i] = kiro_round_to_int(values[i]);
        return;
    }
    default: return;
    }
}

// Calls an event key's function; false when that freed or replaced the channel's sequence.
bool FireKfEvent(KfSequence *sequence, const KfEventRecord *event);
