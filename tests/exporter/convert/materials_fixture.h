// Shared set-up of the material and texture tests: a scripted desktop with a scratch folder on drive
// Z:, an engine with a main scene, the utility's tables and an open .scn to write chunks into.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "format/file_frame.h"
#include "kiro_testing/desktop_test.h"
#include "kiro_testing/host_scene.h"
#include "reader/check.h"
#include "reader/mat_body.h"
#include "reader/tex_body.h"
#include "scene/record_tables.h"
#include "scratch_folder.h"
#include "state/exporter_utility.h"
#include "ui/preferences.h"

namespace convert_test {

class ConvertTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        savedContext_ = theExportContext;
        theExportContext = &theExporterUtility.context;
        theExportContext->sceneAmbient = Vector3{1.0f, 1.0f, 1.0f};
        theExportContext->preferences = 0;
        theExporterUtility.fileHeader = FileHeaderState{};
        theExporterUtility.SingleObjectSave = 0;
        InitEngine3D();
        scene_ = CreateScene();
        theExportContext->mainScene = scene_;
    }
    void TearDown() override {
        DeleteWholeScene(scene_);
        ReleaseEngine3D();
        theExportContext->mainScene = nullptr;
        theExporterUtility.FreeAllRecords();
        theExportContext = savedContext_;
        ScratchFolderTest::TearDown();
    }

    // An image file of 0x00RRGGBB texels, row 0 at the top; PNG unless the name ends in .bmp or .tga.
    std::string WriteImage(const std::string &name, int width, int height, const std::vector<uint32_t> &texels) {
        std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
        for (size_t i = 0; i < texels.size(); ++i) {
            rgb[3 * i] = uint8_t(texels[i] >> 16);
            rgb[3 * i + 1] = uint8_t(texels[i] >> 8);
            rgb[3 * i + 2] = uint8_t(texels[i]);
        }
        const std::string path = PosixPath(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        if (name.ends_with(".bmp")) stbi_write_bmp(path.c_str(), width, height, 3, rgb.data());
        else if (name.ends_with(".tga")) stbi_write_tga(path.c_str(), width, height, 3, rgb.data());
        else stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3);
        return Win32Path(name);
    }
    std::string WriteSolid(const std::string &name, int width, int height, uint32_t texel) {
        return WriteImage(name, width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, texel));
    }

    // A mesh node using the material, recorded with the material marked used.
    MaterialRecord *Record(Mtl *material, uint32_t extraFlags = MAT_USED) {
        theExporterUtility.AddMaterialRecord(theExporterUtility.materials, material);
        const int index = FindRecordIndex(theExporterUtility.materials, material);
        EXPECT_GE(index, 0);
        MaterialRecord *record = theExporterUtility.materials[index];
        record->flags |= extraFlags;
        return record;
    }

    // Writes a .scn around the chunks the body writes, and checks it with kirocheck.
    template <typename Body>
    kiro::reader::CheckResult WriteScene(const std::string &name, Body body) {
        OutputFile &out = theExportContext->outputFile;
        FileHeaderState &header = theExporterUtility.fileHeader;
        uint32_t base = HDR_BASE;
        if (!(theExportContext->preferences & PREF_INSERT_TEXTURES)) base |= HDR_TEXTURE_NAMES;
        EXPECT_TRUE(BeginExportFile(out, Win32Path(name).c_str(), Tag::SCN, base, header));
        for (int i = 0; i < 4; ++i) WriteU32(out, 0);
        body();
        EXPECT_TRUE(FinishExportFile(out, header));
        return kiro::reader::CheckFile(PosixPath(name));
    }

    // The body of the MAT or TEX chunk whose tag is at offset in a written file.
    static kiro::reader::MaterialBody MaterialAt(const std::vector<uint8_t> &bytes, size_t offset) {
        kiro::reader::ByteReader body(std::span<const uint8_t>(bytes).subspan(offset + 8, ChunkSize(bytes, offset) - 8),
                                      offset + 8, "MAT");
        return kiro::reader::ReadMaterialBody(body);
    }
    static kiro::reader::TextureBody TextureAt(const std::vector<uint8_t> &bytes, size_t offset, bool byName) {
        kiro::reader::ByteReader body(std::span<const uint8_t>(bytes).subspan(offset + 8, ChunkSize(bytes, offset) - 8),
                                      offset + 8, "TEX");
        kiro::reader::TextureBody t = kiro::reader::ReadTextureBody(body, byName);
        body.ExpectEnd("TEX body");
        return t;
    }
    static size_t ChunkSize(const std::vector<uint8_t> &bytes, size_t offset) {
        return size_t(bytes.at(offset + 4)) | size_t(bytes.at(offset + 5)) << 8 | size_t(bytes.at(offset + 6)) << 16 |
               size_t(bytes.at(offset + 7)) << 24;
    }

    kiro::testing::HostScene host_;
    Scene *scene_ = nullptr;

private:
    ExportContext *savedContext_ = nullptr;
};

}  // namespace convert_test
