// Material tracks: the seven parameter samplers of a standard material and their emitter.
#include "animation/material_track.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include <stdmat.h>

#include "animation/parameter_sampler.h"
#include "animation/target_resolvers.h"
#include "scene/records.h"
#include "state/exporter_utility.h"

namespace {

// Turns one standard material's animated parameters into keys and emits them as a keyframer
// sequence or a file block. The export clears the shared scratch list and has each parameter
// sampled through its read, store and clear callbacks, which reach the material through the
// exporter's global state. Stores at equal times merge into one record whose flag bits say which
// values it carries. The emitter then walks the records in time order, picks values by the channel
// table and empties the list again.
StdMat *CurrentMaterial() { return dynamic_cast<StdMat *>(theExporterUtility.currentMaterial); }

// Round to nearest, ties to even, kept within a byte.
uint32_t ToByte(float value) {
    // The comparisons also send a NaN to 0.
    if (!(value > 0.0f)) return 0;
    if (value >= 255.0f) return 255u;
    return static_cast<uint32_t>(kiro_round_to_int(value));
}

// Components are on a 0..255 scale and the fourth is dropped: {255, 127.6, 0} rounds to 255, 128,
// 0 and packs as 0xFF8000.
uint32_t Pack(const float color[4]) { return (ToByte(color[0]) << 16) | (ToByte(color[1]) << 8) | ToByte(color[2]); }

// Gives back components on the 0..255 scale, not 0..1: 0xFF8000 becomes 255, 128, 0, with the
// fourth value zeroed.
void Unpack(uint32_t packed, float color[4]) {
    color[0] = static_cast<float>((packed >> 16) & 0xFF);
    color[1] = static_cast<float>((packed >> 8) & 0xFF);
    color[2] = static_cast<float>(packed & 0xFF);
    color[3] = 0.0f;
}

// A NaN passes through both comparisons unchanged; ToByte turns it into 0 when the colour is
// packed.
float Clamp01(float c) { return std::min(std::max(c, 0.0f), 1.0f); }

void ReadColor(const Color &c, const Color &light, float color[4]) {
    color[0] = Clamp01(c.r) * light.r * 255.0f;
    color[1] = Clamp01(c.g) * light.g * 255.0f;
    color[2] = Clamp01(c.b) * light.b * 255.0f;
    color[3] = 0.0f;
}

const Color kWhite(1.0f, 1.0f, 1.0f);

// Adds the bit to whatever the record at t already carries, so several parameters share one key
// time. Null without a context or when memory is short, which is why every caller tests the result
// before writing its value.
KeyRecord *Store(TimeValue t, uint32_t bit) {
    KeyRecord *r = InsertScratchKeyRecord(t);
    if (r != nullptr) r->flags |= bit;
    return r;
}

// Drops one parameter's bit and leaves the record linked, since other parameters may still use it.
// A record whose last bit goes still counts and is still walked by the emitter.
void Clear(TimeValue t, uint32_t bit) {
    if (theExportContext == nullptr) return;
    if (KeyRecord *r = FindKeyRecord(ScratchKeys(theExportContext), t)) r->flags &= ~bit;
}

// The material channels in the block's order (the specular colour before self-illumination).
enum class MaterialValue { Ambient, Diffuse, Specular, SelfIllum, Opacity, Shininess, SpecularLevel };
// keyFormat serves both modes: it is handed to the keyframer when the channel is created, and in
// the file a 7 selects the packed colour word.
struct MaterialChannel {
    const char *debugName;
    uint32_t bit;
    MaterialValue value;
    int32_t keyFormat;
    KfBindFunc resolver;
};
// The row order is the order of values within a file record, so moving a row changes the format.
// It is not bit order: specular (0x10) comes before self-illumination (0x04). The emitter's
// channels array needs one slot per row.
constexpr MaterialChannel kMaterialChannels[] = {
    {"ambient", material_keys::kAmbient, MaterialValue::Ambient, 7, ResolveMaterialAmbient},
    {"diffuse", material_keys::kDiffuse, MaterialValue::Diffuse, 7, ResolveMaterialDiffuse},
    {"specular", material_keys::kSpecular, MaterialValue::Specular, 7, ResolveMaterialSpecular},
    {"self-illumination", material_keys::kSelfIllumination, MaterialValue::SelfIllum, 7, ResolveMaterialSelfIllum},
    {"opacity", material_keys::kOpacity, MaterialValue::Opacity, 3, ResolveMaterialOpacity},
    {"shininess", material_keys::kShininess, MaterialValue::Shininess, 3, ResolveMaterialShininess},
    {"specular level", material_keys::kSpecularLevel, MaterialValue::SpecularLevel, 3, ResolveMaterialSpecularLevel},
};

// For the four colour values only; a scalar would fall into the default and return the
// self-illumination colour.
uint32_t PackedOf(const KeyRecord &r, MaterialValue v) {
    switch (v) {
    case MaterialValue::Ambient: return r.ambient;
    case MaterialValue::Diffuse: return r.diffuse;
    case MaterialValue::Specular: return r.specular;
    default: return r.selfIllumination;
    }
}

}  // namespace

