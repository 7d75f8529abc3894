// Materials of the preview and MAT chunks, read from the standard material or the generic interface.
#include "convert/material_convert.h"

#include <cstdio>
#include <cstring>

#include <stdmat.h>

#include "animation/material_track.h"
#include "engine_access.h"
#include "format/file_conventions.h"
#include "format/file_frame.h"
#include "scene/record_tables.h"
#include "state/exporter_utility.h"

namespace {

// MAT flag bits.
constexpr uint32_t kMatFlat = 0x1;
constexpr uint32_t kMatSmooth = 0x2;
// Smooth and flat are alternatives; with neither bit set the material is unlit, which both flag
// functions use for full self-illumination.
constexpr uint32_t kMatWire = 0x4;
constexpr uint32_t kMatTwoSided = 0x8;
constexpr uint32_t kMatSelfIllumColor = 0x10;
constexpr uint32_t kMatAlways = 0x60;
// Two bits set together, and only by patching the flag word once ExportMaterialTrack has reported
// keys for the chunk.
constexpr uint32_t kMatKeyBlock = 0x180;
// Already contains kMatSelfIllumColor (0x210 = 0x200 | 0x10), so the flag functions start with
// that bit on and must clear it when the material has no self-illumination colour.
constexpr uint32_t kMatBase = 0x210;
constexpr uint32_t kMatAdditive = 0x200000;
constexpr uint32_t kMatSubtractive = 0x400000;
constexpr uint32_t kMatBlended = 0x800000;
// The top byte of the flag word carries the opacity; 0xFF there, without kMatBlended, is the fully
// opaque case.
constexpr uint32_t kMatOpaque = 0xFF000000;

// Engine material modes the preview uses.
constexpr uint32_t kShadeUnlit = 1;
constexpr uint32_t kShadeFlat = 3;
constexpr uint32_t kShadeGouraud = 7;
constexpr uint32_t kCullNone = 0x8;
constexpr uint32_t kCullBack = 0x20;
constexpr int32_t kRenderWire = 0x300000;
constexpr int32_t kRenderSolid = 0x700000;

const char kReflectionIgnored[] = "The reflection map is not taken into account when the diffuse channel is assigned.";

// The standard material behind a record, or null for one read through the generic interface.
StdMat *StandardMaterial(Mtl *material) {
    // The class test comes first, so a material of another class is read through the generic
    // interface. Callers branch on the null result and must not treat it as an error.
    if (material == nullptr || material->ClassID() != Class_ID(DMTL_CLASS_ID, 0)) return nullptr;
    return dynamic_cast<StdMat *>(material);
}

bool IsBitmapMap(const Texmap *map) { return map != nullptr && map->ClassID() == Class_ID(BMTEX_CLASS_ID, 0); }

// Anything that is neither diffuse nor opacity lands in the reflection slot, even kind 0, so
// callers drop kind 0 before they get here.
int SlotOfKind(uint32_t kind) {
    switch (kind) {
    case MAP_DIFFUSE: return TEXTURE_SLOT_DIFFUSE;
    case MAP_OPACITY: return TEXTURE_SLOT_OPACITY;
    default: return TEXTURE_SLOT_REFLECTION;
    }
}

// Puts a texture number into its kind's byte. A number that does not fit a byte is left out rather
// than spilling into the next slot, and a byte already holding a number keeps it (a generic material
// with several maps names its first).
void StoreTextureNumber(uint8_t slots[4], uint32_t kind, int number) {
    uint8_t &slot = slots[SlotOfKind(kind)];
    // Number 0 comes from a failed lookup (-1 + 1). It is also the mark of an empty slot, so
    // refusing it leaves the slot free for a later map.
    if (number < 1 || number > 255 || slot != 0) return;
    slot = static_cast<uint8_t>(number);
}

uint32_t PackSlots(const uint8_t slots[4]) {
    // Slot 0 goes into the low byte: slots {3, 7, 0} give 3 | 7 << 8 = 0x703. The fourth array
    // element is not packed, so the top byte stays zero.
    return uint32_t{slots[0]} | (uint32_t{slots[1]} << 8) | (uint32_t{slots[2]} << 16);
}

// Colour channels as the engine's whole-number floats; the ambient one scaled by the scene's ambient
// light first.
void SetColor(float out[4], const Color &c) {
    out[0] = ColorChannelToByte(c.r);
    out[1] = ColorChannelToByte(c.g);
    out[2] = ColorChannelToByte(c.b);
    out[3] = 0.0f;
}
// Channel by channel, unclamped: a red of 0.8 under an ambient light of 0.5 gives 0.4. It reads
// theExportContext, which ExportMaterial has checked for null.
Color SceneAmbient(const Color &c) {
    const Vector3 light = theExportContext->sceneAmbient;
    return Color(c.r * light.x, c.g * light.y, c.b * light.z);
}
uint32_t PackHostColor(const Color &c) { return PackColor(c.r, c.g, c.b); }

// The map test shared by both modes: the sub-map's kind, or 0 when it is not taken.
uint32_t TakenMapKind(Mtl *material, StdMat *standard, int i) {
    // An empty channel gives a null map, which IsBitmapMap rejects together with procedural maps.
    // The enabled switch exists only on the standard material, so a generic material's bitmap
    // counts as soon as it is present.
    Texmap *map = material->GetSubTexmap(i);
    if (!IsBitmapMap(map)) return 0;
    if (standard != nullptr && !standard->MapEnabled(i)) return 0;
    return GetMapKind(material->ClassID(), i);
}

// Fills a template on the stack, lets CollectMaterialMaps add the texture numbers, then has the
// engine create the material from it. On failure the record's engineMaterial is left untouched,
// though its maps may already be registered.
int32_t ExportPreviewMaterial(MaterialRecord *record) {
    Material templ{};
    Mtl *material = record->material;
    const TimeValue t = theExporterUtility.GetExportTime();
    if (StdMat *standard = StandardMaterial(material)) {
        SetMaterialShadeMode(&templ, standard->GetShading() == SHADE_CONST ? kShadeFlat : kShadeGouraud);
        SetColor(templ.ambient, SceneAmbient(standard->GetAmbient(t)));
        SetColor(templ.diffuse, standard->GetDiffuse(t));
        SetColor(templ.specular, standard->GetSpecular(t));
        // The host's 0 to 1 shininess becomes a percentage, 0.25 giving 25; WriteMaterialChunk
        // scales the same way, so preview and file agree.
        SetMaterialShininess(&templ, standard->GetShininess(t) * 100.0f);
        SetMaterialSpecularLevel(&templ, standard->GetShinStr(t));
        if (standard->GetSelfIllumColorOn()) {
            SetColor(templ.emissive, standard->GetSelfIllumColor(t));
        } else if (standard->GetSelfIllum(t) == 1.0f) {
            // Only full self-illumination is carried over: exactly 1.0 replaces the shade mode
            // chosen above, while 0.5 changes nothing.
            SetMaterialShadeMode(&templ, kShadeUnlit);
        }
        SetMaterialCullMode(&templ, standard->GetTwoSided() ? kCullNone : kCullBack);
        const float opacity = standard->GetOpacity(t);
        if (opacity == 1.0f) {
            templ.alphaLevel = 255;
            templ.alphaMode = AlphaModeNone;
        } else {
            templ.alphaLevel = ColorChannelToByte(opacity);
            templ.alphaMode = AlphaModeBlend;
        }
        // Must follow the opacity test, because the transparency type overrides its alpha mode
        // even at opacity 1.0. The alpha level computed there is kept.
        if (standard->GetTransparencyType() == TRANSP_SUBTRACTIVE) templ.alphaMode = AlphaModeSub;
        else if (standard->GetTransparencyType() == TRANSP_ADDITIVE) templ.alphaMode = AlphaModeAdd;
        SetMaterialRenderMode(&templ, standard->GetWire() ? kRenderWire : kRenderSolid);

        // The record takes the finished template values before ExportMaterialTrack is called with
        // it, so the alpha, shading and colour settings above have to come first.
        std::memcpy(record->ambient, templ.ambient, sizeof record->ambient);
        std::memcpy(record->diffuse, templ.diffuse, sizeof record->diffuse);
        std::memcpy(record->selfIllumination, templ.emissive, sizeof record->selfIllumination);
        std::memcpy(record->specular, templ.specular, sizeof record->specular);
        record->opacity = templ.alphaLevel;
        record->shininess = templ.shininess;
        record->specularLevel = templ.specularLevel;
        record->sequence = nullptr;
        ExportMaterialTrack(record, 1);
    } else {
        SetMaterialShadeMode(&templ, kShadeFlat);
        SetColor(templ.ambient, SceneAmbient(material->GetAmbient()));
        SetColor(templ.diffuse, material->GetDiffuse());
        if (material->GetSelfIllumColorOn()) {
            SetColor(templ.emissive, material->GetSelfIllumColor());
        } else if (material->GetSelfIllum() == 1.0f) {
            SetMaterialShadeMode(&templ, kShadeUnlit);
        }
        SetMaterialRenderMode(&templ, kRenderSolid);
        SetMaterialCullMode(&templ, kCullBack);
        // A generic material gets no track, so a sequence pointer from an earlier run must not
        // stay in the record.
        record->sequence = nullptr;
    }
    // Has to run before CreateMaterial, since it stores the packed texture numbers in the
    // template's client word.
    CollectMaterialMaps(record, &templ, 1);

    Material *engine = CreateMaterial(&templ);
    if (engine == nullptr) return 0;
    record->engineMaterial = engine;
    char name[32];
    std::strncpy(name, record->name, sizeof name - 1);
    // strncpy leaves no terminator when the name fills the buffer; names are cut to 31 characters.
    name[sizeof name - 1] = '\0';
    SetMaterialName(engine, name);
    AssignMaterialToScene(theExportContext->mainScene, engine);
    return 1;
}

uint32_t StandardFlags(StdMat *standard, TimeValue t) {
    uint32_t flags = kMatBase;
    flags |= standard->GetShading() == SHADE_CONST ? kMatFlat : kMatSmooth;
    if (!standard->GetSelfIllumColorOn()) {
        flags &= ~kMatSelfIllumColor;
        // Dropping both shading bits is the file's counterpart of kShadeUnlit in the preview.
        if (standard->GetSelfIllum(t) == 1.0f) flags &= ~(kMatFlat | kMatSmooth);
    }
    if (standard->GetWire()) flags |= kMatWire;
    if (standard->GetTwoSided()) flags |= kMatTwoSided;
    flags |= kMatAlways;
    const float opacity = standard->GetOpacity(t);
    if (opacity == 1.0f) flags |= kMatOpaque;
    else flags |= (uint32_t{ColorChannelToByte(opacity)} << 24) | kMatBlended;
    // At most one of the three blend bits survives. With opacity 0.5 and additive transparency,
    // kMatBlended is set above and then replaced by kMatAdditive, while the opacity byte stays in
    // the top bits.
    if (standard->GetTransparencyType() == TRANSP_SUBTRACTIVE)
        flags = (flags & ~(kMatBlended | kMatAdditive)) | kMatSubtractive;
    else if (standard->GetTransparencyType() == TRANSP_ADDITIVE)
        flags = (flags & ~(kMatBlended | kMatSubtractive)) | kMatAdditive;
    return flags;
}

uint32_t GenericFlags(Mtl *material) {
    uint32_t flags = kMatBase;
    if (!material->GetSelfIllumColorOn()) flags &= ~kMatSelfIllumColor;
    flags |= kMatAlways | kMatFlat;
    if (!material->GetSelfIllumColorOn() && material->GetSelfIllum() == 1.0f) flags &= ~(kMatFlat | kMatSmooth);
    const float transparency = material->GetXParency();
    if (transparency != 0.0f) flags |= (uint32_t{ColorChannelToByte(transparency)} << 24) | kMatBlended;
    return flags;
}

// Writes the flag word first because the colour fields depend on it, then the textures, name and
// optional keys. Whether keys exist is known only at the end, so the flag word is written a second
// time.
int32_t WriteMaterialChunk(MaterialRecord *record) {
    ExporterUtility &utility = theExporterUtility;
    OutputFile &out = theExportContext->outputFile;
    Mtl *material = record->material;
    StdMat *standard = StandardMaterial(material);
    const TimeValue t = utility.GetExportTime();

    const ChunkStart chunk = BeginChunk(out, Tag::MAT);
    uint32_t flags = standard != nullptr ? StandardFlags(standard, t) : GenericFlags(material);
    WriteU32(out, flags);
    if (standard != nullptr) {
        WriteU32(out, PackHostColor(SceneAmbient(standard->GetAmbient(t))));
        WriteU32(out, PackHostColor(standard->GetDiffuse(t)));
        // Present only when its flag bit is set, so the bit and this write must change together or
        // every later field shifts by four bytes.
        if (flags & kMatSelfIllumColor) WriteU32(out, PackHostColor(standard->GetSelfIllumColor(t)));
        WriteU32(out, PackHostColor(standard->GetSpecular(t)));
        WriteF32(out, standard->GetShininess(t) * 100.0f);
        WriteF32(out, standard->GetShinStr(t));
    } else {
        WriteU32(out, PackHostColor(SceneAmbient(material->GetAmbient())));
        WriteU32(out, PackHostColor(material->GetDiffuse()));
        if (flags & kMatSelfIllumColor) WriteU32(out, PackHostColor(material->GetSelfIllumColor()));
    }

    // This chunk's own slot word; the record's slots keep what the preview gave them.
    uint8_t slots[4] = {};
    for (int i = 0; i < material->NumSubTexmaps(); ++i) {
        const uint32_t kind = TakenMapKind(material, standard, i);
        if (kind == 0) continue;
        // Opacity is taken only beside a diffuse map, so this accepts the same reflection maps as
        // the diffuse test alone in CollectMaterialMaps, but without logging.
        if (kind == MAP_REFLECTION && (slots[TEXTURE_SLOT_DIFFUSE] != 0 || slots[TEXTURE_SLOT_OPACITY] != 0)) continue;
        if (kind == MAP_OPACITY && slots[TEXTURE_SLOT_DIFFUSE] == 0) continue;
        Texmap *map = material->GetSubTexmap(i);
        if (!utility.AddTextureRecord(utility.textures, map, kind)) continue;
        const int index = FindTextureIndex(utility.textures, map, kind);
        if (index < 0) continue;
        // Numbers start at 1 because 0 means no texture: index 0 is stored as 1.
        StoreTextureNumber(slots, kind, index + 1);
        // Marks the texture only if its number really went into the slot. Index 299 gives 300,
        // which does not fit, and a second diffuse map of a generic material finds the slot taken;
        // neither is marked here.
        if (slots[SlotOfKind(kind)] == index + 1) utility.textures[index]->flags |= TEX_USED;
    }
    WriteU32(out, PackSlots(slots));
    WriteName(out, record->name);

    // The keys follow the name inside the same chunk, so this call must stay before EndChunk. A
    // single-object save skips it and leaves the key bits clear.
    if (!utility.SingleObjectSave && ExportMaterialTrack(record, 0)) {
        flags |= kMatKeyBlock;
        utility.fileHeader.flags |= HDR_SAMPLED_KEYS;
    }
    const uint32_t end = TellOutput(out);
    EndChunk(out, chunk);
    // The flag word is the first value written after BeginChunk, 8 bytes past the chunk's start.
    SeekOutput(out, chunk.start + 8);
    WriteU32(out, flags);
    // Returns to the end of the chunk; otherwise the next write would land on the ambient colour
    // just behind the flag word.
    SeekOutput(out, end);
    return 1;
}

}  // namespace

