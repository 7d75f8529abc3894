// Lights in the preview and in LGT chunks; exclusion lists differ between host builds.
#include "convert/light_convert.h"

#include <algorithm>
#include <cstring>

#include <genlight.h>
#include <maxapi.h>

#include "animation/controller_sampling.h"
#include "animation/key_emitter.h"
#include "animation/node_tracks.h"
#include "animation/parameter_sampler.h"
#include "convert/file_places_track.h"
#include "convert/marker_mesh.h"
#include "convert/object_link.h"
#include "convert/world_position.h"
#include "format/file_conventions.h"
#include "format/file_frame.h"
#include "host_variant.h"
#include "scene/names.h"
#include "scene/record_tables.h"
#include "state/exporter_utility.h"

// Converts a host light either into an engine light with key tracks and a marker mesh, or into an
// LGT chunk of the output file. Both paths evaluate the light once at the export time for its
// resting state. The preview path also samples the controllers into tracks held in the record's
// slots, and the file path only emits those tracks, so the preview has to run first on the same
// record. The parameter callbacks take no light or track argument: they work through two
// file-level pointers that must be set before sampling starts.
const char kColorSampledNote[] = "The color keys had been sampled.";

namespace {

// Header flags of an LGT chunk. The kind bit is set on all light chunks; the keys-present bit goes
// together with the own-keys bit, the target-keys bit or both.
constexpr uint32_t kLightKind = 0x1000, kLightKeysPresent = 0x100, kLightOwnKeys = 0x200, kLightTargetKeys = 0x400;
// Flags for the engine's create calls, a separate set from the chunk flags above: attenuation is
// 0x1 in both, but the other bits do not carry over.
constexpr uint32_t kLightCreateAttenuation = 0x1, kLightCreateSided = 0x10, kLightCreateOn = 0x80000000;
constexpr float kParameterSlopeScale = 2097152.0f;  // 2^21

// The light object and track the parameter callbacks work on while one light is sampled.
GenLight *g_sampledLight = nullptr;
KeyTrack *g_sampledTrack = nullptr;

// The cast yields null both when the node evaluates to nothing and when the object is not a
// GenLight, so callers need one null test for either case.
GenLight *LightObject(INode *node, TimeValue t) {
    if (node == nullptr) return nullptr;
    return dynamic_cast<GenLight *>(node->EvalWorldState(t).obj);
}

// The host call needs an interval by reference, so a throwaway one stands in when the caller
// passes null. A caller's own interval is handed on as it is, not reset to forever first.
LightState StateAt(GenLight *light, TimeValue t, Interval *valid) {
    LightState state;
    Interval ignored = FOREVER;
    light->EvalLightState(t, valid != nullptr ? *valid : ignored, &state);
    return state;
}

uint32_t PackedColor(const LightState &state) { return PackColor(state.color.r, state.color.g, state.color.b); }

// How far along its axis a directional light without a target node has the target the files and the
// engine aim it by: they take only the direction from it.
constexpr float kFreeTargetDistance = 100.0f;

// Where a directional light aims at t (engine axes): its target node, or, without one, the point down
// its own -Z axis, the way the host shines a free light. Aiming a free light at the origin would turn it
// wherever the scene's origin happens to lie.
Vector3 LightTargetAt(INode *node, TimeValue t) {
    if (INode *target = node->GetTarget()) return NodeWorldPosition(target, t);
    // Row 2 is the node's local Z axis in the world. It is normalized so that a scaled node still
    // gets its aim point at the fixed distance; a zero-length axis is left alone, and the aim
    // point then falls on the light itself. An unturned light at host (10, 20, 50) aims at host
    // (10, 20, -50), returned with Y and Z swapped as (10, -50, 20).
    const Matrix3 tm = node->GetNodeTM(t);
    Point3 axis = tm.GetRow(2);
    const float length = Length(axis);
    if (length > 0.0f) axis = axis / length;
    const Point3 p = tm.GetTrans() - axis * kFreeTargetDistance;
    return Vector3{p.x, p.z, p.y};
}

// A place compared component by component, as the change-key rule wants.
struct AimPoint {
    Vector3 at;
    // The comparison is exact, with no tolerance, so the smallest change in one component counts
    // as a change.
    bool operator==(const AimPoint &o) const { return at.x == o.at.x && at.y == o.at.y && at.z == o.at.z; }
};

// A free directional light's target track: the aim point sampled at every frame of the range, keyed
// where it differs from the one at the placement's tick (ChangeKey), in the world like the light's
// own keys of a light under no linked parent.
void SampleFreeLightTarget(NodeRecord *record, KeyTrack *track) {
    const SamplingClock clock = RunSamplingClock();
    // The count from before the loop tells whether this sampling added keys, whatever the track
    // held already.
    const uint32_t before = track->keyCount;
    track->lastSampleTime = FirstLastSampleTime(clock);
    // The reference is the aim at tick 0, while the track was created with the aim at the export
    // time; the two can differ.
    AimPoint current{LightTargetAt(record->node, 0)};
    ForEachSampleTime(clock.start, clock.end, clock.ticksPerFrame, 1, [&](TimeValue t) {
        const bool changed =
            ChangeKey(track, current, AimPoint{LightTargetAt(record->node, t)}, t, [](KeyRecord *r, const AimPoint &p) {
                r->position = p.at;
                r->flags |= light_keys::kPositionLinear;
            });
        if (changed) track->positionExtrapolation = kHoldEndsExtrapolation;
    });
    if (track->keyCount == before) return;  // without keys the track keeps the placement it was given
    // The resting position moves to the tick-0 aim that the samples were compared with, so that
    // keys and resting place share one reference.
    track->position = current.at;
    AddLogEntry(&record->log, kPositionSampledNote);
}

// The names of the nodes the light excludes, empty entries left out; none in the builds that do not
// read the list.
template <typename Visit>
void ForEachExcludedName(GenLight *light, Visit visit) {
    if constexpr (host_variant::Host5Variant) {
        (void)light;
        (void)visit;
    } else if constexpr (host_variant::Host3Variant) {
        NameTab &names = light->GetExclusionList();
        for (int i = 0; i < names.Count(); ++i) visit(names[i]);
    } else {
        ExclList &list = light->GetExclusionList();
        for (int i = 0; i < list.Count(); ++i) {
            // List entries can be null and are skipped here, so the visitor may run fewer times
            // than the list's count.
            if (list[i] != nullptr) visit(list[i]->GetName());
        }
    }
}

// Gives the raw list length, null entries included. It is an upper bound on the names that
// ForEachExcludedName visits, not their exact number.
int ExclusionEntryCount(GenLight *light) {
    if constexpr (host_variant::Host5Variant) {
        (void)light;
        return 0;
    } else {
        return light->GetExclusionList().Count();
    }
}

// Exclusions are applied by looking up meshes by name in the main scene, so only meshes already
// there when the light is converted can be taken out of its reach. Names without a match are
// passed over.
void RemoveExcludedMeshes(GenLight *light, Light *engineLight) {
    Scene *scene = theExportContext != nullptr ? theExportContext->mainScene : nullptr;
    if (scene == nullptr || engineLight == nullptr) return;
    ForEachExcludedName(light, [&](const char *hostName) {
        // Engine mesh names keep 31 characters: a longer name is matched by what the mesh kept of it.
        char name[32];
        // strncpy writes no terminator when the source fills the space, so the last byte is set by
        // hand. A 40-character name is cut to its first 31.
        std::strncpy(name, SanitizeName(hostName), sizeof name - 1);
        name[sizeof name - 1] = '\0';
        if (EngineMesh *mesh = SearchMeshByName(scene, name)) RemoveLightFromMesh(engineLight, mesh);
    });
}

// Builds the engine light first, then the tracks, then the marker. A light that could not be
// created or assigned does not stop the rest: the record still gets its placement, tracks and
// marker, with a null engine object, and the result is still 1.
int32_t ExportLightPreview(NodeRecord *record, GenLight *light) {
    const TimeValue t = theExporterUtility.GetExportTime();
    const LightState state = StateAt(light, t, nullptr);
    const bool omni = state.type == OMNI_LGT;
    const Vector3 position = NodeWorldPosition(record->node, t);
    const Vector3 target = LightTargetAt(record->node, t);
    const float color[4] = {state.color.r, state.color.g, state.color.b, 0.0f};
    // The on bit comes from the light object's own use switch, whereas the status set further down
    // uses the evaluated state.
    uint32_t flags = (state.useAtten ? kLightCreateAttenuation : 0) | (light->GetUseLight() ? kLightCreateOn : 0);

    // An omni light takes an attenuation range and no target. A directional one takes a target and
    // the sided flag, and no range, which is why the record's range is zeroed for it below.
    Light *engineLight = omni ? CreateOmniLight(&position, color, state.intens, state.attenStart, state.attenEnd, flags)
                              : CreateDirectLight(&position, &target, color, state.intens, flags | kLightCreateSided);
    // A light the scene could not take is given up: nothing else would ever free it.
    if (engineLight != nullptr && (theExportContext == nullptr || theExportContext->mainScene == nullptr ||
                                   AssignLightToScene(theExportContext->mainScene, engineLight, 1) != 1)) {
        DeleteLight(engineLight);
        engineLight = nullptr;
    }
    record->engineObject = engineLight;
    // Both slots are cleared before tracks are made, so a track that cannot be created leaves an
    // empty slot instead of an index from an earlier run.
    record->keyTrack[KEY_TRACK_NODE] = NO_KEY_TRACK;
    record->keyTrack[KEY_TRACK_TARGET] = NO_KEY_TRACK;
    record->position = position;
    record->targetPosition = omni ? Vector3{0.0f, 0.0f, 0.0f} : target;
    // The record holds colour components scaled by 255 as floats, without rounding: 0.5 becomes
    // 127.5.
    for (int i = 0; i < 3; ++i) record->lightColor[i] = color[i] * 255.0f;
    record->lightColor[3] = 0.0f;
    record->lightMultiplier = state.intens;
    record->attenuationNear = omni ? state.attenStart : 0.0f;
    record->attenuationFar = omni ? state.attenEnd : 0.0f;
    if (engineLight != nullptr) {
        SetLightStatus(engineLight, state.on, state.useAtten, state.affectDiffuse, state.affectSpecular);
        RemoveExcludedMeshes(light, engineLight);
        SetLightName(engineLight, record->name);
        // From here the record takes the values the engine light really holds, replacing those
        // computed above. For an omni light this also replaces the zero target.
        record->position = engineLight->position;
        record->targetPosition = engineLight->target;
        record->lightMultiplier = engineLight->intensity;
        record->attenuationNear = engineLight->nearAttenuation;
        record->attenuationFar = engineLight->farAttenuation;
    }

    // The track starts with the resting position and colour. The colour matters for sampling too,
    // since SampleLightColor compares its samples with it.
    if (KeyTrack *track = CreateKeyTrack(record)) {
        track->position = position;
        track->color = PackedColor(state);
        record->keyTrack[KEY_TRACK_NODE] = AppendNodeTrack(track);
    }
    // This finds the track through the record's slot, so it has to come after the append above;
    // with an empty slot it returns without sampling.
    SampleLightControllers(record);
    ExportLightKeys(NodeTrackAt(record->keyTrack[KEY_TRACK_NODE]), 1, 0);

    // Only directional lights get a target track, so an omni light's target slot stays empty.
    if (!omni) {
        if (KeyTrack *track = CreateKeyTrack(record)) {
            track->position = target;
            record->keyTrack[KEY_TRACK_TARGET] = AppendNodeTrack(track);
        }
        KeyTrack *targetTrack = NodeTrackAt(record->keyTrack[KEY_TRACK_TARGET]);
        INode *targetNode = record->node->GetTarget();
        Control *tm = targetNode != nullptr ? targetNode->GetTMController() : nullptr;
        // There are three cases: a target node with a position controller has that controller
        // sampled, a light without a target node has its aim point sampled, and a target node
        // without such a controller keeps just the resting place.
        if (targetTrack != nullptr && tm != nullptr && tm->GetPositionController() != nullptr) {
            SamplePositionKeys(record, tm->GetPositionController(), 1, targetTrack, RunSamplingClock());
        } else if (targetTrack != nullptr && targetNode == nullptr) {
            SampleFreeLightTarget(record, targetTrack);
        }
        ExportLightKeys(targetTrack, 1, 1);
    }
    record->previewMesh = BuildLightMarker(omni);
    return 1;
}

// Writes a count followed by node indices. How many names resolve is known only after the walk, so
// a provisional count goes first and is corrected at the end if it was too high.
void WriteExclusions(OutputFile &file, GenLight *light) {
    const uint32_t countAt = TellOutput(file);
    // The count is a uint16: a longer list is cut to the indices the count can announce.
    const int count = std::min(ExclusionEntryCount(light), 0xFFFF);
    WriteU16(file, static_cast<uint16_t>(count));
    int written = 0;
    ForEachExcludedName(light, [&](const char *hostName) {
        // The visitor cannot stop the walk, so names past the limit are ignored one by one. Of a
        // list of 70000 entries, at most 65535 indices are written.
        if (written >= count) return;
        const int index = FindNodeIndexByName(theExporterUtility.nodes, SanitizeName(hostName));
        // A name that matches no recorded node is dropped; writing the negative result would store
        // a huge unsigned index.
        if (index < 0) return;
        WriteU32(file, static_cast<uint32_t>(index));
        ++written;
    });
    // With five entries, one of them null and one unknown, three indices are written and the count
    // goes from 5 to 3. The second seek returns to the end, as the next write would otherwise land
    // on the indices.
    if (written < count) {
        const uint32_t end = TellOutput(file);
        SeekOutput(file, countAt);
        WriteU16(file, static_cast<uint16_t>(written));
        SeekOutput(file, end);
    }
}

// Writes the chunk in a fixed field order and emits the preview's tracks after the exclusions. It
// uses theExportContext without a test, so the context must exist before a file-mode call.
int32_t ExportLightFile(NodeRecord *record, GenLight *light) {
    OutputFile &file = theExportContext->outputFile;
    const TimeValue t = theExporterUtility.GetExportTime();
    const LightState state = StateAt(light, t, nullptr);
    const bool omni = state.type == OMNI_LGT;
    ObjectHeader header;
    // An omni light with attenuation that is switched on, with neither diffuse nor specular set,
    // gives 0x2 | 0x1 | 0x1000 | 0x80000000 = 0x80001003.
    header.flags = (omni ? 2u : 4u) | (state.useAtten ? 1u : 0u) | kLightKind;
    if (state.affectDiffuse) header.flags |= 0x20000000;
    if (state.affectSpecular) header.flags |= 0x40000000;
    if (light->GetUseLight()) header.flags |= 0x80000000;
    header.nodeIndex = static_cast<uint16_t>(record->nodeIndex);
    // The low 16 bits hold the parent link and the high 16 bits the target link.
    header.link = LinkHalf(record->parent) | (LinkHalf(record->targetLink) << 16);
    const ChunkStart chunk = BeginChunk(file, Tag::LGT, &header);

    const Vector3 position = NodeWorldPosition(record->node, t);
    WriteF32(file, position.x);
    WriteF32(file, position.y);
    WriteF32(file, position.z);
    WriteU32(file, PackedColor(state));
    WriteF32(file, state.intens);
    // The chunk's length depends on the kind: a directional light adds three target floats, an
    // omni light two range floats if attenuation is on and nothing otherwise. The attenuation bit
    // can be set on a directional light as well, but no range follows there, so a reader must test
    // the kind first.
    if (!omni) {
        const Vector3 target = LightTargetAt(record->node, t);
        WriteF32(file, target.x);
        WriteF32(file, target.y);
        WriteF32(file, target.z);
    } else if (state.useAtten) {
        WriteF32(file, state.attenStart);
        WriteF32(file, state.attenEnd);
    }
    WriteName(file, record->name);
    WriteExclusions(file, light);

    // The temporary FilePlacesTrack lives until the whole condition has been evaluated, so a
    // resampled copy it owns is still valid while the keys are emitted. Keeping the pointer from
    // Get() beyond this expression would leave it dangling.
    if (ExportLightKeys(FilePlacesTrack(record, NodeTrackAt(record->keyTrack[KEY_TRACK_NODE]), 0).Get(), 0, 0) == 1) {
        header.flags |= kLightKeysPresent | kLightOwnKeys;
        theExporterUtility.fileHeader.flags |= HDR_SAMPLED_KEYS;
    }
    if (!omni &&
        ExportLightKeys(FilePlacesTrack(record, NodeTrackAt(record->keyTrack[KEY_TRACK_TARGET]), 1).Get(), 0, 1) == 1) {
        header.flags |= kLightKeysPresent | kLightTargetKeys;
        theExporterUtility.fileHeader.flags |= HDR_SAMPLED_KEYS;
    }
    // The header is passed again because its key flags were settled only after BeginChunk had
    // received it.
    EndChunk(file, chunk, &header);
    return 1;
}

// A parameter callback's value at t, the host narrowing valid from forever to the ticks over which that
// one parameter holds. The light's whole state would hold only as long as every parameter holds: a colour
// that changes would cut a constant multiplier's stretch into runs and key it where it never changes.
template <typename Read>
float ReadParameter(TimeValue t, Interval *valid, Read read) {
    // Without a current light the value is 0 and the caller's interval is left untouched.
    // Otherwise the interval is reset to forever, so whatever the caller had in it does not count.
    if (g_sampledLight == nullptr) return 0.0f;
    Interval ignored = FOREVER;
    Interval &holds = valid != nullptr ? *valid : ignored;
    holds = FOREVER;
    return read(*g_sampledLight, t, holds);
}

// Field returns a reference to one float of the record, which lets a single function store all
// three parameters. The bit is or-ed in, so other channels already flagged on that record stay.
template <typename Field>
void StoreParameter(TimeValue t, float value, uint32_t bit, Field field) {
    if (g_sampledTrack == nullptr) return;
    if (KeyRecord *record = InsertKeyRecord(t, g_sampledTrack)) {
        field(record) = value;
        record->flags |= bit;
    }
}

// Only the flag is taken away: the record stays in the track with its stored value and its other
// channels. A tick without a record is left without one.
void ClearParameter(TimeValue t, uint32_t bit) {
    if (g_sampledTrack == nullptr) return;
    if (KeyRecord *record = FindKeyRecord(t, g_sampledTrack)) record->flags &= ~bit;
}

}  // namespace