// Narrows the validity to the single tick t, as every reader here does, so the value is not
// reported as holding at any other time. Without a current material it reads as 0.
float ReadMaterialOpacity(TimeValue t, Interval *valid) {
    valid->Set(t, t);
    StdMat *m = CurrentMaterial();
    return m != nullptr ? m->GetOpacity(t) : 0.0f;
}
// Scales 0..1 to a byte: 0.5 becomes 127.5 and is stored as 128.
void StoreMaterialOpacityKey(TimeValue t, float value) {
    if (KeyRecord *r = Store(t, material_keys::kOpacity)) r->opacity = static_cast<uint8_t>(ToByte(value * 255.0f));
}
void ClearMaterialOpacityKey(TimeValue t) { Clear(t, material_keys::kOpacity); }

float ReadMaterialShininess(TimeValue t, Interval *valid) {
    valid->Set(t, t);
    StdMat *m = CurrentMaterial();
    return m != nullptr ? m->GetShininess(t) : 0.0f;
}
// The record holds a hundred times the material's value: 0.25 is stored as 25.
void StoreMaterialShininessKey(TimeValue t, float value) {
    if (KeyRecord *r = Store(t, material_keys::kShininess)) r->shininess = value * 100.0f;
}
void ClearMaterialShininessKey(TimeValue t) { Clear(t, material_keys::kShininess); }

float ReadMaterialSpecularLevel(TimeValue t, Interval *valid) {
    valid->Set(t, t);
    StdMat *m = CurrentMaterial();
    return m != nullptr ? m->GetShinStr(t) : 0.0f;
}
void StoreMaterialSpecularLevelKey(TimeValue t, float value) {
    if (KeyRecord *r = Store(t, material_keys::kSpecularLevel)) r->specularLevel = value;
}
void ClearMaterialSpecularLevelKey(TimeValue t) { Clear(t, material_keys::kSpecularLevel); }

void ReadMaterialAmbient(TimeValue t, Interval *valid, float color[4]) {
    valid->Set(t, t);
    StdMat *m = CurrentMaterial();
    // Ambient is the one colour multiplied by the scene's ambient light, so its keys already
    // contain that light. Without a context the factor is white and changes nothing.
    const Vector3 light = theExportContext != nullptr ? theExportContext->sceneAmbient : Vector3{1, 1, 1};
    ReadColor(m != nullptr ? m->GetAmbient(t) : Color(), Color(light.x, light.y, light.z), color);
}
void StoreMaterialAmbientKey(TimeValue t, const float color[4]) {
    if (KeyRecord *r = Store(t, material_keys::kAmbient)) r->ambient = Pack(color);
}
void ClearMaterialAmbientKey(TimeValue t) { Clear(t, material_keys::kAmbient); }

