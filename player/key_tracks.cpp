// Key blocks as keyframer sequences, channel by channel in the order of each kind's table.
#include "player/key_tracks.h"

#include <cstring>
#include <iterator>
#include <string_view>

namespace kiro::player {

namespace {

// The seconds of a tick, 1/4800 in single precision.
constexpr float kSecondsPerTick = 0.00020833334f;

// The extrapolation of the channels that carry no word of their own in the file: both ends held.
constexpr uint32_t kHoldEnds = 0x20002;

// Names the field of the values record that a channel drives. Position and TargetPosition are
// separate because an eye and its target can write into one record, each to its own vector.
enum class Value { Position, Rotation, Hidden, Roll, Fov, Color, Multiplier, Near, Far, TargetPosition };

// What binds a channel to its value: the field of the values record that the keyframer writes.
template <typename Record, typename Field, Field Record::*field>
int32_t Bind(void **target, KfSequence *, int32_t, void *context) {
    *target = &(static_cast<Record *>(context)->*field);
    return 1;
}

// The synchronisation value is its context itself.
int32_t BindContext(void **target, KfSequence *, int32_t, void *context) {
    *target = context;
    return 1;
}

// Each case pairs a value with the Bind instance for the field of matching type, so that the key
// format in the channel tables and the field's type must be changed together: format 5 goes with
// Vector3, 8 with Quaternion, 3 with float, 7 with float[4] and 2 with int32_t.
KfBindFunc NodeBinder(Value value) {
    switch (value) {
    case Value::Position: return Bind<NodeValues, Vector3, &NodeValues::position>;
    case Value::Rotation: return Bind<NodeValues, Quaternion, &NodeValues::rotation>;
    case Value::Hidden: return Bind<NodeValues, int32_t, &NodeValues::hidden>;
    case Value::Roll: return Bind<NodeValues, float, &NodeValues::cameraRoll>;
    case Value::Fov: return Bind<NodeValues, float, &NodeValues::cameraFov>;
    case Value::Color: return Bind<NodeValues, float[4], &NodeValues::lightColor>;
    case Value::Multiplier: return Bind<NodeValues, float, &NodeValues::lightMultiplier>;
    case Value::Near: return Bind<NodeValues, float, &NodeValues::attenuationNear>;
    case Value::Far: return Bind<NodeValues, float, &NodeValues::attenuationFar>;
    case Value::TargetPosition: return Bind<NodeValues, Vector3, &NodeValues::targetPosition>;
    }
    return nullptr;
}

// One row of a kind's table. BuildNodeSequence looks the channel up in every key by name, creates
// it at its first appearance and takes the remaining members as its set-up.
struct Channel {
    const char *name;  // the reader's name of the channel
    Value value;
    int32_t format;          // KfKeyFormat
    bool hasTcbForm;         // a linear and a TCB form: the first key's form sets the interpolation
    bool fileWord;           // the file carries the channel's extrapolation word
    uint32_t interpolation;  // for a channel without TCB form; 0 keeps the keyframer's
    uint32_t extrapolation;  // for a channel without a word of its own; 0 keeps the keyframer's
};

// Visibility comes with a fixed interpolation type 1 and held ends, whereas position and rotation
// take both settings from the file.
constexpr Channel kMeshChannels[] = {
    {"position", Value::Position, 5, true, true, 0, 0},
    {"rotation", Value::Rotation, 8, true, true, 0, 0},
    {"visibility", Value::Hidden, 2, false, false, 1, kHoldEnds},
};
constexpr Channel kCameraChannels[] = {
    {"position", Value::Position, 5, true, true, 0, 0},
    {"roll", Value::Roll, 3, true, true, 0, 0},
    {"field of view", Value::Fov, 3, true, true, 0, 0},
};
// The target writes targetPosition, not position, so that its sequence leaves the eye's or the
// light's own place in the shared record alone.
constexpr Channel kTargetChannels[] = {
    {"position", Value::TargetPosition, 5, true, true, 0, 0},
};
// The last three rows have neither a TCB form nor a file word, and zeros in both settings, so no
// interpolation or extrapolation call is made for them.
constexpr Channel kLightChannels[] = {
    {"position", Value::Position, 5, true, true, 0, 0},       {"colour", Value::Color, 7, true, true, 0, 0},
    {"multiplier", Value::Multiplier, 3, false, false, 0, 0}, {"near attenuation", Value::Near, 3, false, false, 0, 0},
    {"far attenuation", Value::Far, 3, false, false, 0, 0},
};
// Bones are fixed to interpolation type 2, the one the linear form gets elsewhere, with both ends
// held, whatever form their keys have.
constexpr Channel kBoneChannels[] = {
    {"position", Value::Position, 5, false, false, 2, kHoldEnds},
    {"rotation", Value::Rotation, 8, false, false, 2, kHoldEnds},
};

struct Kind {
    const char *debugName;
    uint32_t contextFlags;  // KfSequenceSetContext: eyes and targets share their record
    const Channel *channels;
    size_t channelCount;
};

// The row count is deduced from the array, so a table can grow without a second number to keep in
// step.
template <size_t N>
constexpr Kind MakeKind(const char *name, uint32_t flags, const Channel (&channels)[N]) {
    return Kind{name, flags, channels, N};
}

// By NodeTrackKind.
const Kind kKinds[] = {
    MakeKind("mesh node", 2, kMeshChannels),       MakeKind("dummy", 2, kMeshChannels),
    MakeKind("camera eye", 0x82, kCameraChannels), MakeKind("camera target", 0x82, kTargetChannels),
    MakeKind("light", 0x82, kLightChannels),       MakeKind("light target", 0x82, kTargetChannels),
    MakeKind("root bone", 2, kBoneChannels),       MakeKind("bone", 2, kBoneChannels),
};

// Copies the bits instead of converting the number: 0x3F800000 becomes 1.0f. The file's fields are
// kept as raw words, and memcpy reads them as floats without breaking the aliasing rules.
float FloatOf(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Returns the first word stored under the channel's name, or 0 if the block has none. The caller
// passes that 0 on to the keyframer, unlike a 0 in the channel table, which skips the call.
uint32_t WordOf(const reader::KeyBlockContents &block, std::string_view channel) {
    for (const reader::ChannelWord &word : block.words) {
        if (word.channel == channel) return word.word;
    }
    return 0;
}

// A new sequence of the group bound to context, made as the preview makes its own. Each values record is
// the context of one sequence alone, so no other sequence of it is looked for (and freed) as the
// keyframer otherwise does, over every sequence it holds.
KfSequence *NewSequence(KfGroup *group, void *context, uint32_t flags) {
    // Nothing has been assigned to the group yet if creation fails, so the builders can simply
    // pass the null on.
    KfSequence *sequence = KfSequenceCreate();
    if (sequence == nullptr) return nullptr;
    // The builders fetch their sequence again through KfGetLastSequence for each key they add, so
    // this must come before the calls below, and no other sequence may be made the last one while
    // a builder runs.
    KfSetLastSequence(sequence);
    KfGroupAssignSequence(group, KfGetLastSequence(), 1);
    KfSequenceSetContext(KfGetLastSequence(), context, flags | KfContextKeepOthers);
    return sequence;
}

}  // namespace

// 4800 ticks give 1 second and 2400 give 0.5. The tick becomes a float first, so above 16777216
// ticks, about 58 minutes, neighbouring ticks can fall on the same time.
float TicksToSeconds(int32_t ticks) { return static_cast<float>(ticks) * kSecondsPerTick; }

// Walks the keys in block order and, within a key, the channels in table order. The binders hand
// out addresses inside values, so the record has to stay where it is for as long as the sequence
// writes to it.
KfSequence *BuildNodeSequence(KfGroup *group, NodeValues *values, const reader::KeyBlockContents &block,
                              NodeTrackKind kind) {
    // A block without keys makes no sequence at all, so the group gets no empty entry and the
    // caller sees null.
    if (block.keys.empty()) return nullptr;
    // The enumerator is used directly as the index, so kKinds has to keep the order of
    // NodeTrackKind.
    const Kind &spec = kKinds[static_cast<int>(kind)];
    KfSequence *sequence = NewSequence(group, values, spec.contextFlags);
    if (sequence == nullptr) return nullptr;
    // Zero means that the channel has not been created yet. The longest table, the light's, has
    // five rows; one of more than eight would need a larger array.
    int32_t channels[8] = {};
    for (const reader::BlockKey &key : block.keys) {
        const float seconds = TicksToSeconds(key.time);
        for (size_t c = 0; c < spec.channelCount; ++c) {
            const Channel &channel = spec.channels[c];
            const reader::KeyChannelValue *found = reader::FindChannel(key, channel.name);
            // A key need not carry every channel. One that no key carries is never created, and
            // its field of the record is left unbound.
            if (found == nullptr) continue;
            KfSequence *current = KfGetLastSequence();
            if (channels[c] == 0) {
                channels[c] = KfCreateKey(current, channel.format, NodeBinder(channel.value));
                if (channel.hasTcbForm) {
                    // Decided once, by the first key that carries the channel. Later keys of the
                    // other form are still added, but they do not change the type.
                    KfSetInterpolationType(current, channels[c], found->tcb ? 3 : 2);
                } else if (channel.interpolation != 0) {
                    KfSetInterpolationType(current, channels[c], channel.interpolation);
                }
                if (channel.fileWord) {
                    KfSetKeyExtrapolator(current, channels[c], WordOf(block, channel.name));
                } else if (channel.extrapolation != 0) {
                    KfSetKeyExtrapolator(current, channels[c], channel.extrapolation);
                }
            }
            // Cleared for every key, so components that a key does not supply go in as 0 and not
            // as those of the key before.
            float floats[4] = {};
            int32_t integer = 0;
            const std::vector<uint32_t> &fields = found->fields;
            // A TCB key has its five parameters behind the value: a position then has 8 fields, of
            // which 0 to 2 are the value and 3 to 7 the parameters.
            const size_t valueFields = fields.size() - (found->tcb ? 5 : 0);
            if (channel.value == Value::Hidden) {
                integer = static_cast<int32_t>(fields[0]);  // the byte widened
            } else if (channel.value == Value::Color) {
                // Splits a packed colour into components from 0 to 255, red first: 0xFF8040 gives
                // 255, 128 and 64. The fourth component stays 0.
                floats[0] = static_cast<float>((fields[0] >> 16) & 0xFF);
                floats[1] = static_cast<float>((fields[0] >> 8) & 0xFF);
                floats[2] = static_cast<float>(fields[0] & 0xFF);
            } else {
                for (size_t f = 0; f < valueFields && f < 4; ++f) floats[f] = FloatOf(fields[f]);
            }
            // The pointer has to match the channel's format: visibility is bound to an int32_t,
            // the others to floats.
            const void *keyValues = channel.value == Value::Hidden ? static_cast<const void *>(&integer)
                                                                   : static_cast<const void *>(floats);
            KfAddKey(current, channels[c], keyValues, seconds, 0);
            if (found->tcb) {
                KfKeyInfo info{FloatOf(fields[valueFields]), FloatOf(fields[valueFields + 1]),
                               FloatOf(fields[valueFields + 2]), FloatOf(fields[valueFields + 3]),
                               FloatOf(fields[valueFields + 4])};
                // The parameters name their key by its time, so this comes after KfAddKey and
                // passes the very same seconds.
                KfSetKeyInfo(current, channels[c], &info, seconds);
            }
        }
    }
    return sequence;
}

// Works as BuildNodeSequence does, but with one field for each value, no TCB parameters and no
// extrapolation set. The record must likewise keep its address.
KfSequence *BuildMaterialSequence(KfGroup *group, MaterialValues *values, const reader::KeyBlockContents &block) {
    struct MaterialChannel {
        const char *name;
        int32_t format;
        KfBindFunc bind;
        bool color;
    };
    // The block's order: the specular colour before self-illumination.
    static const MaterialChannel kChannels[] = {
        {"ambient", 7, Bind<MaterialValues, float[4], &MaterialValues::ambient>, true},
        {"diffuse", 7, Bind<MaterialValues, float[4], &MaterialValues::diffuse>, true},
        {"specular", 7, Bind<MaterialValues, float[4], &MaterialValues::specular>, true},
        {"self-illumination", 7, Bind<MaterialValues, float[4], &MaterialValues::selfIllumination>, true},
        {"opacity", 3, Bind<MaterialValues, float, &MaterialValues::opacity>, false},
        {"shininess", 3, Bind<MaterialValues, float, &MaterialValues::shininess>, false},
        {"specular level", 3, Bind<MaterialValues, float, &MaterialValues::specularLevel>, false},
    };
    if (block.keys.empty()) return nullptr;
    KfSequence *sequence = NewSequence(group, values, 2);
    if (sequence == nullptr) return nullptr;
    // One handle for each row of kChannels, so a new row needs a new slot here.
    int32_t channels[7] = {};
    for (const reader::BlockKey &key : block.keys) {
        const float seconds = TicksToSeconds(key.time);
        for (size_t c = 0; c < std::size(kChannels); ++c) {
            const reader::KeyChannelValue *found = reader::FindChannel(key, kChannels[c].name);
            if (found == nullptr) continue;
            float floats[4] = {};
            const uint32_t field = found->fields[0];
            if (kChannels[c].color) {
                floats[0] = static_cast<float>((field >> 16) & 0xFF);
                floats[1] = static_cast<float>((field >> 8) & 0xFF);
                floats[2] = static_cast<float>(field & 0xFF);
            } else if (found->channel == "opacity") {
                floats[0] = static_cast<float>(field);  // the byte widened
            } else {
                floats[0] = FloatOf(field);
            }
            KfSequence *current = KfGetLastSequence();
            if (channels[c] == 0) {
                channels[c] = KfCreateKey(current, kChannels[c].format, kChannels[c].bind);
                // Material channels have the linear type 2 only, set once when the channel is
                // created.
                KfSetInterpolationType(current, channels[c], 2);
            }
            KfAddKey(current, channels[c], floats, seconds, 0);
        }
    }
    return sequence;
}

// The keyframer writes straight into value, which is the sequence's context, so the float must
// keep its address while the sequence uses it.
KfSequence *BuildSynchroSequence(KfGroup *group, float *value, const std::vector<reader::SynchroKey> &keys) {
    if (keys.empty()) return nullptr;
    KfSequence *sequence = NewSequence(group, value, 2);
    if (sequence == nullptr) return nullptr;
    int32_t channel = 0;
    for (const reader::SynchroKey &key : keys) {
        // Only keys with bit 0 set count: flags 3 is taken, flags 2 passed over. If none has it,
        // the result is a sequence without a channel, not null.
        if ((key.flags & 1) == 0) continue;
        KfSequence *current = KfGetLastSequence();
        if (channel == 0) {
            channel = KfCreateKey(current, 3, BindContext);
            KfSetInterpolationType(current, channel, 1);
        }
        KfAddKey(current, channel, &key.value, TicksToSeconds(key.time), 0);
    }
    return sequence;
}

}  // namespace kiro::player
