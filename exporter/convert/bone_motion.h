// Bone motion: every bone's pose is sampled over the host's animation range into its key track, which
// becomes a keyframer sequence (preview) or the key block of its BON chunk (file).
#pragma once

#include <cstdint>

#include <max.h>

#include "animation/controller_sampling.h"
#include "animation/key_track.h"

// Samples every track of the bone track list at every sample time of the host's range (ForEachSampleTime
// at the bone sample rate), adding keys where a bone's pose changed.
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
