// Dummy helpers in the preview and in HLP chunks.
#include "convert/dummy_convert.h"

#include <decomp.h>

#include "animation/controller_sampling.h"
#include "animation/key_emitter.h"
#include "animation/node_tracks.h"
#include "convert/file_places_track.h"
#include "convert/marker_mesh.h"
#include "convert/object_link.h"
#include "format/file_conventions.h"
#include "format/file_frame.h"
#include "state/exporter_utility.h"

namespace {

constexpr uint32_t kDummyCubeColor = 0x007FFF;
constexpr uint32_t kDummyKeys = 0x80000001;

// The dummy at tick 0: its translation and rotation, and its world-space box, host axes.
struct DummyPlacement {
    Point3 translation;
    Quat rotation;
    Box3 box;
};

bool PlaceDummy(NodeRecord *record, DummyPlacement &placement) {
    INode *node = record->node;
    Object *object = node->EvalWorldState(0).obj;
    if (object == nullptr) return false;
    // Under the root, or a parent it is not linked to, the object transform carries the space warps;
    // under a linked parent the node transform.
    Matrix3 tm = LinkedToParent(record, 0) ? node->GetNodeTM(0) : node->GetObjTMAfterWSM(0);
    AffineParts parts;
    decomp_affine(tm, &parts);
    placement.translation = parts.t;
    placement.rotation = parts.q;
    placement.box = Box3();
    object->GetDeformBBox(0, placement.box, &tm);
    return true;
}

int32_t ExportDummyPreview(NodeRecord *record, const DummyPlacement &placement) {
    record->engineObject = nullptr;
    record->keyTrack[KEY_TRACK_NODE] = NO_KEY_TRACK;
    record->keyTrack[KEY_TRACK_TARGET] = NO_KEY_TRACK;
    const float size = placement.box.pmax.x - placement.box.pmin.x;
    if (!(size > 0.0f)) return 0;  // the engine takes no cube without a side
    const Vector3 unit{1.0f, 1.0f, 1.0f};
    EngineMesh *cube = CubeCreate(size, &unit, kDummyCubeColor);
    if (cube == nullptr) return 0;
    SetMeshName(cube, record->name);
    cube->flags |= MESH_FLAG_NOT_DRAWN | MESH_FLAG_LOCKED;
    const Point3 &p = placement.translation;
    SetMeshModelPosition(cube, p.x, p.z, p.y);
    // The keyframer drives offsets from the tick-0 placement.
    record->position = Vector3{0.0f, 0.0f, 0.0f};
    record->rotation = Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
    ActivateMesh(cube);
    // A cube the scene could not take is given up: nothing else would ever free it.
    if (theExportContext == nullptr || theExportContext->mainScene == nullptr ||
        AssignMeshToScene(theExportContext->mainScene, cube, 0) == nullptr) {
        DeleteMesh(cube);
        return 0;
    }
    record->hidden = (record->kindFlags & NODE_HIDDEN) != 0 ? 1 : 0;
    record->engineObject = cube;

    KeyTrack *track = CreateKeyTrack(record);
    if (track != nullptr) {
        track->position = Vector3{p.x, p.z, p.y};
        const Quat &q = placement.rotation;
        track->rotation = Quaternion{q.x, q.z, q.y, q.w};
    }
    record->keyTrack[KEY_TRACK_NODE] = AppendNodeTrack(track);
    track = NodeTrackAt(record->keyTrack[KEY_TRACK_NODE]);
    if (track == nullptr) return 1;
    if (Control *tm = record->node->GetTMController()) {
        const SamplingClock clock = RunSamplingClock();
        if (tm->GetPositionController() != nullptr) {
            SamplePositionKeys(record, tm->GetPositionController(), 0, track, clock);
        }
        if (tm->GetRotationController() != nullptr)
            SampleRotationKeys(record, tm->GetRotationController(), track, clock);
    }
    ExportDummyKeys(track, 1);
    return 1;
}

int32_t ExportDummyFile(NodeRecord *record, const DummyPlacement &placement) {
    OutputFile &file = theExportContext->outputFile;
    ObjectHeader header;
    header.flags = 0;
    header.nodeIndex = static_cast<uint16_t>(record->nodeIndex);
    header.link = LinkHalf(record->parent);  // high half 0, as in mesh chunks
    const ChunkStart chunk = BeginChunk(file, Tag::HLP, &header);
    const Point3 &p = placement.translation;
    WriteAxes(file, p.x, p.y, p.z);
    // The file's helpers are never turned: the rotation stays the identity.
    WriteQuaternionAxes(file, 0.0f, 0.0f, 0.0f, 1.0f);
    WriteAxes(file, placement.box.pmin.x, placement.box.pmin.y, placement.box.pmin.z);
    WriteAxes(file, placement.box.pmax.x, placement.box.pmax.y, placement.box.pmax.z);
    WriteName(file, record->name);
    if (ExportDummyKeys(FilePlacesTrack(record, NodeTrackAt(record->keyTrack[KEY_TRACK_NODE]), 0).Get(), 0) == 1) {
        header.flags = kDummyKeys;
        theExporterUtility.fileHeader.flags |= HDR_SAMPLED_KEYS;
    }
    EndChunk(file, chunk, &header);
    return 1;
}

}  // namespace

int32_t ExportDummy(NodeRecord *record, int32_t mode) {
    if (record == nullptr || record->node == nullptr) return 0;
    DummyPlacement placement;
    if (!PlaceDummy(record, placement)) return 0;
    return mode == 1 ? ExportDummyPreview(record, placement) : ExportDummyFile(record, placement);
}