// Judges by class and channel number alone; whether a map is there, is a bitmap and is enabled is
// tested in TakenMapKind.
uint32_t GetMapKind(Class_ID materialClass, int subMapIndex) {
    if (materialClass == Class_ID(DMTL_CLASS_ID, 0)) {
        switch (subMapIndex) {
        case ID_DI: return MAP_DIFFUSE;
        case ID_OP: return MAP_OPACITY;
        case ID_RL: return MAP_REFLECTION;
        default: return 0;
        }
    }
    if (materialClass == Class_ID(0, 0)) return 0;
    return MAP_DIFFUSE;
}

void CollectMaterialMaps(MaterialRecord *record, Material *templ, int32_t mode) {
    if (mode != 1 || record == nullptr || templ == nullptr) return;
    ExporterUtility &utility = theExporterUtility;
    Mtl *material = record->material;
    StdMat *standard = StandardMaterial(material);
    uint8_t slots[4] = {};
    for (int i = 0; i < material->NumSubTexmaps(); ++i) {
        const uint32_t kind = TakenMapKind(material, standard, i);
        if (kind == 0) continue;
        if (kind == MAP_REFLECTION && slots[TEXTURE_SLOT_DIFFUSE] != 0) {
            AddLogEntry(&record->log, kReflectionIgnored);
            continue;
        }
        // An opacity map alone is dropped without a log entry and leaves its slot empty, so a
        // reflection map later in the loop can still be taken.
        if (kind == MAP_OPACITY && slots[TEXTURE_SLOT_DIFFUSE] == 0) continue;
        Texmap *map = material->GetSubTexmap(i);
        if (!utility.AddTextureRecord(utility.textures, map, kind)) continue;
        const int number = FindTextureIndex(utility.textures, map, kind) + 1;
        if (number > 255) {
            // A slot is one byte: the file cannot name this texture, so the user is told what is lost. Room
            // for the whole text; the log keeps its first LOG_TEXT_LENGTH characters.
            char text[LOG_TEXT_LENGTH + 128];
            std::snprintf(text, sizeof text,
                          "The texture %s is texture %d, beyond the 255 a material can name: the material is "
                          "shown and written without it.",
                          utility.textures[number - 1]->fileName, number);
            AddLogEntry(&record->log, text);
        }
        StoreTextureNumber(slots, kind, number);
    }
    templ->clientWord = PackSlots(slots);
    // All four bytes are replaced, so numbers from an earlier preview do not linger for maps since
    // removed.
    std::memcpy(record->textureSlots, slots, sizeof slots);
}

