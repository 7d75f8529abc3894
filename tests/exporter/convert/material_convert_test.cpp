// Materials: the engine material of the preview and the MAT chunk read back by kirocheck, for each kind
// of host material; the bitmap maps that become texture numbers, and the file indices of the table.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "convert/material_convert.h"
#include "host_controllers.h"
#include "materials_fixture.h"
#include "reader/mat_body.h"
#include "scene/record_tables.h"

namespace convert_test {
namespace {

// Checks how a host material becomes an engine material and a MAT chunk, by setting up materials
// on a scripted host, recording them in the utility's table and passing the records to the export
// functions. A second argument of 1 builds the preview's engine material, and 0 writes the chunk
// into the file that WriteScene holds open around its body. What was written is then judged
// through kirocheck's result, the decoded body or the raw bytes. The tests share the global
// exporter utility, so its file header, texture table and single-object switch carry over between
// steps within a test, and texture numbers depend on the order of export.
struct MaterialCase {
    const char *debugName;
    std::function<void(StdMat &)> setUp;  // null: a generic material with the values below
    Mtl::GenericValues generic;
    uint32_t fileFlags;
    bool selfIllumField;
    uint32_t shadeMode;
    uint32_t cullMode;
    uint32_t renderMode;
    uint16_t alphaLevel;
    uint16_t alphaMode;
};

// Ambient and diffuse repeat the colours that the standard materials are given in the main test,
// so one set of colour expectations serves both kinds. The self-illumination colour is pure green
// whether or not it is switched on, which lets the off rows show that it is then ignored.
Mtl::GenericValues Generic(float transparency, float selfIllum, BOOL colorOn) {
    Mtl::GenericValues v;
    v.ambient = Color(0.2f, 0.4f, 0.6f);
    v.diffuse = Color(1.0f, 0.5f, 0.0f);
    v.transparency = transparency;
    v.selfIllum = selfIllum;
    v.selfIllumColorOn = colorOn;
    v.selfIllumColor = Color(0.0f, 1.0f, 0.0f);
    return v;
}

// The top byte of fileFlags means opposite things for the two kinds. A standard material stores
// its opacity there: 0.5 x 255 = 127.5, rounded to 0x80, and fully opaque is 0xFF. A generic one
// stores its transparency: 0.25 x 255 = 63.75, rounded to 0x40, and opaque is 0. The engine side
// of a generic material keeps alpha level 0 and AlphaModeNone even when it is transparent. Rows
// with a set-up function leave the generic values empty, since they are not read.
const MaterialCase kCases[] = {
    {"opaque Blinn", [](StdMat &) {}, {}, 0xFF000262, false, 7, 0x20, 0x700000, 255, AlphaModeNone},
    {"half opaque",
     [](StdMat &m) { m.SetOpacity(0.5f, 0); },
     {},
     0x80800262,
     false,
     7,
     0x20,
     0x700000,
     128,
     AlphaModeBlend},
    {"additive opaque",
     [](StdMat &m) { m.SetTransparencyType(TRANSP_ADDITIVE); },
     {},
     0xFF200262,
     false,
     7,
     0x20,
     0x700000,
     255,
     AlphaModeAdd},
    {"subtractive half",
     [](StdMat &m) {
         // The transparency type picks the bit beside the opacity byte: 0x00400000 here, against
         // 0x00800000 for the plain half opaque row and 0x00200000 for additive.
         m.SetTransparencyType(TRANSP_SUBTRACTIVE);
         m.SetOpacity(0.5f, 0);
     },
     {},
     0x80400262,
     false,
     7,
     0x20,
     0x700000,
     128,
     AlphaModeSub},
    {"opacity out of range stays in its byte",
     [](StdMat &m) { m.SetOpacity(-0.5f, 0); },
     {},
     0x00800262,
     false,
     7,
     0x20,
     0x700000,
     0,
     AlphaModeBlend},
    {"self-illuminated, colour off",
     [](StdMat &m) { m.SetSelfIllum(1.0f, 0); },
     {},
     0xFF000260,
     false,
     1,
     0x20,
     0x700000,
     255,
     AlphaModeNone},
    {"self-illumination colour on",
     [](StdMat &m) {
         // The same full self-illumination as in the row before, but with the colour on the shade
         // mode stays 7 instead of dropping to 1, and the chunk gains a self-illumination colour
         // field.
         m.SetSelfIllum(1.0f, 0);
         m.SetSelfIllumColorOn(TRUE);
         m.SetSelfIllumColor(Color(0.0f, 1.0f, 0.0f), 0);
     },
     {},
     0xFF000272,
     true,
     7,
     0x20,
     0x700000,
     255,
     AlphaModeNone},
    {"constant, wire, two-sided",
     [](StdMat &m) {
         // The three switches are checked together: they turn the low flag digit from 2 into D and
         // change the shade, cull and render modes at once.
         m.SetShading(SHADE_CONST);
         m.SetWire(TRUE);
         m.SetTwoSided(TRUE);
     },
     {},
     0xFF00026D,
     false,
     3,
     0x8,
     0x300000,
     255,
     AlphaModeNone},
    {"generic opaque", nullptr, Generic(0.0f, 0.0f, FALSE), 0x261, false, 3, 0x20, 0x700000, 0, AlphaModeNone},
    {"generic a quarter transparent", nullptr, Generic(0.25f, 0.0f, FALSE), 0x40800261, false, 3, 0x20, 0x700000, 0,
     AlphaModeNone},
    {"generic self-illuminated", nullptr, Generic(0.0f, 1.0f, FALSE), 0x260, false, 1, 0x20, 0x700000, 0,
     AlphaModeNone},
    {"generic self-illumination colour", nullptr, Generic(0.0f, 1.0f, TRUE), 0x271, true, 3, 0x20, 0x700000, 0,
     AlphaModeNone},
};

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class MaterialsTest : public ConvertTest {};

TEST_F(MaterialsTest, EachKindOfMaterialGivesItsEngineFieldsAndChunk) {
    // Only red is dimmed, so a channel mix-up or a missing scale shows up. It must be set before
    // the export, which reads it while computing the ambient colour.
    theExportContext->sceneAmbient = Vector3{0.5f, 1.0f, 1.0f};
    for (const MaterialCase &c : kCases) {
        SCOPED_TRACE(c.debugName);
        Mtl *material;
        if (c.setUp) {
            StdMat *standard = host_.AddStandardMaterial(c.debugName);
            // Common values for the standard rows. They are set before the row's own function
            // runs, so that a row can override them.
            standard->SetAmbient(Color(0.2f, 0.4f, 0.6f), 0);
            standard->SetDiffuse(Color(1.0f, 0.5f, 0.0f), 0);
            standard->SetSpecular(Color(0.1f, 0.1f, 0.1f), 0);
            standard->SetShininess(0.25f, 0);
            standard->SetShinStr(0.75f, 0);
            c.setUp(*standard);
            material = standard;
        } else {
            material = host_.AddGenericMaterial(c.debugName, Class_ID(0x1234, 0), c.generic);
        }
        MaterialRecord *record = Record(material);

        // The preview pass comes first because it creates the engine material that the next checks
        // read.
        ASSERT_EQ(ExportMaterial(record, 1), 1);
        Material *engine = record->engineMaterial;
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(GetMaterialShadeMode(engine), c.shadeMode);
        EXPECT_EQ(GetMaterialCullMode(engine), c.cullMode);
        EXPECT_EQ(GetMaterialRenderMode(engine), c.renderMode);
        EXPECT_EQ(engine->alphaLevel, c.alphaLevel);
        EXPECT_EQ(engine->alphaMode, c.alphaMode);
        // Ambient is scaled by the scene's ambient light (red halved) before rounding: 0.1 x 255 = 25.5.
        EXPECT_EQ(engine->ambient[0], 26.0f);
        EXPECT_EQ(engine->ambient[1], 102.0f);
        EXPECT_EQ(engine->diffuse[1], 128.0f);
        EXPECT_EQ(engine->emissive[1], c.selfIllumField ? 255.0f : 0.0f);
        // The engine name holds at most 31 characters, so the 38-character "opacity out of range
        // stays in its byte" is cut here. The chunk keeps the whole name, as the last check of the
        // loop shows.
        EXPECT_EQ(std::string(engine->name), std::string(c.debugName).substr(0, 31));
        if (c.setUp) {
            // The host's shininess is a fraction and the engine's a percentage: 0.25 becomes 25.
            // The strength is passed on unscaled.
            EXPECT_EQ(engine->shininess, 25.0f);
            EXPECT_EQ(engine->specularLevel, 0.75f);
            EXPECT_NE(engine->flags & MaterialFlagSpecular, 0u);
            // The record keeps the opacity on the 0 to 255 scale, after rounding and clamping: 0.5
            // gives 128 and -0.5 gives 0.
            EXPECT_EQ(record->opacity, float(c.alphaLevel));
        } else {
            EXPECT_EQ(engine->shininess, 0.0f);
            EXPECT_EQ(engine->flags & MaterialFlagSpecular, 0u);
        }

        // The header state belongs to the shared utility and this loop writes a file per row, so
        // each row starts from an empty one.
        theExporterUtility.fileHeader = FileHeaderState{};
        const kiro::reader::CheckResult check = WriteScene("one.scn", [&] {
            ExportMaterial(record, 0);
            // ExportMaterial does not enter its chunk in the file header; a caller that writes
            // single materials has to count each one itself.
            CountChunk(theExporterUtility.fileHeader, HDR_MATERIAL);
        });
        ASSERT_TRUE(check.ok) << check.message;
        const std::vector<uint8_t> bytes = ReadBack("one.scn");
        // The first chunk starts at byte 28: the four zero words from WriteScene take 16 bytes,
        // after the 12 of the file header.
        const kiro::reader::MaterialBody m = MaterialAt(bytes, 28);
        EXPECT_EQ(m.flags & ~0x180u, c.fileFlags);  // the key-block bits follow the material track
        EXPECT_EQ(m.standard, c.setUp != nullptr);
        // The chunk carries the ambient colour already scaled by the scene light, packed as
        // 0x00RRGGBB: 26, 102 and 153 are 0x1A, 0x66 and 0x99.
        EXPECT_EQ(m.ambient, 0x1A6699u);
        EXPECT_EQ(m.diffuse, 0xFF8000u);
        EXPECT_EQ(m.selfIllumination.has_value(), c.selfIllumField);
        if (c.selfIllumField) {
            EXPECT_EQ(*m.selfIllumination, 0x00FF00u);
        }
        // Specular colour, shininess and strength are stored for standard materials only; a
        // generic chunk has no room for them.
        if (m.standard) {
            EXPECT_EQ(m.specular, 0x1A1A1Au);
            EXPECT_EQ(m.shininess, 25.0f);
            EXPECT_EQ(m.shininessStrength, 0.75f);
        }
        EXPECT_EQ(m.textureSlots, 0u);
        EXPECT_EQ(m.name, c.debugName);
    }
}

// The two layouts byte for byte: a generic material's slot word directly follows its diffuse colour.
TEST_F(MaterialsTest, ChunkBytesOfBothLayouts) {
    StdMat *steel = host_.AddStandardMaterial("St");
    steel->SetAmbient(Color(0.0f, 0.0f, 0.0f), 0);
    steel->SetDiffuse(Color(1.0f, 0.0f, 0.0f), 0);
    steel->SetSpecular(Color(0.0f, 0.0f, 1.0f), 0);
    steel->SetShininess(0.5f, 0);
    steel->SetShinStr(1.0f, 0);
    // The fixture's scene light is white, so here the ambient colour is written unscaled: 0.2 x
    // 255 = 51 = 0x33.
    Mtl *paint = host_.AddGenericMaterial("G", Class_ID(0x77, 0), Generic(0.0f, 0.0f, FALSE));
    MaterialRecord *a = Record(steel);
    MaterialRecord *b = Record(paint);
    theExporterUtility.SingleObjectSave = 1;  // as a .msh is written: no key blocks
    WriteScene("two.scn", [&] {
        ExportMaterial(a, 0);
        ExportMaterial(b, 0);
        CountChunk(theExporterUtility.fileHeader, HDR_MATERIAL);
        CountChunk(theExporterUtility.fileHeader, HDR_MATERIAL);
    });
    const std::vector<uint8_t> bytes = ReadBack("two.scn");
    // Sizes include the 8-byte chunk header. The standard layout is 8 + 7 words of 4 + a length
    // byte + 2 letters = 39; the generic one lacks three words and has one letter, 8 + 16 + 1 + 1
    // = 26. Words are little-endian, so a colour shows its blue byte first. The second chunk
    // follows without padding.
    const std::vector<uint8_t> expected = {
        'M',  'A',  'T',  1,    39, 0, 0, 0,  // header, size 39
        0x62, 0x02, 0x00, 0xFF,               // flags
        0x00, 0x00, 0x00, 0x00,               // ambient
        0x00, 0x00, 0xFF, 0x00,               // diffuse 0x00FF0000
        0xFF, 0x00, 0x00, 0x00,               // specular 0x000000FF
        0x00, 0x00, 0x48, 0x42,               // 50.0f
        0x00, 0x00, 0x80, 0x3F,               // 1.0f
        0x00, 0x00, 0x00, 0x00,               // slots
        2,    'S',  't',                      // name
        'M',  'A',  'T',  1,    26, 0, 0, 0,  // header, size 26
        0x61, 0x02, 0x00, 0x00,               // flags 0x261
        0x99, 0x66, 0x33, 0x00,               // ambient 0x00336699
        0x00, 0x80, 0xFF, 0x00,               // diffuse 0x00FF8000
        0x00, 0x00, 0x00, 0x00,               // slots
        1,    'G',
    };
    ASSERT_EQ(bytes.size(), 28 + expected.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 28, bytes.end()), expected);
}

// Which sub-maps become texture numbers: channel kinds, switched-off channels, the reflection map's
// log entry and the maps that only count beside a diffuse map.
TEST_F(MaterialsTest, MapKindRules) {
    // For the standard material class the channel decides the kind, and a channel without one,
    // such as ID_BU, gives 0. A class ID of zero also gives 0, while another class counts as
    // diffuse even at sub-map 7.
    EXPECT_EQ(GetMapKind(Class_ID(DMTL_CLASS_ID, 0), ID_DI), MAP_DIFFUSE);
    EXPECT_EQ(GetMapKind(Class_ID(DMTL_CLASS_ID, 0), ID_OP), MAP_OPACITY);
    EXPECT_EQ(GetMapKind(Class_ID(DMTL_CLASS_ID, 0), ID_RL), MAP_REFLECTION);
    EXPECT_EQ(GetMapKind(Class_ID(DMTL_CLASS_ID, 0), ID_BU), 0u);
    EXPECT_EQ(GetMapKind(Class_ID(0, 0), 0), 0u);
    EXPECT_EQ(GetMapKind(Class_ID(0x99, 3), 7), MAP_DIFFUSE);

    // Slot words hold one texture number per byte: diffuse lowest, then opacity, then reflection,
    // with 0 for none. So 0x000201 is diffuse 1 and opacity 2 with the reflection map dropped, and
    // 0x010000 is reflection 1. Opacity needs an active diffuse map, so a switched-off diffuse
    // channel also silences the opacity map.
    const struct {
        const char *debugName;
        bool diffuse, opacity, reflection, diffuseEnabled;
        uint32_t previewSlots, fileSlots;
        bool logged;
    } cases[] = {
        {"diffuse alone", true, false, false, true, 0x000001, 0x000001, false},
        {"opacity and reflection without diffuse", false, true, true, true, 0x010000, 0x010000, false},
        {"reflection alone", false, false, true, true, 0x010000, 0x010000, false},
        {"diffuse, opacity and reflection", true, true, true, true, 0x000201, 0x000201, true},
        {"diffuse channel switched off", true, true, false, false, 0x000000, 0x000000, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.debugName);
        // Texture numbers are positions in the shared table. Without emptying it, the second row
        // would no longer start at number 1 and the expected slots would be wrong.
        theExporterUtility.FreeAllRecords();
        StdMat *m = host_.AddStandardMaterial(c.debugName);
        // Row name and channel letter make each file name unique, so no two maps merge into one
        // texture.
        if (c.diffuse) m->SetSubTexmap(ID_DI, host_.AddBitmap(std::string("Z:\\maps\\") + c.debugName + "d.png"));
        if (c.opacity) m->SetSubTexmap(ID_OP, host_.AddBitmap(std::string("Z:\\maps\\") + c.debugName + "o.png"));
        if (c.reflection) m->SetSubTexmap(ID_RL, host_.AddBitmap(std::string("Z:\\maps\\") + c.debugName + "r.png"));
        m->SetSubTexmap(ID_BU, host_.AddBitmap("Z:\\maps\\bump.png"));  // a channel with no kind
        m->EnableMap(ID_DI, c.diffuseEnabled);
        MaterialRecord *record = Record(m);
        ASSERT_EQ(ExportMaterial(record, 1), 1);
        uint32_t slots = 0;
        // Reads the four slot bytes as one little-endian word, the form in which the engine
        // material and the chunk carry them.
        std::memcpy(&slots, record->textureSlots, 4);
        EXPECT_EQ(slots, c.previewSlots);
        EXPECT_EQ(record->engineMaterial->clientWord, c.previewSlots);
        ASSERT_EQ(record->log.count, c.logged ? 1 : 0);
        if (c.logged) {
            EXPECT_STREQ(static_cast<LogEntry *>(record->log.items[0])->text,
                         "The reflection map is not taken into account when the diffuse channel is assigned.");
        }

        const kiro::reader::CheckResult check = WriteScene("maps.scn", [&] {
            // Set inside the body, after the file has been begun, so that nothing from an earlier
            // row is left when the file is finished. The flags must match those WriteScene derives
            // from the preferences, which are 0 here.
            theExporterUtility.fileHeader = FileHeaderState{HDR_BASE | HDR_TEXTURE_NAMES, 0};
            ExportMaterial(record, 0);
            CountChunk(theExporterUtility.fileHeader, HDR_MATERIAL);
        });
        ASSERT_TRUE(check.ok) << check.message;
        const std::vector<uint8_t> bytes = ReadBack("maps.scn");
        EXPECT_EQ(MaterialAt(bytes, 28).textureSlots, c.fileSlots);
        // Every texture the chunk names is marked for its TEX chunk.
        for (int i = 0; i < theExporterUtility.textures.Count(); ++i) {
            // Numbers are the table index plus one, so an empty slot of 0 never matches a texture.
            const bool named = ((c.fileSlots >> 0) & 0xFF) == uint32_t(i + 1) ||
                               ((c.fileSlots >> 8) & 0xFF) == uint32_t(i + 1) ||
                               ((c.fileSlots >> 16) & 0xFF) == uint32_t(i + 1);
            EXPECT_EQ((theExporterUtility.textures[i]->flags & TEX_USED) != 0, named) << i;
        }
    }
}

// Two materials with the same file as diffuse map share one number; the same file as an opacity map
// is a texture of its own.
// One image file (its whole path, letter case aside) is one texture of each map kind; a file of the same
// name in another folder is another image, with a number of its own.
TEST_F(MaterialsTest, SharedMapFilesShareTextureNumbers) {
    StdMat *a = host_.AddStandardMaterial("A");
    StdMat *b = host_.AddStandardMaterial("B");
    StdMat *c = host_.AddStandardMaterial("C");
    a->SetSubTexmap(ID_DI, host_.AddBitmap("Z:\\one\\wood.png"));
    b->SetSubTexmap(ID_DI, host_.AddBitmap("Z:\\ONE\\WOOD.png"));
    b->SetSubTexmap(ID_OP, host_.AddBitmap("Z:\\one\\wood.png"));
    c->SetSubTexmap(ID_DI, host_.AddBitmap("Z:\\two\\wood.png"));
    // The export order fixes the numbers: A must come first for its file to be texture 1.
    ExportMaterial(Record(a), 1);
    MaterialRecord *rb = Record(b);
    ExportMaterial(rb, 1);
    MaterialRecord *rc = Record(c);
    ExportMaterial(rc, 1);
    // Number 1 is the first folder's file as diffuse map, shared by A and B despite the letter
    // case; 2 is that file as B's opacity map; 3 is the second folder's file.
    EXPECT_EQ(theExporterUtility.textures.Count(), 3);
    EXPECT_EQ(rb->textureSlots[0], 1);
    EXPECT_EQ(rb->textureSlots[1], 2);
    EXPECT_EQ(rc->textureSlots[0], 3);
}

// A generic material with several maps names its first, and a texture number that does not fit its
// byte is left out instead of spilling into the opacity byte.
TEST_F(MaterialsTest, TextureNumbersStayInTheirBytes) {
    Mtl *generic = host_.AddGenericMaterial("Multi", Class_ID(0x55, 0));
    generic->SetSubTexmap(0, host_.AddBitmap("Z:\\m\\first.png"));   // number 1
    generic->SetSubTexmap(1, host_.AddBitmap("Z:\\m\\second.png"));  // number 2: 1 | 2 would name a third
    MaterialRecord *record = Record(generic);
    ExportMaterial(record, 1);
    EXPECT_EQ(record->engineMaterial->clientWord, 1u);

    // The two maps above both hold table entries, though the material names only the first, so 255
    // fillers bring the count to 257 and make the next texture 258.
    for (int i = 0; i < 255; ++i)
        theExporterUtility.AddTextureRecord(theExporterUtility.textures,
                                            host_.AddBitmap("Z:\\f\\" + std::to_string(i) + ".png"), MAP_DIFFUSE);
    ASSERT_EQ(theExporterUtility.textures.Count(), 257);
    StdMat *late = host_.AddStandardMaterial("Late");
    late->SetSubTexmap(ID_DI, host_.AddBitmap("Z:\\m\\late.png"));  // number 258
    MaterialRecord *lateRecord = Record(late);
    ExportMaterial(lateRecord, 1);
    // 258 is 0x102: stored whole, it would read as diffuse texture 2 and opacity texture 1. The
    // slot stays 0 instead.
    EXPECT_EQ(lateRecord->engineMaterial->clientWord, 0u);
    ASSERT_EQ(lateRecord->log.count, 1) << "the lost texture is told on the Log page";
    EXPECT_STREQ(static_cast<const LogEntry *>(lateRecord->log.items[0])->text,
                 "The texture late.png is texture 258, beyond the 255 a material can name: the material is shown and "
                 "written without it.");
}

// File indices over the table, the unused material unticked after the preview, and the header's count.
TEST_F(MaterialsTest, TableGivesFileIndices) {
    MaterialRecord *used = Record(host_.AddStandardMaterial("Used"));
    // Recorded without MAT_USED but still ticked, unlike the next one, which is used but unticked.
    MaterialRecord *unused = Record(host_.AddStandardMaterial("Unused"), 0);
    MaterialRecord *unticked = Record(host_.AddStandardMaterial("Unticked"));
    unticked->flags &= ~NODE_EXPORT;
    MaterialRecord *last = Record(host_.AddStandardMaterial("Last"));

    // Indices count only the ticked materials, so the unticked one gets -1 and leaves no gap. The
    // unused one still takes index 1 and gets an engine material in this pass; its tick is cleared
    // for the next.
    ExportMaterials(nullptr, 1);
    EXPECT_EQ(used->fileIndex, 0);
    EXPECT_EQ(unused->fileIndex, 1);
    EXPECT_EQ(unused->flags & NODE_EXPORT, 0u);
    EXPECT_NE(unused->engineMaterial, nullptr);
    EXPECT_EQ(unticked->fileIndex, -1);
    EXPECT_EQ(last->fileIndex, 2);
    EXPECT_EQ(unticked->engineMaterial, nullptr);
    EXPECT_EQ(scene_->materials.count, 3);

    // Starts empty and is filled by the export with the records it wrote, in file order. The
    // caller owns the item array and frees it below.
    List written{};
    // Relies on the preview having unticked the unused material: only two chunks are written, and
    // the last material moves from index 2 to 1. ExportMaterials counts its chunks itself, so the
    // body does not call CountChunk.
    const kiro::reader::CheckResult check = WriteScene("table.scn", [&] { ExportMaterials(&written, 0); });
    ASSERT_TRUE(check.ok) << check.message;
    EXPECT_EQ(check.frame->chunkCount, 2u);
    ASSERT_EQ(written.count, 2);
    EXPECT_EQ(written.items[0], used);
    EXPECT_EQ(written.items[1], last);
    EXPECT_EQ(last->fileIndex, 1);
    FreeMemory(written.items);
}

// An animated material carries its key block in a scene, but not in a single-object file.
TEST_F(MaterialsTest, AnimatedMaterialCarriesKeyBlock) {
    StdMat *pulse = host_.AddStandardMaterial("Pulse");
    // Two keys with different opacities, 1.0 at time 0 and 0.5 at 800, so that the value really
    // changes over time and gives the export something to store as keys.
    pulse->SetController(StdMatValue::Opacity,
                         host_controllers::Keyed(Class_ID(HYBRIDINTERP_FLOAT_CLASS_ID, 0), CTRL_FLOAT_CLASS_ID,
                                                 {host_controllers::Step(host_controllers::FloatKey(0, 1.0f)),
                                                  host_controllers::FloatKey(800, 0.5f)}));
    MaterialRecord *record = Record(pulse);
    kiro::reader::CheckResult check = WriteScene("keys.scn", [&] {
        ExportMaterial(record, 0);
        CountChunk(theExporterUtility.fileHeader, HDR_MATERIAL);
    });
    ASSERT_TRUE(check.ok) << check.message;
    EXPECT_NE(check.frame->flags & HDR_SAMPLED_KEYS, 0u);
    ASSERT_TRUE(check.frame->chunks[0].claimsKeyBlock);

    // The first file left its flags, HDR_SAMPLED_KEYS among them, in the shared header state, so
    // it is cleared before the second.
    theExporterUtility.fileHeader = FileHeaderState{};
    // The same record is written again with only this switch changed, so the missing key block can
    // come from nothing else. The fixture's SetUp puts the switch back to 0 for the next test.
    theExporterUtility.SingleObjectSave = 1;
    check = WriteScene("single.scn", [&] {
        ExportMaterial(record, 0);
        CountChunk(theExporterUtility.fileHeader, HDR_MATERIAL);
    });
    ASSERT_TRUE(check.ok) << check.message;
    EXPECT_FALSE(check.frame->chunks[0].claimsKeyBlock);
}

}  // namespace
}  // namespace convert_test
