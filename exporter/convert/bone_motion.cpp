// Sampling the bones' poses into their key tracks, and emitting the tracks.
#include "convert/bone_motion.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "animation/controller_sampling.h"
#include "animation/key_emitter.h"
#include "convert/bone_convert.h"
#include "scene/names.h"
#include "scene/records.h"
#include "state/exporter_utility.h"

namespace {

// How far a sample must be from the last keyed pose to count as a move. Poses are decomposed from
// products of single-precision transforms, whose rounding moves a still bone by about 1e-7 per
// component; these bounds lie well above that and well below any motion a frame can show (1e-5 of a
// quaternion component is about a thousandth of a degree). A slow motion that stays below them adds up
// against the last key until it passes them.
constexpr float kRotationTolerance = 1e-5f;
constexpr float kPositionTolerance = 1e-5f;  // relative to the position's size, at least absolute

bool Moved(float a, float b, float tolerance) { return std::fabs(a - b) > tolerance; }

bool RotationMoved(const Quaternion &a, const Quaternion &b) {
    return Moved(a.x, b.x, kRotationTolerance) || Moved(a.y, b.y, kRotationTolerance) ||
           Moved(a.z, b.z, kRotationTolerance) || Moved(a.w, b.w, kRotationTolerance);
}

bool PositionMoved(const Vector3 &a, const Vector3 &b) {
    const float size = std::max({1.0f, std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)});
    const float tolerance = kPositionTolerance * size;
    return Moved(a.x, b.x, tolerance) || Moved(a.y, b.y, tolerance) || Moved(a.z, b.z, tolerance);
}

// A bone that starts a skeleton (a bone under a dummy among them) is posed in the world, as its BON
// chunk and its engine bone are: position and rotation keys. The test evaluates the host parent, so
// the sampler takes it once per track, not at every sample.
bool IsRootTrack(const KeyTrack *track) { return StartsSkeleton(track->owner); }

// A track's root decision, a type of this file's own so that the list's code stays in the module.
struct TrackKind {
    bool root;
};

void SampleTrack(KeyTrack *track, TimeValue t, bool root) {
    if (root) {
        Vector3 position;
        Quaternion rotation;
        if (!SampleRootBonePose(track, t, &position, &rotation)) {
            HoldLastSampleTime(track, t);
            return;
        }
        if (KeyRecord *before = InsertKeyRecord(track->lastSampleTime, track)) {
            before->position = track->position;
            before->rotation = track->rotation;
            before->flags |= bone_keys::kPositionLinear | bone_keys::kRotationLinear;
        }
        if (KeyRecord *now = InsertKeyRecord(t, track)) {
            now->position = position;
            now->rotation = rotation;
            now->flags |= bone_keys::kPositionLinear | bone_keys::kRotationLinear;
        }
        track->position = position;
        track->rotation = rotation;
    } else {
        Quaternion rotation;
        if (!SampleChildBoneRotation(track, t, &rotation)) {
            HoldLastSampleTime(track, t);
            return;
        }
        if (KeyRecord *before = InsertKeyRecord(track->lastSampleTime, track)) {
            before->rotation = track->rotation;
            before->flags |= bone_keys::kRotationLinear;
        }
        if (KeyRecord *now = InsertKeyRecord(t, track)) {
            now->rotation = rotation;
            now->flags |= bone_keys::kRotationLinear;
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
    const SamplingClock clock = RunSamplingClock();
    const List &tracks = theExporterUtility.boneTracks;
    std::vector<TrackKind> roots(static_cast<size_t>(std::max(tracks.count, 0)), TrackKind{false});
    for (int32_t i = 0; i < tracks.count; ++i) {
        KeyTrack *track = static_cast<KeyTrack *>(tracks.items[i]);
        if (track == nullptr || track->owner == nullptr) continue;
        roots[static_cast<size_t>(i)].root = IsRootTrack(track);
        // The track starts from the pose its chunk holds, the one at tick 0 (AddBoneTrack), and its last
        // sample time at FirstLastSampleTime: a range that starts where the bone stands otherwise keys the
        // pose there, even when the bone holds it through the whole range; a pose held from the range's
        // start through tick 0 keys nothing until the first change, and one held up to a change before 0
        // is keyed at the sample before it (HoldLastSampleTime).
        if (track->keyCount == 0) track->lastSampleTime = FirstLastSampleTime(clock);
    }
    ForEachSampleTime(clock.start, clock.end, clock.ticksPerFrame, theExporterUtility.context.boneSampleRate,
                      [&](TimeValue t) {
                          for (int32_t i = 0; i < tracks.count; ++i) {
                              KeyTrack *track = static_cast<KeyTrack *>(tracks.items[i]);
                              if (track != nullptr && track->owner != nullptr) {
                                  SampleTrack(track, t, roots[static_cast<size_t>(i)].root);
                              }
                          }
                      });
}

int32_t SampleRootBonePose(KeyTrack *track, TimeValue t, Vector3 *position, Quaternion *rotation) {
    const BonePose pose = SampleBonePose(track->owner->node, t, false);
    *position = pose.position;
    *rotation = pose.rotation;
    AlignQuaternion(&track->rotation, rotation);
    return RotationMoved(*rotation, track->rotation) || PositionMoved(*position, track->position) ? 1 : 0;
}

int32_t SampleChildBoneRotation(KeyTrack *track, TimeValue t, Quaternion *rotation) {
    *rotation = SampleBonePose(track->owner->node, t, RootBoneSeen != 0).rotation;
    AlignQuaternion(&track->rotation, rotation);
    return RotationMoved(*rotation, track->rotation) ? 1 : 0;
}

int32_t ExportBoneKeys(KeyTrack *track, int32_t mode) {
    if (track == nullptr || track->keyCount == 0 || track->owner == nullptr) return 0;
    const KeyTrackKind kind = IsRootTrack(track) ? KeyTrackKind::RootBone : KeyTrackKind::Bone;
    return EmitKeyTrack(track, kind, mode, CurrentKeyEmitTarget());
}