void ReadMaterialDiffuse(TimeValue t, Interval *valid, float color[4]) {
    valid->Set(t, t);
    StdMat *m = CurrentMaterial();
    ReadColor(m != nullptr ? m->GetDiffuse(t) : Color(), kWhite, color);
}
void StoreMaterialDiffuseKey(TimeValue t, const float color[4]) {
    if (KeyRecord *r = Store(t, material_keys::kDiffuse)) r->diffuse = Pack(color);
}
void ClearMaterialDiffuseKey(TimeValue t) { Clear(t, material_keys::kDiffuse); }

void ReadMaterialSpecular(TimeValue t, Interval *valid, float color[4]) {
    valid->Set(t, t);
    StdMat *m = CurrentMaterial();
    ReadColor(m != nullptr ? m->GetSpecular(t) : Color(), kWhite, color);
}
void StoreMaterialSpecularKey(TimeValue t, const float color[4]) {
    if (KeyRecord *r = Store(t, material_keys::kSpecular)) r->specular = Pack(color);
}
void ClearMaterialSpecularKey(TimeValue t) { Clear(t, material_keys::kSpecular); }

void ReadMaterialSelfIllum(TimeValue t, Interval *valid, float color[4]) {
    valid->Set(t, t);
    StdMat *m = CurrentMaterial();
    ReadColor(m != nullptr ? m->GetSelfIllumColor(t) : Color(), kWhite, color);
}
void StoreMaterialSelfIllumKey(TimeValue t, const float color[4]) {
    if (KeyRecord *r = Store(t, material_keys::kSelfIllumination)) r->selfIllumination = Pack(color);
}
void ClearMaterialSelfIllumKey(TimeValue t) { Clear(t, material_keys::kSelfIllumination); }

// Fills the scratch list and emits nothing. A material it turns down adds no keys, which the
// exporter sees as a count of 0.
void SampleMaterialParameters(MaterialRecord *record, TimeValue start, TimeValue end) {
    if (record == nullptr || record->material == nullptr) return;
    if (record->material->ClassID() != Class_ID(DMTL_CLASS_ID, 0)) return;
    auto *material = dynamic_cast<StdMat *>(record->material);
    if (material == nullptr) return;  // a standard class id on something that is no standard material
    // The callbacks below take no material argument and read this global, so it must be set before
    // the first sampler runs.
    theExporterUtility.currentMaterial = material;
    // Each call covers start to end for one parameter, and its stores create or reuse the record
    // at a tick, so the separate passes build one merged list.
    SampleFloatParameter(start, end, 8388608.0f, ClearMaterialOpacityKey, StoreMaterialOpacityKey, ReadMaterialOpacity);
    SampleFloatParameter(start, end, 2097152.0f, ClearMaterialShininessKey, StoreMaterialShininessKey,
                         ReadMaterialShininess);
    SampleFloatParameter(start, end, 2097152.0f, ClearMaterialSpecularLevelKey, StoreMaterialSpecularLevelKey,
                         ReadMaterialSpecularLevel);
    SampleColorParameter(start, end, 65536.0f, ClearMaterialAmbientKey, StoreMaterialAmbientKey, ReadMaterialAmbient);
    SampleColorParameter(start, end, 65536.0f, ClearMaterialDiffuseKey, StoreMaterialDiffuseKey, ReadMaterialDiffuse);
    SampleColorParameter(start, end, 65536.0f, ClearMaterialSpecularKey, StoreMaterialSpecularKey,
                         ReadMaterialSpecular);
    // With the self-illumination colour switched off, its bit is never set and no record carries
    // that value.
    if (material->GetSelfIllumColorOn()) {
        SampleColorParameter(start, end, 65536.0f, ClearMaterialSelfIllumKey, StoreMaterialSelfIllumKey,
                             ReadMaterialSelfIllum);
    }
}