int32_t ExportMaterial(MaterialRecord *record, int32_t mode) {
    if (record == nullptr || record->material == nullptr || theExportContext == nullptr) return 0;
    // Every mode other than 1 writes to the file, so callers must have the output file open.
    return mode == 1 ? ExportPreviewMaterial(record) : WriteMaterialChunk(record);
}

// k counts the materials in table order as they are given file indices: used and ticked ones are
// written; a used but unticked one is left out (-1); an unused one gets a preview material, starts
// unticked and keeps its place.
int32_t ExportMaterials(List *list, int32_t mode) {
    ExporterUtility &utility = theExporterUtility;
    int32_t k = 0;
    // With A used and ticked, B used but unticked, C unused and D used and ticked, mode 1 gives A
    // 0, B -1, C 1, D 2. Mode 0 passes over C, so D becomes 1.
    for (int i = 0; i < utility.materials.Count(); ++i) {
        MaterialRecord *record = utility.materials[i];
        if (record->flags & MAT_USED) {
            if (record->flags & NODE_EXPORT) {
                CountChunk(utility.fileHeader, HDR_MATERIAL);
                ExportMaterial(record, mode);
                record->fileIndex = k;
                if (list != nullptr) AddListElement(list, record);
                k += 1;
            } else {
                record->fileIndex = -1;
            }
        } else if (mode == 1) {
            ExportMaterial(record, 1);
            // Cleared after the preview material is made, so if the material becomes used later it
            // is left out of the file until it is ticked.
            record->flags &= ~NODE_EXPORT;
            record->fileIndex = k;
            k += 1;
        }
    }
    return 1;
}
