// The key emitter: one walk over a track's records, driven by the kind's channel table.
#include "animation/key_emitter.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "animation/target_resolvers.h"
#include "scene/records.h"
#include "state/export_context.h"

namespace {

// Which value of a record a channel carries.
enum class KeyValue { Position, Rotation, Hidden, Roll, Fov, Color, Multiplier, Near, Far };

// Where a channel's word before its first value comes from.
enum class WordSource { None, Position, Rotation, Roll, Fov, Color, AllOnes };

// One row per channel, read by both EmitPreview and EmitFile, so the two outputs stay in step.
// ChannelForm tests pairMask, linearBit and tcbBit against the record's flags; the other fields
// say how the value is bound, written and extrapolated.
struct ChannelSpec {
    const char *debugName;
    uint32_t pairMask;   // the channel's bits in the flag byte
    uint32_t linearBit;  // bits equal to this: the plain value
    uint32_t tcbBit;     // bits equal to this: the value and its TCB block (0: no TCB form)
    KeyValue value;
    WordSource word;
    // Passed to KfCreateKey and tied to what PreviewValues fills in: in the tables 5 goes with the
    // three floats of a position, 8 with the four of a rotation, 7 with a colour, 3 with a single
    // float and 2 with the hidden integer. Change one and the other must follow.
    int32_t keyFormat;
    KfBindFunc resolver;
    uint32_t interpolation;  // for a channel without TCB form; 0 keeps the keyframer's default
    uint32_t extrapolation;  // for a channel whose word is not a track word; 0 keeps the default
};

// Kinds may share a channel table and differ only in mask: mesh node and dummy both use
// kMeshChannels, the two bone kinds both use kBoneChannels. A channel table may hold at most 8
// rows, the size of the per-channel arrays in EmitPreview and EmitFile.
struct KindSpec {
    const char *debugName;
    // Applied to a record's flags before a channel's form is chosen and before the flag byte is
    // written, so a bit outside it yields neither a value nor a flag in the file.
    uint32_t mask;
    bool target;  // bound to the target sequence
    uint32_t contextFlags;
    const ChannelSpec *channels;
    size_t channelCount;
};

// Row order is the order of the values within a key in the file, so moving a row changes the
// format. Visibility has no TCB form, and its word differs by output: the file gets all ones, the
// preview gets kHoldEndsExtrapolation.
constexpr ChannelSpec kMeshChannels[] = {
    {"position", node_keys::kPosition, node_keys::kPositionLinear, node_keys::kPositionTcb, KeyValue::Position,
     WordSource::Position, 5, ResolveNodePosition, 0, 0},
    {"rotation", node_keys::kRotation, node_keys::kRotationLinear, node_keys::kRotationTcb, KeyValue::Rotation,
     WordSource::Rotation, 8, ResolveNodeRotation, 0, 0},
    {"visibility", node_keys::kVisibility, node_keys::kVisibility, 0, KeyValue::Hidden, WordSource::AllOnes, 2,
     ResolveNodeHidden, 1, kHoldEndsExtrapolation},
};
constexpr ChannelSpec kCameraChannels[] = {
    {"position", camera_keys::kPosition, camera_keys::kPositionLinear, camera_keys::kPositionTcb, KeyValue::Position,
     WordSource::Position, 5, ResolveNodePosition, 0, 0},
    {"roll", camera_keys::kRoll, camera_keys::kRollLinear, camera_keys::kRollTcb, KeyValue::Roll, WordSource::Roll, 3,
     ResolveCameraRoll, 0, 0},
    {"field of view", camera_keys::kFov, camera_keys::kFovLinear, camera_keys::kFovTcb, KeyValue::Fov, WordSource::Fov,
     3, ResolveCameraFov, 0, 0},
};
// Shared by camera and light targets. The row has the bits and the track word of the camera's
// position row; only the resolver differs, binding the keys to the target's position.
constexpr ChannelSpec kTargetChannels[] = {
    {"target position", camera_keys::kPosition, camera_keys::kPositionLinear, camera_keys::kPositionTcb,
     KeyValue::Position, WordSource::Position, 5, ResolveNodeTargetPosition, 0, 0},
};
// Multiplier and the two attenuations have no word: in the file their first value follows
// directly, and in the preview both interpolation and extrapolation keep the keyframer's defaults.
constexpr ChannelSpec kLightChannels[] = {
    {"position", light_keys::kPosition, light_keys::kPositionLinear, light_keys::kPositionTcb, KeyValue::Position,
     WordSource::Position, 5, ResolveNodePosition, 0, 0},
    {"colour", light_keys::kColor, light_keys::kColorLinear, light_keys::kColorTcb, KeyValue::Color, WordSource::Color,
     7, ResolveLightColor, 0, 0},
    {"multiplier", light_keys::kMultiplier, light_keys::kMultiplier, 0, KeyValue::Multiplier, WordSource::None, 3,
     ResolveLightMultiplier, 0, 0},
    {"near attenuation", light_keys::kNearAttenuation, light_keys::kNearAttenuation, 0, KeyValue::Near,
     WordSource::None, 3, ResolveLightAttenuationNear, 0, 0},
    {"far attenuation", light_keys::kFarAttenuation, light_keys::kFarAttenuation, 0, KeyValue::Far, WordSource::None, 3,
     ResolveLightAttenuationFar, 0, 0},
};
// Bone keys are linear only: bits that are not exactly the linear bit carry nothing.
constexpr ChannelSpec kBoneChannels[] = {
    {"position", bone_keys::kPosition, bone_keys::kPositionLinear, 0, KeyValue::Position, WordSource::None, 5,
     ResolveNodePosition, 2, kHoldEndsExtrapolation},
    {"rotation", bone_keys::kRotation, bone_keys::kRotationLinear, 0, KeyValue::Rotation, WordSource::None, 8,
     ResolveNodeRotation, 2, kHoldEndsExtrapolation},
};

// N is deduced from the array, so channelCount cannot drift from the table when a row is added or
// removed.
template <size_t N>
constexpr KindSpec Kind(const char *name, uint32_t mask, bool target, uint32_t flags, const ChannelSpec (&c)[N]) {
    return KindSpec{name, mask, target, flags, c, N};
}

// By KeyTrackKind.
const KindSpec kKinds[] = {
    Kind("mesh node", node_keys::kMeshMask, false, 2, kMeshChannels),
    Kind("dummy", node_keys::kDummyMask, false, 2, kMeshChannels),
    Kind("camera eye", camera_keys::kEyeMask, false, 0x82, kCameraChannels),
    Kind("camera target", camera_keys::kTargetMask, true, 0x82, kTargetChannels),
    Kind("light", light_keys::kMask, false, 0x82, kLightChannels),
    Kind("light target", camera_keys::kTargetMask, true, 0x82, kTargetChannels),
    Kind("root bone", bone_keys::kRootMask, false, 2, kBoneChannels),
    Kind("bone", bone_keys::kChildMask, false, 2, kBoneChannels),
};

// Both callers test for None first, and EmitPreview also skips AllOnes, so the all-ones word only
// reaches the file.
uint32_t TrackWord(const KeyTrack &track, WordSource source) {
    switch (source) {
    case WordSource::Position: return track.positionExtrapolation;
    case WordSource::Rotation: return track.rotationExtrapolation;
    case WordSource::Roll: return track.rollExtrapolation;
    case WordSource::Fov: return track.fovExtrapolation;
    case WordSource::Color: return track.colorExtrapolation;
    case WordSource::AllOnes: return 0xFFFFFFFFu;
    case WordSource::None: break;
    }
    return 0;
}

// 0 none, 1 the plain value, 2 the value and its TCB block.
int ChannelForm(const ChannelSpec &channel, uint32_t flags) {
    // Masking first makes the test independent of other channels: a record with a linear position
    // and a TCB rotation gives 1 for the position row and 2 for the rotation row.
    const uint32_t bits = flags & channel.pairMask;
    if (bits == 0) return 0;
    if (bits == channel.linearBit) return 1;
    if (channel.tcbBit != 0 && bits == channel.tcbBit) return 2;
    return 0;  // both bits: no sampler makes it, and it carries nothing
}

// Returns a pointer into the record, not a copy, because EmitPreview lets the keyframer change the
// block in place. Null is returned only for values whose rows have no tcbBit; EmitFile
// dereferences the result unchecked, so a new channel with a TCB form needs a case here.
TcbBlock *ChannelTcb(const ChannelSpec &channel, KeyRecord &record) {
    switch (channel.value) {
    case KeyValue::Position: return &record.positionTcb;
    case KeyValue::Rotation: return &record.rotationTcb;
    case KeyValue::Roll: return &record.rollTcb;
    case KeyValue::Fov: return &record.fovTcb;
    case KeyValue::Color: return &record.colorTcb;
    default: return nullptr;
    }
}

// A key block's bytes gathered before they go to the file, so that a block of many keys costs a few
// writes instead of several per key. The bytes and their order are those of writing field by field,
// and so is what a full disk leaves of them (each write puts down as much as fits).
class BlockBytes {
public:
    explicit BlockBytes(OutputFile &file) : file(file) {}
    ~BlockBytes() { Flush(); }
    // A copy would hold the same pending bytes and its destructor would write them to the file a
    // second time.
    BlockBytes(const BlockBytes &) = delete;
    BlockBytes &operator=(const BlockBytes &) = delete;

