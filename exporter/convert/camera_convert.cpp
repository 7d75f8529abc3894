// Target cameras in the preview and in CAM chunks.
#include "convert/camera_convert.h"

#include <cmath>

#include <genlight.h>
#include <maxapi.h>

#include "animation/controller_sampling.h"
#include "animation/key_emitter.h"
#include "animation/node_tracks.h"
#include "convert/file_places_track.h"
#include "convert/marker_mesh.h"
#include "convert/object_link.h"
#include "convert/world_position.h"
#include "format/file_conventions.h"
#include "format/file_frame.h"
#include "state/exporter_utility.h"

// Exports a target camera either into the preview scene or as a CAM chunk of the output file. The
// preview path creates the engine camera, fills one key track for the eye and one for the target,
// hands both to the keyframer and builds a marker mesh. Roll and field of view are keyed on the
// eye track along with its position. The file path samples nothing: it writes the start pose and
// then the tracks whose indices the preview path left in the record, so the preview export has to
// run first for the chunk to carry keys.
const char kFovSampledNote[] = "The fov keys had been sampled.";

namespace {

constexpr float kCameraNearPlane = 10.0f;
// 0x4 says that key blocks follow and the other two say which. With the 0x1 every header starts
// with, a camera with eye keys only ends at 0xD and one with both blocks at 0x1D.
constexpr uint32_t kCameraKeysPresent = 0x4, kCameraEyeKeys = 0x8, kCameraTargetKeys = 0x10;

// Null for a null node and for a node whose evaluated object is no camera, since dynamic_cast
// yields null in both the null-object and wrong-type cases.
GenCamera *CameraObject(INode *node, TimeValue t) {
    if (node == nullptr) return nullptr;
    return dynamic_cast<GenCamera *>(node->EvalWorldState(t).obj);
}

// The field of view at t in degrees; 0 for a node that is no camera.
float FovDegrees(INode *node, TimeValue t) {
    GenCamera *camera = CameraObject(node, t);
    if (camera == nullptr) return 0.0f;
    CameraState state;
    Interval valid = FOREVER;
    camera->EvalCameraState(t, valid, &state);
    return state.fov * kDegreesPerRadian;
}

// The second half of the class ID must be 0, as it is for the host's built-in controllers, so a
// plug-in controller that shares only the first half does not match.
bool IsClass(Control *controller, unsigned long first) { return controller->ClassID() == Class_ID(first, 0); }

IKeyControl *KeyCopyInterface(Control *controller) {
    if (controller == nullptr || !IsKeyCopyController(controller)) return nullptr;
    return static_cast<IKeyControl *>(controller->GetInterface(I_KEYCONTROL));
}

// Copies the keys of a TCB or linear float controller into one float channel of the eye track.
template <typename Store>
bool CopyFloatKeys(Control *controller, KeyTrack *track, float scale, uint32_t linearBit, uint32_t tcbBit,
                   Store store) {
    // False means that nothing was copied: no key interface, or neither of the two float classes.
    // A controller of the right class without keys still gives true, and the callers then take
    // over its extrapolation.
    IKeyControl *keys = KeyCopyInterface(controller);
    if (keys == nullptr) return false;
    const bool tcb = IsClass(controller, TCBINTERP_FLOAT_CLASS_ID);
    if (!tcb && !IsClass(controller, LININTERP_FLOAT_CLASS_ID)) return false;
    for (int i = 0; i < keys->GetNumKeys(); ++i) {
        ITCBFloatKey tcbKey;
        ILinFloatKey linearKey;
        // GetKey fills the controller's own key type through the base pointer, so the struct
        // handed over must be the one that belongs to the class tested above.
        IKey *key = tcb ? static_cast<IKey *>(&tcbKey) : static_cast<IKey *>(&linearKey);
        keys->GetKey(i, key);
        KeyRecord *record = InsertKeyRecord(key->time, track);
        if (record == nullptr) continue;
        // The store callback puts the scaled value into its channel and returns that channel's TCB
        // block, which stays untouched for linear keys.
        TcbBlock *block = store(record, (tcb ? tcbKey.val : linearKey.val) * scale);
        if (tcb) SetKeyRecordTCB(block, tcbKey.tens, tcbKey.cont, tcbKey.bias, tcbKey.easeIn, tcbKey.easeOut);
        // The bit is ORed in so that bits other channels have set on the same record survive.
        record->flags |= tcb ? tcbBit : linearBit;
    }
    return true;
}

// Each track is seeded with the camera's start values, because later samples are compared with
// them, and its index is stored in the record before sampling, because the samplers find the track
// through the record. Emission comes last, when the keys are complete.
void MakeEyeAndTargetTracks(NodeRecord *record, const Camera &camera, float fovDegrees) {
    record->keyTrack[KEY_TRACK_NODE] = NO_KEY_TRACK;
    record->keyTrack[KEY_TRACK_TARGET] = NO_KEY_TRACK;
    if (KeyTrack *eye = CreateKeyTrack(record)) {
        eye->position = camera.eye;
        eye->fov = fovDegrees;
        record->keyTrack[KEY_TRACK_NODE] = AppendNodeTrack(eye);
    }
    SampleCameraControllers(record);
    ExportCameraKeys(NodeTrackAt(record->keyTrack[KEY_TRACK_NODE]), 1, 0);

    if (KeyTrack *target = CreateKeyTrack(record)) {
        target->position = camera.target;
        record->keyTrack[KEY_TRACK_TARGET] = AppendNodeTrack(target);
    }
    KeyTrack *target = NodeTrackAt(record->keyTrack[KEY_TRACK_TARGET]);
    INode *targetNode = record->node->GetTarget();
    Control *tm = targetNode != nullptr ? targetNode->GetTMController() : nullptr;
    if (target != nullptr && tm != nullptr && tm->GetPositionController() != nullptr) {
        SamplePositionKeys(record, tm->GetPositionController(), 1, target, RunSamplingClock());
    }
    ExportCameraKeys(target, 1, 1);
}

int32_t ExportCameraPreview(NodeRecord *record) {
    const TimeValue t = theExporterUtility.GetExportTime();
    const Vector3 eye = NodeWorldPosition(record->node, t);
    const Vector3 target = NodeWorldPosition(record->node->GetTarget(), t);
    const float fov = FovDegrees(record->node, t);

    Camera *camera = CreateCamera(&eye, &target, 0.0f, fov, kCameraNearPlane);
    // A camera the scene could not take is given up: nothing else would ever free it.
    if (camera != nullptr && (theExportContext == nullptr || theExportContext->mainScene == nullptr ||
                              AssignCameraToScene(theExportContext->mainScene, camera) != 1)) {
        DeleteCamera(camera);
        camera = nullptr;
    }
    // Null here does not stop the export: the record still gets its values, tracks and marker.
    record->engineObject = camera;
    record->position = eye;
    record->targetPosition = target;
    record->cameraFov = fov;
    record->cameraRoll = 0.0f;
    Camera placed{};
    placed.eye = eye;
    placed.target = target;
    if (camera != nullptr) SetCameraName(camera, record->name);
    MakeEyeAndTargetTracks(record, placed, fov);

    const float dx = target.x - eye.x, dy = target.y - eye.y, dz = target.z - eye.z;
    record->previewMesh = BuildCameraMarker(std::sqrt(dx * dx + dy * dy + dz * dz), fov);
    return 1;
}

int32_t ExportCameraFile(NodeRecord *record) {
    OutputFile &file = theExportContext->outputFile;
    const TimeValue t = theExporterUtility.GetExportTime();
    ObjectHeader header;
    header.flags = 0x1;
    header.nodeIndex = static_cast<uint16_t>(record->nodeIndex);
    // The parent goes into the low 16 bits and the target into the high 16: halves of 2 and 5 give
    // 0x00050002.
    header.link = LinkHalf(record->parent) | (LinkHalf(record->targetLink) << 16);
    const ChunkStart chunk = BeginChunk(file, Tag::CAM, &header);

    // The order of the writes is the chunk's layout: eye, target, field of view, roll, name, then
    // the eye keys and the target keys.
    const Vector3 eye = NodeWorldPosition(record->node, t);
    const Vector3 target = NodeWorldPosition(record->node->GetTarget(), t);
    WriteF32(file, eye.x);
    WriteF32(file, eye.y);
    WriteF32(file, eye.z);
    WriteF32(file, target.x);
    WriteF32(file, target.y);
    WriteF32(file, target.z);
    WriteF32(file, FovDegrees(record->node, t));
    WriteF32(file, 0.0f);  // the roll travels in the roll keys only
    WriteName(file, record->name);

    // The FilePlacesTrack temporary lives until the end of the whole condition, so the pointer
    // from Get() is valid during the call but must not be kept beyond it.
    if (ExportCameraKeys(FilePlacesTrack(record, NodeTrackAt(record->keyTrack[KEY_TRACK_NODE]), 0).Get(), 0, 0) == 1) {
        header.flags |= kCameraKeysPresent | kCameraEyeKeys;
        theExporterUtility.fileHeader.flags |= HDR_SAMPLED_KEYS;
    }
    if (ExportCameraKeys(FilePlacesTrack(record, NodeTrackAt(record->keyTrack[KEY_TRACK_TARGET]), 1).Get(), 0, 1) ==
        1) {
        header.flags |= kCameraKeysPresent | kCameraTargetKeys;
        theExporterUtility.fileHeader.flags |= HDR_SAMPLED_KEYS;
    }
    // The header is passed a second time because its key flags are known only after the key blocks
    // have been written.
    EndChunk(file, chunk, &header);
    return 1;
}

}  // namespace