// Returns 0 for a missing record or node, or when the node does not evaluate to a GenLight at the
// export time. Mode 1 is the preview; any other value takes the file path.
int32_t ExportLight(NodeRecord *record, int32_t mode) {
    if (record == nullptr || record->node == nullptr) return 0;
    GenLight *light = LightObject(record->node, theExporterUtility.GetExportTime());
    if (light == nullptr) return 0;
    return mode == 1 ? ExportLightPreview(record, light) : ExportLightFile(record, light);
}

// A which of 0 emits the light's own track, any other value the target's. The callers here take a
// result of 1 as the sign that keys were written and set the header flags by it.
int32_t ExportLightKeys(KeyTrack *track, int32_t mode, int32_t which) {
    return EmitKeyTrack(track, which == 0 ? KeyTrackKind::Light : KeyTrackKind::LightTarget, mode,
                        CurrentKeyEmitTarget());
}

// Samples position, then colour, then the float parameters into the one track in the record's node
// slot. The channels share that track, which is why the later steps compare key counts instead of
// testing for an empty track.
void SampleLightControllers(NodeRecord *record) {
    KeyTrack *track = NodeTrackAt(record->keyTrack[KEY_TRACK_NODE]);
    if (track == nullptr) return;
    const SamplingClock clock = RunSamplingClock();
    g_sampledLight = LightObject(record->node, theExporterUtility.GetExportTime());
    Control *tm = record->node->GetTMController();
    if (tm != nullptr && tm->GetPositionController() != nullptr) {
        SamplePositionKeys(record, tm->GetPositionController(), 0, track, clock);
    }
    // A null controller is allowed: the colour is then sampled from the evaluated light state
    // frame by frame.
    SampleLightColor(record, g_sampledLight != nullptr ? g_sampledLight->GetColorControl() : nullptr);
    SampleLightParameters(record, track, clock.start, clock.end);
}