    void U8(uint8_t value) { Put(&value, 1); }
    void U32(uint32_t value) {
        // Lowest byte first whatever the machine's own byte order: 0x00000102 goes out as 02 01 00
        // 00.
        const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
        Put(bytes, 4);
    }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    // The bit pattern is kept exactly, with no numeric conversion: 1.0f is 0x3F800000 and goes out
    // as 00 00 80 3F.
    void F32(float value) { U32(std::bit_cast<uint32_t>(value)); }
    void Flush() {
        if (used > 0) WriteBytes(file, gathered, used);
        used = 0;
    }

private:
    void Put(const uint8_t *bytes, size_t count) {
        // Flushing before the copy keeps the bytes in order and within the buffer. This relies on
        // count never exceeding the buffer's size; the callers pass 1 or 4.
        if (used + count > sizeof gathered) Flush();
        std::memcpy(gathered + used, bytes, count);
        used += count;
    }

    OutputFile &file;
    uint8_t gathered[16 * 1024];
    size_t used = 0;
};

// Five floats, 20 bytes, in this fixed order right after the channel's value.
void WriteTcb(BlockBytes &out, const TcbBlock &tcb) {
    out.F32(tcb.tension);
    out.F32(tcb.continuity);
    out.F32(tcb.bias);
    out.F32(tcb.easeIn);
    out.F32(tcb.easeOut);
}

// The size depends on the channel: 12 bytes for a position, 16 for a rotation, 1 for hidden, 4 for
// the rest. Nothing in the file marks the length, so a reader must derive it from the flag byte.
void WriteValue(BlockBytes &out, const ChannelSpec &channel, const KeyRecord &record) {
    switch (channel.value) {
    case KeyValue::Position:
        out.F32(record.position.x);
        out.F32(record.position.y);
        out.F32(record.position.z);
        break;
    case KeyValue::Rotation:
        out.F32(record.rotation.x);
        out.F32(record.rotation.y);
        out.F32(record.rotation.z);
        out.F32(record.rotation.w);
        break;
    case KeyValue::Hidden: out.U8(record.hidden); break;
    case KeyValue::Roll: out.F32(record.roll); break;
    case KeyValue::Fov: out.F32(record.fov); break;
    case KeyValue::Color: out.U32(record.color); break;
    case KeyValue::Multiplier: out.F32(record.multiplier); break;
    case KeyValue::Near: out.F32(record.attenuationNear); break;
    case KeyValue::Far: out.F32(record.attenuationFar); break;
    }
}

// The values KfAddKey reads for the channel's format, built from the record's field.
void PreviewValues(const ChannelSpec &channel, const KeyRecord &record, float values[4], int32_t &integer) {
    switch (channel.value) {
    case KeyValue::Position:
        values[0] = record.position.x;
        values[1] = record.position.y;
        values[2] = record.position.z;
        break;
    case KeyValue::Rotation:
        values[0] = record.rotation.x;
        values[1] = record.rotation.y;
        values[2] = record.rotation.z;
        values[3] = record.rotation.w;
        break;
    case KeyValue::Hidden: integer = record.hidden; break;  // the byte widened, not read past
    case KeyValue::Roll: values[0] = record.roll; break;
    case KeyValue::Fov: values[0] = record.fov; break;
    case KeyValue::Color:
        // The packed colour is split from the high byte down and left in the range 0 to 255:
        // 0x00FF8000 gives 255, 128, 0. The top byte is dropped here, while the file gets the
        // whole word.
        values[0] = static_cast<float>((record.color >> 16) & 0xFF);
        values[1] = static_cast<float>((record.color >> 8) & 0xFF);
        values[2] = static_cast<float>(record.color & 0xFF);
        values[3] = 0.0f;
        break;
    case KeyValue::Multiplier: values[0] = record.multiplier; break;
    case KeyValue::Near: values[0] = record.attenuationNear; break;
    case KeyValue::Far: values[0] = record.attenuationFar; break;
    }
}

// Builds a new sequence, hangs it on the track's owner and makes it the last sequence before
// anything else, because the later calls fetch it through KfGetLastSequence. The owner must not be
// null.
void EmitPreview(KeyTrack &track, const KindSpec &kind, KfGroup *group) {
    KfSequence *sequence = KfSequenceCreate();
    if (kind.target) {
        track.owner->targetSequence = sequence;
    } else {
        track.owner->nodeSequence = sequence;
    }
    KfSetLastSequence(sequence);
    KfGroupAssignSequence(group, KfGetLastSequence(), 1);
    KfSequenceSetContext(KfGetLastSequence(), track.owner, kind.contextFlags);

    // The keyframer's channel per table row, 0 until a record first carries it. A channel that no
    // record carries is therefore never created.
    int32_t channels[8] = {};
    for (KeyRecord *record = track.first; record != nullptr; record = record->next) {
        const float seconds = TicksToSeconds(record->time);
        for (size_t c = 0; c < kind.channelCount; ++c) {
            const ChannelSpec &channel = kind.channels[c];
            const int form = ChannelForm(channel, record->flags & kind.mask);
            if (form == 0) continue;
            KfSequence *current = KfGetLastSequence();
            if (channels[c] == 0) {
                channels[c] = KfCreateKey(current, channel.keyFormat, channel.resolver);
                if (channel.tcbBit != 0) {
                    // Set once, at creation, so the first record carrying the channel settles the
                    // type for all its keys: 3 when that record has a TCB block, 2 when it is
                    // linear.
                    KfSetInterpolationType(current, channels[c], form == 2 ? 3 : 2);
                } else if (channel.interpolation != 0) {
                    KfSetInterpolationType(current, channels[c], channel.interpolation);
                }
                // AllOnes is passed over so that visibility falls through to its own extrapolation
                // constant.
                if (channel.word != WordSource::None && channel.word != WordSource::AllOnes) {
                    KfSetKeyExtrapolator(current, channels[c], TrackWord(track, channel.word));
                } else if (channel.extrapolation != 0) {
                    KfSetKeyExtrapolator(current, channels[c], channel.extrapolation);
                }
            }
            float values[4] = {};
            int32_t integer = 0;
            PreviewValues(channel, *record, values, integer);
            const void *keyValues = channel.value == KeyValue::Hidden ? static_cast<const void *>(&integer)
                                                                      : static_cast<const void *>(values);
            // The key is added before its TCB block is set, since KfSetKeyInfo is given the same
            // channel and time to refer to it.
            KfAddKey(current, channels[c], keyValues, seconds, 0);
            if (form == 2) {
                // The TCB interpolator clamps the block in place, so a later file carries the clamped values.
                KfSetKeyInfo(current, channels[c], reinterpret_cast<KfKeyInfo *>(ChannelTcb(channel, *record)),
                             seconds);
            }
        }
    }
}

// Writes the key count, then per record the time, the flag byte and the values of its channels.
// Two keys with only a linear position take 42 bytes: 4 for the count, 21 for the first key (4 + 1
// + a 4-byte word + 12) and 17 for the second, which has no word.
void EmitFile(const KeyTrack &track, const KindSpec &kind, OutputFile &file) {
    BlockBytes out(file);
    // Taken from the track, not counted in the walk, so keyCount must equal the length of the
    // record list. No record is skipped below for the same reason: one whose masked flags are 0
    // still writes its time and a zero byte.
    out.U32(track.keyCount);
    bool wordWritten[8] = {};
    for (KeyRecord *record = track.first; record != nullptr; record = record->next) {
        const uint32_t flags = record->flags & kind.mask;
        out.I32(record->time);
        out.U8(static_cast<uint8_t>(flags));
        for (size_t c = 0; c < kind.channelCount; ++c) {
            const ChannelSpec &channel = kind.channels[c];
            const int form = ChannelForm(channel, flags);
            if (form == 0) continue;
            // The word precedes the channel's first value, wherever that falls: if only the third
            // key carries a rotation, the rotation word stands in the third key.
            if (channel.word != WordSource::None && !wordWritten[c]) {
                out.U32(TrackWord(track, channel.word));
                wordWritten[c] = true;
            }
            WriteValue(out, channel, *record);
            if (form == 2) WriteTcb(out, *ChannelTcb(channel, *record));
        }
    }
    out.Flush();
}

}  // namespace

