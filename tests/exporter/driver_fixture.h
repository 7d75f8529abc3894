// Shared set-up of the scene driver tests: a host scene recorded by the exporter's own walk, an engine
// preview (main and bones scenes with the key group in the main scene's client word), a scripted
// desktop for the save dialog and message boxes, and a scratch folder for the files written.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <maxapi.h>

#include "animation/key_track.h"
#include "common/png_io.h"
#include "convert/bone_convert.h"
#include "kiro_testing/desktop_test.h"
#include "kiro_testing/host_scene.h"
#include "preview_engine.h"
#include "reader/check.h"
#include "recorded_nodes.h"
#include "scene/record_tables.h"
#include "scratch_folder.h"
#include "state/exporter_utility.h"

namespace driver_test {

// The question the exporter asks after a scene file is saved, as its message box shows it.
inline constexpr const char *kWizardQuestion = "Would you like to run the Kiro publish wizard ?";

class DriverTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        utility.ResetExporter(nullptr);
        utility.ip = &scene.Host();
        utility.context.boneSampleRate = 1;
        utility.context.trueColor = 1;  // what the engine reports
        RootBoneSeen = 0;
        BoneCounter = 0;
        SetTicksPerFrame(160);
    }
    void TearDown() override {
        if (previewStarted_) EndPreviewEngine(utility.context);
        FreeKeyTracks(utility.nodeTracks);
        FreeKeyTracks(utility.boneTracks);
        utility.FreeAllRecords();
        utility.ip = nullptr;
        utility.context.preferences = 0;
        ScratchFolderTest::TearDown();
    }

    // The engine, the key group and the two preview scenes, as the preview dialog makes them.
    void StartPreview() {
        previewStarted_ = true;
        StartPreviewEngine(utility.context, group_);
    }

    // Records the host scene and builds the preview from it.
    int32_t BuildPreview() {
        utility.RecordHostScene();
        StartPreview();
        return utility.ExportScene(1);
    }

    // The engine node of a record's engine object, by the record's kind.
    static NodeHeader *EngineNode(const NodeRecord *record) {
        if (record == nullptr || record->engineObject == nullptr) return nullptr;
        switch (record->kindFlags & NODE_KIND_MASK) {
        case NODE_MESH:
        case NODE_DUMMY: return &static_cast<EngineMesh *>(record->engineObject)->node;
        case NODE_CAMERA: return &static_cast<Camera *>(record->engineObject)->node;
        case NODE_LIGHT: return &static_cast<Light *>(record->engineObject)->node;
        default: return nullptr;
        }
    }

    // Writes an image file of one texel colour; its Win32 path.
    std::string WriteSolidImage(const std::string &name, int width, int height, uint32_t texel) {
        const std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), texel);
        EXPECT_TRUE(WritePngPixels(PosixPath(name), pixels.data(), width, height));
        return Win32Path(name);
    }

    // The scene file command as the toolbar gives it: the save dialog picks name, the wizard question
    // gets wizardAnswer (none asked when 0).
    int32_t SaveScene(const std::string &name, int wizardAnswer = IDNO) {
        kiro::testing::QueueSaveFileAnswer(Win32Path(name));
        if (wizardAnswer != 0) {
            kiro::testing::QueueMessageBoxAnswer(wizardAnswer, kWizardQuestion, "KiRo");
        }
        return utility.ExportScene(0);
    }

    // The file read back by kirocheck with every whole-file rule, which it must pass.
    kiro::reader::CheckResult Check(const std::string &name) const {
        kiro::reader::CheckResult result = kiro::reader::CheckFile(
            PosixPath(name), kiro::reader::BodyReaderRegistry::BuiltIn(), kiro::reader::CheckDepth::WholeFile);
        EXPECT_TRUE(result.ok) << name << ": " << result.message;
        return result;
    }
    static std::vector<std::string> Tags(const kiro::reader::CheckResult &result) {
        std::vector<std::string> tags;
        if (!result.frame) return tags;
        for (const kiro::reader::Chunk &chunk : result.frame->chunks) tags.push_back(kiro::reader::TagText(chunk.tag));
        return tags;
    }

    kiro::testing::HostScene scene;
    ExporterUtility &utility = theExporterUtility;
    KfGroup *group_ = nullptr;

private:
    bool previewStarted_ = false;
};

}  // namespace driver_test