// The result is 1 on every path, also for a null record or node, so it does not tell whether a
// camera was made. Any mode other than 1 writes to the file.
int32_t ExportCamera(NodeRecord *record, int32_t mode) {
    if (record == nullptr || record->node == nullptr) return 1;
    return mode == 1 ? ExportCameraPreview(record) : ExportCameraFile(record);
}

int32_t ExportCameraKeys(KeyTrack *track, int32_t mode, int32_t which) {
    return EmitKeyTrack(track, which == 0 ? KeyTrackKind::CameraEye : KeyTrackKind::CameraTarget, mode,
                        CurrentKeyEmitTarget());
}

// Position, roll and field of view all land in the one eye track. A channel whose controller is
// absent is skipped and keeps its seeded value.
void SampleCameraControllers(NodeRecord *record) {
    INode *node = record->node;
    KeyTrack *eye = NodeTrackAt(record->keyTrack[KEY_TRACK_NODE]);
    if (eye == nullptr) return;
    node->EvalWorldState(theExporterUtility.GetExportTime());
    if (Control *tm = node->GetTMController()) {
        if (tm->GetPositionController() != nullptr) {
            SamplePositionKeys(record, tm->GetPositionController(), 0, eye, RunSamplingClock());
        }
        if (tm->GetRollController() != nullptr) CopyCameraRollKeys(record, tm->GetRollController());
    }
    GenCamera *camera = CameraObject(node, theExporterUtility.GetExportTime());
    if (camera != nullptr && camera->GetFOVControl() != nullptr) SampleCameraFov(record, camera->GetFOVControl());
}