// Colour keys arrive in one of two ways: copied from a key controller with their TCB values, or
// sampled at each frame of the range and kept where the packed colour changes.
void SampleLightColor(NodeRecord *record, Control *controller) {
    KeyTrack *track = NodeTrackAt(record->keyTrack[KEY_TRACK_NODE]);
    GenLight *light = LightObject(record->node, theExporterUtility.GetExportTime());
    if (track == nullptr || light == nullptr) return;
    if (controller != nullptr && IsKeyCopyController(controller)) {
        auto *keys = static_cast<IKeyControl *>(controller->GetInterface(I_KEYCONTROL));
        // Only TCB colour keys are copied. Another controller that counts as key-copying ends here
        // without colour keys and does not fall through to sampling.
        if (keys == nullptr || controller->ClassID() != Class_ID(TCBINTERP_POINT3_CLASS_ID, 0)) return;
        for (int i = 0; i < keys->GetNumKeys(); ++i) {
            ITCBPoint3Key key;
            keys->GetKey(i, &key);
            KeyRecord *r = InsertKeyRecord(key.time, track);
            // A key that cannot be inserted is skipped alone; the remaining ones are still copied.
            if (r == nullptr) continue;
            r->color = PackColor(key.val.x, key.val.y, key.val.z);
            SetKeyRecordTCB(&r->colorTcb, key.tens, key.cont, key.bias, key.easeIn, key.easeOut);
            r->flags |= light_keys::kColorTcb;
        }
        track->colorExtrapolation = GetControllerExtrapolation(controller);
        return;
    }
    const SamplingClock clock = RunSamplingClock();
    // The track's colour is the one at tick 0; keys never lie outside the range.
    track->lastSampleTime = FirstLastSampleTime(clock);
    // Position keys may already be in the track, so the note below depends on growth from this
    // count, not on the count being above zero.
    const uint32_t before = track->keyCount;
    ForEachSampleTime(clock.start, clock.end, clock.ticksPerFrame, 1, [&](TimeValue t) {
        // Samples are compared as packed integers, so a drift too small to alter the packed value
        // makes no key.
        const uint32_t sample = PackedColor(StateAt(light, t, nullptr));
        const bool changed = ChangeKey(track, track->color, sample, t, [](KeyRecord *r, uint32_t v) {
            r->color = v;
            r->flags |= light_keys::kColorLinear;
        });
        if (changed) track->colorExtrapolation = kHoldEndsExtrapolation;
    });
    if (track->keyCount != before) AddLogEntry(&record->log, kColorSampledNote);
}

