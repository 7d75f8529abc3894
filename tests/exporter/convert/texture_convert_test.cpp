// Textures: the preview image of a bitmap map (rounding, wrapping by size, the colour key where a
// diffuse and an opacity map meet) and the TEX chunk in both forms, read back by kirocheck.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "convert/material_convert.h"
#include "convert/texture_convert.h"
#include "format/file_routines.h"
#include "materials_fixture.h"
#include "png16.h"

namespace convert_test {
namespace {

class TexturesTest : public ConvertTest {
protected:
    // A standard material with the given diffuse and opacity maps (empty: none), exported for the
    // preview, then every texture.
    MaterialRecord *PreviewMaterial(const std::string &name, const std::string &diffuse, const std::string &opacity) {
        StdMat *m = host_.AddStandardMaterial(name);
        if (!diffuse.empty()) m->SetSubTexmap(ID_DI, host_.AddBitmap(diffuse));
        if (!opacity.empty()) m->SetSubTexmap(ID_OP, host_.AddBitmap(opacity));
        MaterialRecord *record = Record(m);
        EXPECT_EQ(ExportMaterial(record, 1), 1);
        return record;
    }
    static std::vector<uint32_t> Texels(const Texture *t) {
        return std::vector<uint32_t>(t->pixels, t->pixels + size_t(t->width) * t->height);
    }
};

// Every 8-bit value survives the host's 16-bit pixels (v x 257) and the rounding back to 8 bits, in
// each channel and each file format; row 0 is the top row.
TEST_F(TexturesTest, PreviewImageKeepsEveryChannelValue) {
    std::vector<uint32_t> texels;
    for (uint32_t v = 0; v < 256; ++v) texels.push_back((v << 16) | ((255 - v) << 8) | ((v * 7) & 0xFF));
    for (uint32_t v = 0; v < 256; ++v) texels.push_back(0x00FFFFFF - texels[v]);
    for (const char *file : {"ramp.png", "ramp.bmp", "ramp.tga"}) {
        SCOPED_TRACE(file);
        theExporterUtility.FreeAllRecords();
        MaterialRecord *record = PreviewMaterial(file, WriteImage(file, 256, 2, texels), "");
        ASSERT_EQ(ExportTextures(1), 1);
        TextureRecord *texture = theExporterUtility.textures[0];
        ASSERT_NE(texture->image, nullptr);
        EXPECT_EQ(texture->image->width, 256);
        EXPECT_EQ(texture->image->height, 2);
        EXPECT_EQ(texture->image->imageWidth, 256);
        EXPECT_EQ(texture->image->pitch, 1024);
        EXPECT_EQ(Texels(texture->image), texels);
        EXPECT_EQ(texture->fileSize, int32_t(std::filesystem::file_size(PosixPath(file))));
        EXPECT_EQ(record->engineMaterial->slots[0].texture, texture->image);
    }
}

// 16-bit channels round to nearest 8-bit values: c x 255 / 65536, ties to even (32768 is 127.5).
// Green carries 65535 - c, whose bytes were reckoned apart.
TEST_F(TexturesTest, SixteenBitChannelsRoundToNearest) {
    const struct {
        uint16_t channel;
        uint32_t expected, mirrored;
    } cases[] = {{0, 0, 255},       {128, 0, 254},     {129, 1, 254},     {385, 1, 253},   {386, 2, 253},
                 {32767, 127, 128}, {32768, 128, 127}, {32896, 128, 127}, {65279, 254, 1}, {65535, 255, 0}};
    std::vector<Rgb16> pixels;
    std::vector<uint32_t> expected;
    for (const auto &c : cases) {
        pixels.push_back(Rgb16{c.channel, uint16_t(65535 - c.channel), c.channel});
        expected.push_back((c.expected << 16) | (c.mirrored << 8) | c.expected);
    }
    WritePng16(PosixPath("deep.png"), int(std::size(cases)), 1, pixels);
    PreviewMaterial("Deep", Win32Path("deep.png"), "");
    ExportTextures(1);
    ASSERT_NE(theExporterUtility.textures[0]->image, nullptr);
    EXPECT_EQ(Texels(theExporterUtility.textures[0]->image), expected);
}

// Power-of-two images wrap; others keep their size and do not.
TEST_F(TexturesTest, WrapFollowsPowerOfTwoSize) {
    const struct {
        int width, height;
        bool wraps;
    } cases[] = {{64, 64, true}, {128, 32, true}, {100, 60, false}, {64, 60, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        theExporterUtility.FreeAllRecords();
        const std::string name = "w" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
        MaterialRecord *record = PreviewMaterial(name, WriteSolid(name, c.width, c.height, 0x123456), "");
        ExportTextures(1);
        const TextureSlot &slot = record->engineMaterial->slots[0];
        ASSERT_NE(slot.texture, nullptr);
        EXPECT_EQ(slot.width, c.width);
        EXPECT_EQ(slot.height, c.height);
        EXPECT_EQ((slot.mode & TextureSlotPowerOfTwo) != 0, c.wraps);
        EXPECT_NE(record->engineMaterial->flags & MeshTextureSlot0, 0u);
    }
}

// A diffuse and an opacity image meet in slot 1 as one keyed image, whichever of the two textures is
// loaded first; black in the opacity image keys the texel out.
TEST_F(TexturesTest, DiffuseAndOpacityMeetAsColorKeyedImage) {
    const std::vector<uint32_t> colour = {0x112233, 0x445566, 0x778899, 0xAABBCC};
    const std::vector<uint32_t> mask = {0xFFFFFF, 0x000000, 0x010000, 0x000000};
    const std::vector<uint32_t> keyed = {0x112233, 0x80000000, 0x778899, 0x80000000};
    for (bool opacityFirst : {false, true}) {
        SCOPED_TRACE(opacityFirst ? "opacity texture first" : "diffuse texture first");
        theExporterUtility.FreeAllRecords();
        const std::string d = WriteImage("colour.png", 2, 2, colour);
        const std::string o = WriteImage("mask.png", 2, 2, mask);
        if (opacityFirst) {
            // Another material's opacity map registers the file's opacity texture first.
            theExporterUtility.AddTextureRecord(theExporterUtility.textures, host_.AddBitmap(o), MAP_OPACITY);
        }
        MaterialRecord *record = PreviewMaterial(opacityFirst ? "B" : "A", d, o);
        ExportTextures(1);
        Material *m = record->engineMaterial;
        EXPECT_EQ(m->slots[0].texture, nullptr);
        ASSERT_NE(m->slots[1].texture, nullptr);
        EXPECT_EQ(Texels(m->slots[1].texture), keyed);
        EXPECT_EQ(m->flags & (MeshTextureSlot0 | MeshTextureSlot1), uint32_t(MeshTextureSlot1));
        int owners = 0;
        for (int i = 0; i < theExporterUtility.textures.Count(); ++i)
            owners += theExporterUtility.textures[i]->keyedImage == m->slots[1].texture;
        EXPECT_EQ(owners, 1);
        EXPECT_EQ(record->log.count, 0);
    }
}

// Two materials with the same pair share the one keyed image their record keeps.
TEST_F(TexturesTest, MaterialsSharingBothMapsShareTheKeyedImage) {
    const std::string d = WriteSolid("c.png", 2, 2, 0x336699);
    const std::string o = WriteSolid("m.png", 2, 2, 0xFFFFFF);
    MaterialRecord *a = PreviewMaterial("A", d, o);
    MaterialRecord *b = PreviewMaterial("B", d, o);
    ExportTextures(1);
    ASSERT_NE(a->engineMaterial->slots[1].texture, nullptr);
    EXPECT_EQ(a->engineMaterial->slots[1].texture, b->engineMaterial->slots[1].texture);
}

// Images of different sizes are not keyed: reading the smaller one as large as the other overran it.
// The diffuse image is drawn alone and the material's log says why.
TEST_F(TexturesTest, DifferentSizesAreNotKeyed) {
    for (bool largerMask : {false, true}) {
        SCOPED_TRACE(largerMask ? "larger opacity image" : "smaller opacity image");
        theExporterUtility.FreeAllRecords();
        const std::string d = WriteSolid(largerMask ? "d1.png" : "d2.png", 4, 4, 0x336699);
        const std::string o =
            WriteSolid(largerMask ? "o1.png" : "o2.png", largerMask ? 8 : 2, largerMask ? 8 : 2, 0xFFFFFF);
        MaterialRecord *record = PreviewMaterial(largerMask ? "L" : "S", d, o);
        ExportTextures(1);
        Material *m = record->engineMaterial;
        ASSERT_NE(m->slots[0].texture, nullptr);
        EXPECT_EQ(m->slots[0].texture, theExporterUtility.textures[0]->image);
        EXPECT_EQ(m->slots[1].texture, nullptr);
        EXPECT_EQ(m->flags & (MeshTextureSlot0 | MeshTextureSlot1), uint32_t(MeshTextureSlot0));
        ASSERT_EQ(record->log.count, 1);
        EXPECT_STREQ(
            static_cast<LogEntry *>(record->log.items[0])->text,
            "The opacity map is not taken into account: its image is not the size of the diffuse map's image.");
    }
}

// A map whose file is missing or is no image has no preview image; the missing file is measured -1.
TEST_F(TexturesTest, MissingOrUnreadableFileGivesNoImage) {
    std::filesystem::create_directories(PosixPath("x"));
    { std::ofstream(PosixPath("x/notes.png")) << "not an image"; }
    MaterialRecord *a = PreviewMaterial("A", Win32Path("x/gone.png"), "");
    MaterialRecord *b = PreviewMaterial("B", Win32Path("x/notes.png"), "");
    EXPECT_EQ(ExportTextures(1), 1);
    EXPECT_EQ(theExporterUtility.textures[0]->image, nullptr);
    EXPECT_EQ(theExporterUtility.textures[1]->image, nullptr);
    EXPECT_EQ(a->engineMaterial->slots[0].texture, nullptr);
    EXPECT_EQ(b->engineMaterial->slots[0].texture, nullptr);
    EXPECT_LE(theExporterUtility.textures[0]->fileSize, 0);
}

// The reflection map goes to slot 2, the environment map.
TEST_F(TexturesTest, ReflectionMapGoesToSlotTwo) {
    StdMat *m = host_.AddStandardMaterial("Chrome");
    m->SetSubTexmap(ID_RL, host_.AddBitmap(WriteSolid("env.png", 8, 8, 0x808080)));
    MaterialRecord *record = Record(m);
    ExportMaterial(record, 1);
    ExportTextures(1);
    EXPECT_EQ(record->engineMaterial->slots[2].texture, theExporterUtility.textures[0]->image);
    EXPECT_EQ(record->engineMaterial->slots[0].texture, nullptr);
}

// TEX chunks: the embedded file byte for byte, the name form, a file gone since its image was loaded
// (length 0xFFFFFFFF), and no chunk for a map without an image.
TEST_F(TexturesTest, ChunksInBothForms) {
    const std::string wood = WriteSolid("maps/wood.png", 4, 4, 0x8B5A2B);
    const std::string gone = WriteSolid("maps/gone.png", 2, 2, 0x000000);
    StdMat *m = host_.AddStandardMaterial("Wood");
    m->SetSubTexmap(ID_DI, host_.AddBitmap(wood));
    StdMat *n = host_.AddStandardMaterial("Gone");
    n->SetSubTexmap(ID_DI, host_.AddBitmap(gone));
    StdMat *none = host_.AddStandardMaterial("None");
    none->SetSubTexmap(ID_DI, host_.AddBitmap(Win32Path("maps/never.png")));
    for (Mtl *material : {static_cast<Mtl *>(m), static_cast<Mtl *>(n), static_cast<Mtl *>(none)})
        ExportMaterial(Record(material), 1);
    ExportTextures(1);  // loads the images, as the preview does
    std::filesystem::remove(PosixPath("maps/gone.png"));
    const std::vector<uint8_t> woodBytes = ReadBack("maps/wood.png");

    for (bool embed : {true, false}) {
        SCOPED_TRACE(embed ? "embedded" : "by name");
        theExportContext->preferences = embed ? PREF_INSERT_TEXTURES : 0;
        theExporterUtility.textures[0]->flags |= TEX_USED | (embed ? 0 : TEX_STORE_IN_FILE);
        const std::string file = embed ? "embed.scn" : "names.scn";
        const kiro::reader::CheckResult check = WriteScene(file, [&] { ExportTextures(0); });
        ASSERT_TRUE(check.ok) << check.message;
        EXPECT_EQ(check.frame->chunkCount, 2u);
        const std::vector<uint8_t> bytes = ReadBack(file);
        const kiro::reader::TextureBody first = TextureAt(bytes, 28, !embed);
        const kiro::reader::TextureBody second = TextureAt(bytes, 28 + ChunkSize(bytes, 28), !embed);
        EXPECT_EQ(first.number, 1u);
        EXPECT_EQ(second.number, 2u);
        EXPECT_EQ(first.flags, MAP_DIFFUSE | TEX_USED | (embed ? 0 : TEX_STORE_IN_FILE));
        EXPECT_EQ(theExporterUtility.textures[0]->flags & TEX_USED, 0u);  // cleared once written
        if (embed) {
            EXPECT_EQ(first.file, woodBytes);
            EXPECT_TRUE(second.missing);
            EXPECT_EQ(ChunkSize(bytes, 28 + ChunkSize(bytes, 28)), 20u);
        } else {
            EXPECT_EQ(first.name, "wood.png");
            EXPECT_EQ(second.name, "gone.png");
        }
    }
}

// Golden bytes of a name-form chunk.
TEST_F(TexturesTest, NameFormBytes) {
    StdMat *m = host_.AddStandardMaterial("M");
    m->SetSubTexmap(ID_OP, host_.AddBitmap(WriteSolid("a.png", 1, 1, 0xFFFFFF)));
    m->SetSubTexmap(ID_DI, host_.AddBitmap(WriteSolid("b.png", 1, 1, 0xFFFFFF)));
    ExportMaterial(Record(m), 1);
    TextureRecord *opacity = theExporterUtility.textures[1];
    ASSERT_EQ(opacity->flags & MAP_KIND_MASK, MAP_OPACITY);
    opacity->flags |= TEX_USED;
    WriteScene("one.scn", [&] {
        ExportTexture(opacity, 1, 0);
        CountChunk(theExporterUtility.fileHeader, HDR_TEXTURE);
    });
    const std::vector<uint8_t> bytes = ReadBack("one.scn");
    const std::vector<uint8_t> expected = {'T',  'E', 'X', 1, 22, 0, 0,   0,   0x00, 0x80, 0x02,
                                           0x00, 2,   0,   0, 0,  5, 'a', '.', 'p',  'n',  'g'};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 28, bytes.end()), expected);
}

// The preview measures the file and closes it again: the file is not shared, so a handle left open
// would make the scene's embed find no file.
TEST_F(TexturesTest, PreviewLeavesTheFileClosed) {
    StdMat *m = host_.AddStandardMaterial("M");
    m->SetSubTexmap(ID_DI, host_.AddBitmap(WriteSolid("open.png", 2, 2, 0x102030)));
    ExportMaterial(Record(m), 1);
    ExportTextures(1);
    HANDLE again = FileOpenRead(Win32Path("open.png").c_str());
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    if (again != INVALID_HANDLE_VALUE) FileClose(again);
    theExportContext->preferences = PREF_INSERT_TEXTURES;
    WriteScene("closed.scn", [&] { ExportTextures(0); });
    const std::vector<uint8_t> bytes = ReadBack("closed.scn");
    EXPECT_EQ(TextureAt(bytes, 28, false).file, ReadBack("open.png"));
}

// A file name longer than the length byte can count is cut to 255 characters, so the chunk holds
// what its byte says. The name routines split at '\' only; the file system also takes '/' and "..",
// which keeps the full path short.
TEST_F(TexturesTest, LongNameIsCutToItsLengthByte) {
    WriteSolid("d/long.png", 1, 1, 0);
    std::string name;
    while (name.size() < 300) name += "d/../";
    name += "d/long.png";
    StdMat *m = host_.AddStandardMaterial("M");
    m->SetSubTexmap(ID_DI, host_.AddBitmap(Win32Path("") + "\\" + name));
    ExportMaterial(Record(m), 1);
    const kiro::reader::CheckResult check = WriteScene("long.scn", [&] { ExportTextures(0); });
    ASSERT_TRUE(check.ok) << check.message;
    ASSERT_EQ(check.frame->chunkCount, 1u);
    const std::vector<uint8_t> bytes = ReadBack("long.scn");
    EXPECT_EQ(TextureAt(bytes, 28, true).name, name.substr(0, 255));
}

}  // namespace
}  // namespace convert_test