// Mode 1 builds the preview, any other mode writes the file. Returns 0 when there is nothing to
// emit or no file to write to, and then nothing is written, not even a zero count; 1 means the
// emitter ran, not that every byte reached the disk.
int32_t EmitKeyTrack(KeyTrack *track, KeyTrackKind kind, int32_t mode, const KeyEmitTarget &target) {
    if (track == nullptr || track->keyCount == 0) return 0;
    if (mode != 1 && target.file == nullptr) return 0;
    // The kind's numeric value is the index, so the order of kKinds must match the enum.
    const KindSpec &spec = kKinds[static_cast<int>(kind)];
    if (mode == 1) {
        EmitPreview(*track, spec, target.group);
    } else if (target.file != nullptr) {
        EmitFile(*track, spec, *target.file);
    }
    return 1;
}

// Looked up afresh on each call. The file pointer refers to a member of the export context and is
// valid only as long as the context is; without a context both pointers are null, and file mode
// then returns 0.
KeyEmitTarget CurrentKeyEmitTarget() {
    if (theExportContext == nullptr) return KeyEmitTarget{nullptr, nullptr};
    Scene *scene = theExportContext->mainScene;
    // The preview keeps its key group in the main scene's client word.
    KfGroup *group = scene != nullptr ? static_cast<KfGroup *>(scene->clientData) : nullptr;
    return KeyEmitTarget{group, &theExportContext->outputFile};
}

int32_t ExportKeyTrack(KeyTrack *track, int32_t mode) {
    return EmitKeyTrack(track, KeyTrackKind::MeshNode, mode, CurrentKeyEmitTarget());
}

// Uses the mesh channel table under the dummy mask, so a flag outside that mask is dropped here
// even if ExportKeyTrack would emit it.
int32_t ExportDummyKeys(KeyTrack *track, int32_t mode) {
    return EmitKeyTrack(track, KeyTrackKind::Dummy, mode, CurrentKeyEmitTarget());
}