// Passes a clear, store and read callback per parameter to the shared float sampler. It sets both
// file-level pointers itself, so it can be called without SampleLightControllers.
void SampleLightParameters(NodeRecord *record, KeyTrack *track, TimeValue start, TimeValue end) {
    // Set ahead of the null tests, so a null track also turns the store and clear callbacks into
    // no-ops instead of leaving them on the previous light's track.
    g_sampledTrack = track;
    GenLight *light = LightObject(record->node, theExporterUtility.GetExportTime());
    if (light == nullptr || track == nullptr) return;
    g_sampledLight = light;
    SampleFloatParameter(start, end, kParameterSlopeScale, ClearLightMultiplierKey, StoreLightMultiplierKey,
                         ReadLightMultiplier);
    // The attenuation switch is read once, not per frame: a light with it off gets no range keys,
    // even if its range is animated.
    if (light->GetUseAtten()) {
        SampleFloatParameter(start, end, kParameterSlopeScale, ClearLightNearAttenuationKey,
                             StoreLightNearAttenuationKey, ReadLightNearAttenuation);
        SampleFloatParameter(start, end, kParameterSlopeScale, ClearLightFarAttenuationKey, StoreLightFarAttenuationKey,
                             ReadLightFarAttenuation);
    }
}

float ReadLightMultiplier(TimeValue t, Interval *valid) {
    return ReadParameter(t, valid,
                         [](GenLight &light, TimeValue at, Interval &holds) { return light.GetIntensity(at, holds); });
}
void StoreLightMultiplierKey(TimeValue t, float value) {
    StoreParameter(t, value, light_keys::kMultiplier, [](KeyRecord *r) -> float & { return r->multiplier; });
}
void ClearLightMultiplierKey(TimeValue t) { ClearParameter(t, light_keys::kMultiplier); }