// Returns 1 once a track was emitted, and 0 when there is no context, record, key or, outside mode
// 1, no file. In those cases no sequence is created and nothing is written. Any mode other than 1
// takes the file path.
int32_t ExportMaterialTrack(MaterialRecord *record, int32_t mode, const KeyEmitTarget &target,
                            const SamplingClock &clock) {
    if (theExportContext == nullptr || record == nullptr) return 0;
    const KeyList scratch = ScratchKeys(theExportContext);
    FreeKeyRecords(scratch);  // the count is cleared; nothing may be left from an earlier track
    SampleMaterialParameters(record, clock.start, clock.end);
    if (*scratch.count == 0) return 0;
    if (mode != 1 && target.file == nullptr) {
        FreeKeyRecords(scratch);
        return 0;
    }

    if (mode == 1) {
        KfSequence *sequence = KfSequenceCreate();
        record->sequence = sequence;
        // The calls below and in the key loop fetch the sequence through KfGetLastSequence, so it
        // has to be made the last one before any of them.
        KfSetLastSequence(sequence);
        KfGroupAssignSequence(target.group, KfGetLastSequence(), 1);
        KfSequenceSetContext(KfGetLastSequence(), record, 2);
    } else {
        // Counts every record in the list, including those left without bits, because the loop
        // writes a time and a flag byte for each.
        WriteU32(*target.file, *scratch.count);
    }
    // Channel handles by table row, kept across records; 0 means not created yet.
    int32_t channels[7] = {};
    for (KeyRecord *r = *scratch.head; r != nullptr; r = r->next) {
        const float seconds = TicksToSeconds(r->time);
        if (mode != 1) {
            WriteI32(*target.file, r->time);
            // The flag byte tells a reader which values follow. With 0x19 these are the ambient
            // word, the specular word and the opacity byte, in table order.
            WriteU8(*target.file, static_cast<uint8_t>(r->flags & material_keys::kMask));
        }
        for (size_t c = 0; c < std::size(kMaterialChannels); ++c) {
            const MaterialChannel &channel = kMaterialChannels[c];
            if ((r->flags & channel.bit) == 0) continue;
            float values[4] = {};
            switch (channel.value) {
            case MaterialValue::Opacity: values[0] = static_cast<float>(r->opacity); break;
            case MaterialValue::Shininess: values[0] = r->shininess; break;
            case MaterialValue::SpecularLevel: values[0] = r->specularLevel; break;
            // Colours go to the preview from their packed form, so it gets the same rounded
            // components as the file.
            default: Unpack(PackedOf(*r, channel.value), values); break;
            }
            if (mode == 1) {
                KfSequence *current = KfGetLastSequence();
                // A channel is created at the first record that carries its bit, so a parameter
                // without keys gets none. Its interpolation type is set once, before its first key
                // is added.
                if (channels[c] == 0) {
                    channels[c] = KfCreateKey(current, channel.keyFormat, channel.resolver);
                    KfSetInterpolationType(current, channels[c], 2);
                }
                KfAddKey(current, channels[c], values, seconds, 0);
            } else if (channel.value == MaterialValue::Opacity) {
                // Tested ahead of the format because opacity shares format 3 with the shininess
                // values; otherwise it would be written as a float instead of a byte.
                WriteU8(*target.file, r->opacity);
            } else if (channel.keyFormat == 7) {
                WriteU32(*target.file, PackedOf(*r, channel.value));
            } else {
                WriteF32(*target.file, values[0]);
            }
        }
    }
    // The scratch list is shared, so it is emptied before the next track is built in it.
    FreeKeyRecords(scratch);
    return 1;
}

int32_t ExportMaterialTrack(MaterialRecord *record, int32_t mode) {
    return ExportMaterialTrack(record, mode, CurrentKeyEmitTarget(), RunSamplingClock());
}
