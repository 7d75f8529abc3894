// Sampling the bones' poses into their key tracks, and emitting the tracks.
#include "convert/bone_motion.h"

#include "animation/controller_sampling.h"
#include "animation/key_emitter.h"
#include "convert/bone_convert.h"
#include "scene/names.h"
#include "scene/records.h"
#include "state/exporter_utility.h"

namespace {

constexpr uint32_t kPositionKey = 0x01;
constexpr uint32_t kRotationKey = 0x04;

bool IsRootTrack(const KeyTrack *track) { return (track->owner->kindFlags & NODE_KIND_MASK) == NODE_ROOT_BONE; }

void SampleTrack(KeyTrack *track, TimeValue t) {
    if (IsRootTrack(track)) {
        Vector3 position;
        Quaternion rotation;
        if (!SampleRootBonePose(track, t, &position, &rotation)) return;
        if (KeyRecord *before = InsertKeyRecord(track->lastSampleTime, track)) {
            before->position = track->position;
            before->rotation = track->rotation;
            before->flags |= kPositionKey | kRotationKey;
        }
        if (KeyRecord *now = InsertKeyRecord(t, track)) {
            now->position = position;
            now->rotation = rotation;
            now->flags |= kPositionKey | kRotationKey;
        }
        track->position = position;
        track->rotation = rotation;
    } else {
        Quaternion rotation;
        if (!SampleChildBoneRotation(track, t, &rotation)) return;
        if (KeyRecord *before = InsertKeyRecord(track->lastSampleTime, track)) {
            before->rotation = track->rotation;
            before->flags |= kRotationKey;
        }
        if (KeyRecord *now = InsertKeyRecord(t, track)) {
            now->rotation = rotation;
            now->flags |= kRotationKey;
        }
        track->rotation = rotation;
    }
    track->lastSampleTime = t;
}

}  // namespace

KeyTrack *FindBoneTrack(const NodeRecord *record) {
    const List &tracks = theExporterUtility.boneTracks;
    for (int32_t i = 0; i < tracks.count; ++i) {
        KeyTrack *track = static_cast<KeyTrack *>(tracks.items[i]);
        if (track != nullptr && track->owner == record) return track;
    }
    return nullptr;
}

void SampleBoneMotion() {
    const SamplingClock clock = HostSamplingClock();
    const List &tracks = theExporterUtility.boneTracks;
    ForEachBoneSampleTime(clock.start, clock.end, clock.ticksPerFrame, theExporterUtility.context.boneSampleRate,
                          [&](TimeValue t) {
                              for (int32_t i = 0; i < tracks.count; ++i) {
                                  KeyTrack *track = static_cast<KeyTrack *>(tracks.items[i]);
                                  if (track != nullptr && track->owner != nullptr) SampleTrack(track, t);
                              }
                          });
}

int32_t SampleRootBonePose(KeyTrack *track, TimeValue t, Vector3 *position, Quaternion *rotation) {
    const BonePose pose = SampleBonePose(track->owner->node, t, false);
    *position = pose.position;
    *rotation = pose.rotation;
    AlignQuaternion(&track->rotation, rotation);
    return QuaternionsEqual(*rotation, track->rotation) && VectorsEqual(*position, track->position) ? 0 : 1;
}

int32_t SampleChildBoneRotation(KeyTrack *track, TimeValue t, Quaternion *rotation) {
    *rotation = SampleBonePose(track->owner->node, t, RootBoneSeen != 0).rotation;
    AlignQuaternion(&track->rotation, rotation);
    return QuaternionsEqual(*rotation, track->rotation) ? 0 : 1;
}

int32_t ExportBoneKeys(KeyTrack *track, int32_t mode) {
    if (track == nullptr || track->keyCount == 0 || track->owner == nullptr) return 0;
    const KeyTrackKind kind = IsRootTrack(track) ? KeyTrackKind::RootBone : KeyTrackKind::Bone;
    return EmitKeyTrack(track, kind, mode, CurrentKeyEmitTarget());
}