// GetAtten takes 0 for the near end of the range and 1 for the far end; the far reader below
// differs only in that index.
float ReadLightNearAttenuation(TimeValue t, Interval *valid) {
    return ReadParameter(t, valid,
                         [](GenLight &light, TimeValue at, Interval &holds) { return light.GetAtten(at, 0, holds); });
}
void StoreLightNearAttenuationKey(TimeValue t, float value) {
    StoreParameter(t, value, light_keys::kNearAttenuation, [](KeyRecord *r) -> float & { return r->attenuationNear; });
}
void ClearLightNearAttenuationKey(TimeValue t) { ClearParameter(t, light_keys::kNearAttenuation); }

float ReadLightFarAttenuation(TimeValue t, Interval *valid) {
    return ReadParameter(t, valid,
                         [](GenLight &light, TimeValue at, Interval &holds) { return light.GetAtten(at, 1, holds); });
}
void StoreLightFarAttenuationKey(TimeValue t, float value) {
    StoreParameter(t, value, light_keys::kFarAttenuation, [](KeyRecord *r) -> float & { return r->attenuationFar; });
}
void ClearLightFarAttenuationKey(TimeValue t) { ClearParameter(t, light_keys::kFarAttenuation); }

// Builds an octahedron reaching 8 units from its centre for an omni light, or an arrow along -Z
// for a directional one, the axis a free light shines along. Null when the mesh cannot be created.
EngineMesh *BuildLightMarker(bool omni) {
    EngineMesh *mesh = nullptr;
    if (omni) {
        mesh = CreateMesh(6, 8, 0xFFE500);
        if (mesh == nullptr) return nullptr;
        static const float kVertices[6][3] = {{0, 0, -8}, {8, 0, 0}, {0, 8, 0}, {-8, 0, 0}, {0, -8, 0}, {0, 0, 8}};
        for (int i = 0; i < 6; ++i) SetMeshVertex(mesh, i, kVertices[i][0], kVertices[i][1], kVertices[i][2]);
        // Four faces meet at the bottom vertex 0 and four at the top vertex 5, around the ring of
        // vertices 1 to 4.
        static const int kFaces[8][3] = {{0, 1, 4}, {0, 4, 3}, {0, 3, 2}, {0, 2, 1},
                                         {5, 1, 2}, {5, 2, 3}, {5, 3, 4}, {5, 4, 1}};
        for (int f = 0; f < 8; ++f) SetMeshTriPolygon(mesh, f, kFaces[f][0], kFaces[f][1], kFaces[f][2], 0xFFFFFF, 0);
    } else {
        mesh = CreateMesh(13, 16, 0xFFE500);
        if (mesh == nullptr) return nullptr;
        // Vertices 0 to 7 form the shaft from z 0 to -16, 8 to 11 the wider base of the head, and
        // 12 the tip at z -24.
        static const float kVertices[13][3] = {{-4, -4, 0},  {4, -4, 0},   {4, 4, 0},    {-4, 4, 0},    {-4, -4, -16},
                                               {4, -4, -16}, {4, 4, -16},  {-4, 4, -16}, {-8, -8, -16}, {8, -8, -16},
                                               {8, 8, -16},  {-8, 8, -16}, {0, 0, -24}};
        for (int i = 0; i < 13; ++i) SetMeshVertex(mesh, i, kVertices[i][0], kVertices[i][1], kVertices[i][2]);
        // The first number is the polygon index. It rises by two because a quad takes up two
        // triangle slots: six quads fill 0 to 11 and the four tip triangles 12 to 15, which makes
        // the 16 polygons requested above.
        static const int kQuads[6][5] = {{0, 1, 0, 4, 5}, {2, 0, 3, 7, 4}, {4, 3, 2, 6, 7},
                                         {6, 2, 1, 5, 6}, {8, 0, 1, 2, 3}, {10, 8, 9, 10, 11}};
        for (const auto &q : kQuads) SetMeshQuadPolygon(mesh, q[0], q[1], q[2], q[3], q[4], 0xFFFFFF, 0);
        static const int kTips[4][4] = {{12, 8, 12, 9}, {13, 9, 12, 10}, {14, 10, 12, 11}, {15, 11, 12, 8}};
        for (const auto &t : kTips) SetMeshTriPolygon(mesh, t[0], t[1], t[2], t[3], 0xFFFFFF, 0);
    }
    return FinishMarkerMesh(mesh, 0, "LightMeshPreview");
}
