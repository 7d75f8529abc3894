// Bone motion: every bone's pose is sampled over the host's animation range into its key track, which
// becomes a keyframer sequence (preview) or the key block of its BON chunk (file).
#pragma once

#include <cstdint>

#include <max.h>

#include "animation/key_track.h"

// The sample times of the animation range at the given step in frames: the range start, then every
// step-th whole frame after it, up to the end. Computed in 64 bits; a step of 0 counts as 1.
template <typename Visit>
void ForEachBoneSampleTime(int64_t start, int64_t end, int ticksPerFrame, uint32_t step, Visit visit);

// Samples every track of the bone track list at every sample time of the host's range, adding keys
// where a bone's pose changed.
void SampleBoneMotion();

// 1 when the root bone's world pose at t differs from the track's current pose; the new pose (its
// rotation aligned with the current one) in the out values.
int32_t SampleRootBonePose(KeyTrack *track, TimeValue t, Vector3 *position, Quaternion *rotation);
// 1 when the bone's rotation relative to its parent at t differs from the track's current rotation.
int32_t SampleChildBoneRotation(KeyTrack *track, TimeValue t, Quaternion *rotation);

// 0 for a null track or one without keys; otherwise 1 once the track was handed to the keyframer
// (mode 1) or written as a key block at the output file's position (mode 0).
int32_t ExportBoneKeys(KeyTrack *track, int32_t mode);

// The first track of the bone track list whose owner is the record, or null.
KeyTrack *FindBoneTrack(const NodeRecord *record);

template <typename Visit>
void ForEachBoneSampleTime(int64_t start, int64_t end, int ticksPerFrame, uint32_t step, Visit visit) {
    const int64_t frame = ticksPerFrame > 0 ? ticksPerFrame : 1;
    const int64_t frames = step > 0 ? step : 1;
    for (int64_t t = start; t <= end;) {
        visit(static_cast<TimeValue>(t));
        const int64_t next = t / frame + frames;
        if (next > INT32_MAX) break;  // already past any end a time can hold
        t = next * frame;
    }
}
