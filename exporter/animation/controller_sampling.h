// Controller sampling: a node's position, rotation and visibility controllers become key records of
// its track, copied key by key from the classes whose keys fit, sampled frame by frame otherwise.
#pragma once

#include <cstdint>

#include <max.h>

#include "animation/key_track.h"
#include "state/sampling_clock.h"

struct NodeRecord;

// The tick a per-frame sampler's track starts its last sample time at: the range's start, which the sampler
// visits first, so that no key lies outside the range. The track's current value is the one at tick 0
// (what it plays without keys); a start that shows another value keys that value there.
inline TimeValue FirstLastSampleTime(const SamplingClock &clock) { return clock.start; }

// The last sample time after a sample at t that changed nothing. Up to tick 0 it follows such samples: the
// host held the track's value from the last change (or the range's start) through t, so a change keys that
// value at the sample before it, and the files hold what the host holds before 0, a stretch before the
// first change included. A stretch held across tick 0 is kept from 0 on, and after 0 the time stays at the
// last change: a change after a still stretch ramps from 0 or from the last change before it.
inline void HoldLastSampleTime(KeyTrack *track, TimeValue t) {
    if (track->lastSampleTime < 0) track->lastSampleTime = t < 0 ? t : 0;
}

// 1 for the controller classes whose keys are copied (linear float, position and rotation; TCB float,
// position and point3), else 0 (also for null).
int32_t IsKeyCopyController(Control *controller);

// The keyframer extrapolation word of the controller's out-of-range types: before in the low nibble,
// after in bits 16 to 19.
uint32_t GetControllerExtrapolation(Control *controller);

// Stores host TCB parameters in keyframer units: tension, continuity and bias unchanged, the eases x 0.02.
void SetKeyRecordTCB(TcbBlock *block, float tension, float continuity, float bias, float easeIn, float easeOut);

// The log notes of the per-frame samplers.
extern const char kPositionSampledNote[];
extern const char kRotationSampledNote[];
extern const char kVisibilitySampledNote[];

// The samplers, on an explicit track and clock. which 0 samples the record's node, which 1 its target
// node. The controller must not be null.
void SamplePositionKeys(NodeRecord *record, Control *controller, int which, KeyTrack *track,
                        const SamplingClock &clock);
void SampleRotationKeys(NodeRecord *record, Control *controller, KeyTrack *track, const SamplingClock &clock);
void SampleVisibilityKeys(NodeRecord *record, Control *controller, KeyTrack *track, const SamplingClock &clock);

// A reader shows a mesh whose track keys no visibility, whatever the node's hidden flag says. So when no key
// of the track carries visibility and the host hides the node at the range's start (it then hides it through
// the whole range, or a change would have been keyed), the hidden state is keyed there, for the files and the
// preview alike. Nothing for a range whose start lies after its end.
void KeyHiddenRangeStart(NodeRecord *record, KeyTrack *track, const SamplingClock &clock);

// True when the files and the preview place the record (which 0) or its target (which 1) in its
// parent's frame: the parent is a ticked mesh or dummy that is not skinned, and the record itself is no
// skinned mesh (NODE_SKINNED). Under any other parent (a light, a camera, a bone, an unticked node, a
// skinned mesh) the link is cut and the object stands in the world, keys and all.
bool LinkedToParent(const NodeRecord *record, int which);

// The change-key rule of every per-frame sampler: when sample differs from the track's current value
// (exact equality of every component), the record at the last sample time gets the current value,
// the record at t the sample, both with bit; then the current value becomes the sample and the last
// sample time t. A sample that changes nothing holds the last sample time (HoldLastSampleTime). Returns
// true when keys were set.
template <typename Value, typename Store>
bool ChangeKey(KeyTrack *track, Value &current, const Value &sample, int32_t t, Store store);

template <typename Value, typename Store>
bool ChangeKey(KeyTrack *track, Value &current, const Value &sample, int32_t t, Store store) {
    if (current == sample) {
        HoldLastSampleTime(track, t);
        return false;
    }
    if (KeyRecord *before = InsertKeyRecord(track->lastSampleTime, track)) store(before, current);
    if (KeyRecord *after = InsertKeyRecord(t, track)) store(after, sample);
    current = sample;
    track->lastSampleTime = t;
    return true;
}

// The samplers as the object writers call them: on the record's track in the node track list
// (NodeKeyTrack, animation/node_tracks.h) and over the export run's sampling clock. A record without
// that track is left alone.
void SamplePositionKeys(NodeRecord *record, Control *controller, int which);
void SampleRotationKeys(NodeRecord *record, Control *controller);
void SampleVisibilityKeys(NodeRecord *record, Control *controller);
