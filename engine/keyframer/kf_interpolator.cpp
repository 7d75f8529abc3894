// The interpolator registry and the pieces the interpolators share: segment search and target writes.
#include "keyframer/kf_interpolator.h"

#include "core/fixed.h"

namespace {

// Keeps a fixed table of descriptor pointers, searched by id, and gives evaluators their general
// segment search and a guarded event call. Registration must come before lookup, and the table
// stores pointers, so a descriptor has to outlive its entry. SearchKfSegment handles the times
// LocateKfSegment cannot settle from the cached segment; it only reads that cache, and the
// evaluators store the new index after using the result.
const KfInterpolator *g_registry[kKfInterpolatorSlots];

}  // namespace

int32_t RegisterKfInterpolator(const KfInterpolator *descriptor) {
    if (descriptor == nullptr) return 0;
    for (auto &slot : g_registry) {
        // An id met again takes over its slot, so registering the built-ins twice does not use up
        // more slots.
        if (slot == nullptr || slot->id == 0 || slot->id == descriptor->id) {
            slot = descriptor;
            return 1;
        }
    }
    return 0;
}

const KfInterpolator *FindKfInterpolator(int32_t id) {
    for (const KfInterpolator *slot : g_registry) {
        if (slot != nullptr && slot->id == id) return slot;
    }
    return nullptr;
}

void RegisterBuiltInKfInterpolators() {
    RegisterKfInterpolator(&kKfLinearInterpolator);
    RegisterKfInterpolator(&kKfTcbInterpolator);
    RegisterKfInterpolator(&kKfEventInterpolator);
    RegisterKfInterpolator(&kKfStepInterpolator);
}

void ClearKfInterpolatorsForTesting() {
    for (auto &slot : g_registry) slot = nullptr;
}

int32_t KfChannelNothing(KfKeyChannel *) { return 1; }
int32_t KfKeyInfoNothing(KfKeyFrame *, int32_t, KfKeyInfo *) { return 1; }
int32_t KfAcceptEveryFormat(int32_t) { return 1; }
uint32_t KfKeepExtrapolation(uint32_t modes) { return modes; }

bool SearchKfSegment(const KfKeyChannel *channel, float t, KfSegment *segment) {
    const int32_t n = channel->keyCount;
    const KfKeyFrame *keys = channel->keys;
    if (n <= 0 || keys == nullptr) return false;
    if (n < 2) {
        // Nothing to blend with: every time gets the only key (no read past the array).
        *segment = KfSegment{0, 0, 0.0f};
        return true;
    }
    const uint32_t before = channel->extrapolation & 0xFu;
    const uint32_t after = channel->extrapolation & 0xF0000u;
    const float t0 = keys[0].time;
    const float tLast = keys[n - 1].time;
    // The part of the channel's range that no key covers, which the wrap from last key to first
    // blends across. With a range of 0 to 10 and keys from 2 to 8 it is 4, so in a cyclic mode
    // time 1 gets u = 1 - (2 - 1) / 4 = 0.75.
    const float gap = (channel->lastKeyTime - tLast) + (t0 - channel->firstKeyTime);
    if (t <= t0) {
        if (before == KfExtrapolateCycle || before == KfExtrapolateRepeatClosed) {
            *segment = KfSegment{n - 1, 0, gap <= 0.0f ? 1.0f : 1.0f - (t0 - t) / gap};
        } else {
            *segment = KfSegment{0, 1, 0.0f};
        }
        return true;
    }
    if (t >= tLast) {
        if (after == 0x40000u || after == 0x80000u) {
            *segment = KfSegment{n - 1, 0, gap <= 0.0f ? 0.0f : (t - t0) / gap};
        } else {
            *segment = KfSegment{n - 2, n - 1, 1.0f};
        }
        return true;
    }
    // The walk starts at the cached key, so nearby times cost few steps. PrepareKeyChannel leaves
    // -1 here, which starts at key 0. Both walks end on the last key at or before t, so a time
    // exactly on a key gives u = 0.
    int32_t c = channel->cachedSegment;
    if (c < 0) c = 0;
    if (c > n - 1) c = n - 1;
    int32_t a;
    if (keys[c].time < t) {
        int32_t i = c + 1;
        while (i < n && !(keys[i].time > t)) ++i;
        if (i >= n) return false;  // t lies inside the keys, so a later key exists; this is a safeguard
        a = i - 1;
    } else {
        int32_t i = c;
        while (i >= 0 && keys[i].time > t) --i;
        if (i < 0) return false;
        a = i;
    }
    const int32_t b = a + 1 < n ? a + 1 : a;
    const float span = keys[b].time - keys[a].time;
    *segment = KfSegment{a, b, span > 0.0f ? (t - keys[a].time) / span : 0.0f};
    return true;
}

bool FireKfEvent(KfSequence *sequence, const KfEventRecord *event) {
    if (event->function == nullptr) return true;
    // The id is noted before the call because the function may free the sequence, after which its
    // fields cannot be read.
    const KfSequenceRef ref{sequence, sequence->id};
    event->function(sequence, event->argument1, event->argument2);
    return IsSequenceAlive(ref);
}
