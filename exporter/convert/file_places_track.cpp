// The file's places track: the preview's own, or a copy resampled in the world whose other keys are the
// preview's.
#include "convert/file_places_track.h"

#include "animation/controller_sampling.h"
#include "convert/world_position.h"
#include "state/exporter_utility.h"

FilePlacesTrack::FilePlacesTrack(NodeRecord *record, KeyTrack *track, int which) : track_(track) {
    if (track == nullptr) return;
    INode *link = which == 1 ? record->targetLink : record->parent;
    ExporterUtility &u = theExporterUtility;
    if (link == nullptr || LinkedToParent(record, which)) return;
    // Only a parent the preview built and linked to had its frame in the track.
    const NodeRecord *parent = u.FindNodeRecord(link);
    const uint32_t kind = parent != nullptr ? parent->kindFlags & NODE_KIND_MASK : 0;
    if (parent == nullptr || parent->engineObject == nullptr || (kind != NODE_MESH && kind != NODE_DUMMY) ||
        (parent->kindFlags & NODE_SKINNED) != 0) {
        return;
    }
    INode *node = which == 1 ? record->node->GetTarget() : record->node;
    Control *tm = node != nullptr ? node->GetTMController() : nullptr;
    if (tm == nullptr || (copy_ = CreateKeyTrack(record)) == nullptr) return;

    // Meshes and dummies key places and turns, cameras and lights places only.
    const uint32_t recordKind = record->kindFlags & NODE_KIND_MASK;
    const bool turns = recordKind == NODE_MESH || recordKind == NODE_DUMMY;
    const uint32_t resampled = turns ? node_keys::kPosition | node_keys::kRotation : camera_keys::kPosition;
    KeyTrack &copy = *copy_;
    const KeyTrack &from = *track;
    copy.rollExtrapolation = from.rollExtrapolation;
    copy.fovExtrapolation = from.fovExtrapolation;
    copy.colorExtrapolation = from.colorExtrapolation;
    copy.roll = from.roll;
    copy.fov = from.fov;
    copy.color = from.color;
    copy.hidden = from.hidden;
    for (const KeyRecord *key = from.first; key != nullptr; key = key->next) {
        if ((key->flags & ~resampled) == 0) continue;
        KeyRecord *kept = InsertKeyRecord(key->time, copy_);
        if (kept == nullptr) continue;
        KeyRecord *next = kept->next;
        *kept = *key;
        kept->next = next;
        kept->flags &= ~resampled;
    }
    // The rest placement the file now gives: a displacement and a turn from it for meshes and dummies,
    // the world place for cameras and lights.
    copy.position = turns ? Vector3{0.0f, 0.0f, 0.0f} : NodeWorldPosition(node, u.GetExportTime());
    copy.rotation = Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
    // The record's log told of its keys when the preview made them; a save adds nothing to it.
    List &log = record->log;
    const int32_t notes = log.count;
    const SamplingClock clock = RunSamplingClock();
    if (Control *places = tm->GetPositionController()) SamplePositionKeys(record, places, which, copy_, clock);
    if (turns) {
        if (Control *rotation = tm->GetRotationController()) SampleRotationKeys(record, rotation, copy_, clock);
    }
    while (log.count > notes) FreeMemory(log.items[--log.count]);
}

FilePlacesTrack::~FilePlacesTrack() {
    if (copy_ != nullptr) FreeKeyTrack(copy_);
}