// Only TCB and linear keys are taken over; any other roll controller leaves the roll without keys,
// as there is no sampling here. A host key of pi/6 radians is stored as -30 degrees.
void CopyCameraRollKeys(NodeRecord *record, Control *controller) {
    KeyTrack *eye = NodeTrackAt(record->keyTrack[KEY_TRACK_NODE]);
    if (eye == nullptr || KeyCopyInterface(controller) == nullptr) return;
    // The preview turns the other way round from the host: the roll's sign is inverted.
    const bool copied = CopyFloatKeys(controller, eye, -kDegreesPerRadian, camera_keys::kRollLinear,
                                      camera_keys::kRollTcb, [](KeyRecord *r, float v) {
                                          r->roll = v;
                                          return &r->rollTcb;
                                      });
    if (copied) eye->rollExtrapolation = GetControllerExtrapolation(controller);
}

// Takes one of two ways: a key-copy controller has its keys copied with their times and TCB
// values, and any other controller is sampled over the range. The first way returns even when
// nothing was copied, so the two never mix on one track.
void SampleCameraFov(NodeRecord *record, Control *controller) {
    KeyTrack *eye = NodeTrackAt(record->keyTrack[KEY_TRACK_NODE]);
    if (eye == nullptr || controller == nullptr) return;
    if (IsKeyCopyController(controller)) {
        if (KeyCopyInterface(controller) == nullptr) return;
        const bool copied = CopyFloatKeys(controller, eye, kDegreesPerRadian, camera_keys::kFovLinear,
                                          camera_keys::kFovTcb, [](KeyRecord *r, float v) {
                                              r->fov = v;
                                              return &r->fovTcb;
                                          });
        if (copied) eye->fovExtrapolation = GetControllerExtrapolation(controller);
        return;
    }
    const SamplingClock clock = RunSamplingClock();
    // The track's field of view is the one at tick 0; keys never lie outside the range.
    eye->lastSampleTime = FirstLastSampleTime(clock);
    // The count may already include position and roll keys, so only a difference shows that this
    // pass added some and earns the log note.
    const uint32_t before = eye->keyCount;
    ForEachSampleTime(clock.start, clock.end, clock.ticksPerFrame, 1, [&](TimeValue t) {
        const float sample = FovDegrees(record->node, t);
        const bool changed = ChangeKey(eye, eye->fov, sample, t, [](KeyRecord *r, float v) {
            r->fov = v;
            r->flags |= camera_keys::kFovLinear;
        });
        // Set only once a change was keyed; a constant field of view leaves the track's
        // extrapolation as it was.
        if (changed) eye->fovExtrapolation = kHoldEndsExtrapolation;
    });
    if (eye->keyCount != before) AddLogEntry(&record->log, kFovSampledNote);
}

// The 21 vertices are 8 for the body, 8 for the lens and 5 for the view pyramid; the 28 triangles
// are 12 quads of two and 4 pyramid sides. New geometry must raise both counts.
EngineMesh *BuildCameraMarker(float distance, float fovDegrees) {
    EngineMesh *mesh = CreateMesh(21, 28, 0x99CCE5);
    if (mesh == nullptr) return nullptr;
    static const float kBox[8][3] = {{-6.4f, -6.4f, -5}, {6.4f, -6.4f, -5}, {-6.4f, 6.4f, -5}, {6.4f, 6.4f, -5},
                                     {-6.4f, -6.4f, 5},  {6.4f, -6.4f, 5},  {-6.4f, 6.4f, 5},  {6.4f, 6.4f, 5}};
    static const float kLens[8][3] = {{-3.2f, -3.2f, -5},  {3.2f, -3.2f, -5},    {-3.2f, 3.2f, -5},
                                      {3.2f, 3.2f, -5},    {-5.12f, -5.12f, -7}, {5.12f, -5.12f, -7},
                                      {-5.12f, 5.12f, -7}, {5.12f, 5.12f, -7}};
    for (int i = 0; i < 8; ++i) SetMeshVertex(mesh, i, kBox[i][0], kBox[i][1], kBox[i][2]);
    for (int i = 0; i < 8; ++i) SetMeshVertex(mesh, 8 + i, kLens[i][0], kLens[i][1], kLens[i][2]);
    // Half the view's width at the target, from half the angle: a distance of 100 and 90 degrees
    // give w = 100 and h = 75, a 4:3 picture. With a field of view of 0 the pyramid collapses to a
    // line along -z, the viewing direction.
    const float w = distance * std::tan(fovDegrees / kDegreesPerRadian / 2.0f);
    const float h = 0.75f * w;
    SetMeshVertex(mesh, 16, 0.0f, 0.0f, 0.0f);
    SetMeshVertex(mesh, 17, -w, h, -distance);
    SetMeshVertex(mesh, 18, w, h, -distance);
    SetMeshVertex(mesh, 19, w, -h, -distance);
    SetMeshVertex(mesh, 20, -w, -h, -distance);
    // The first number is the quad's first triangle slot and the rest are its corners. A quad
    // fills two slots, hence the steps of 2, and the pyramid's triangles go on at 24.
    static const int kQuads[12][5] = {{0, 0, 2, 3, 1},     {2, 2, 0, 4, 6},     {4, 3, 2, 6, 7},
                                      {6, 1, 3, 7, 5},     {8, 0, 1, 5, 4},     {10, 4, 5, 7, 6},
                                      {12, 9, 11, 10, 8},  {14, 14, 12, 8, 10}, {16, 15, 14, 10, 11},
                                      {18, 13, 15, 11, 9}, {20, 12, 13, 9, 8},  {22, 14, 15, 13, 12}};
    for (const auto &q : kQuads) SetMeshQuadPolygon(mesh, q[0], q[1], q[2], q[3], q[4], 0xFFFFFF, 0);
    static const int kView[4][4] = {{24, 16, 17, 18}, {25, 16, 18, 19}, {26, 16, 19, 20}, {27, 16, 20, 17}};
    for (const auto &v : kView) SetMeshTriPolygon(mesh, v[0], v[1], v[2], v[3], 0x00FFFF, 0);
    return FinishMarkerMesh(mesh, 8, "CameraMeshPreview");
}
