// Shared set-up of the scene driver tests: a host scene recorded by the exporter's own walk, an engine
// preview (main and bones scenes with the key group in the main scene's client word), a scripted
// desktop for the save dialog and message boxes, and a scratch folder for the files written.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include <maxapi.h>

#include "animation/key_track.h"
#include "convert/bone_convert.h"
#include "kiro_testing/desktop_test.h"
#include "kiro_testing/host_scene.h"
#include "plugin/exporter_utility.h"
#include "scene/record_tables.h"

namespace driver_test {

class DriverTest : public kiro::testing::ScriptedDesktopTest {
protected:
    void SetUp() override {
        ScriptedDesktopTest::SetUp();
        utility.ResetExporter(nullptr);
        utility.ip = &scene.Host();
        utility.context.boneSampleRate = 1;
        utility.context.trueColor = 1;  // what the engine reports
        RootBoneSeen = 0;
        BoneCounter = 0;
        SetTicksPerFrame(160);
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // One folder per process and test, with a space, as users' folders have.
        folder_ = std::filesystem::path(::testing::TempDir()) / ("kiro driver " + std::to_string(getpid())) /
                  (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        if (previewStarted_) {
            KfRelease();
            if (utility.context.bonesScene != nullptr) DeleteWholeScene(utility.context.bonesScene);
            if (utility.context.mainScene != nullptr) DeleteWholeScene(utility.context.mainScene);
            ReleaseEngine3D();
            utility.context.mainScene = utility.context.bonesScene = nullptr;
            utility.context.currentSkeleton = nullptr;
        }
        for (List *list : {&utility.nodeTracks, &utility.boneTracks}) {
            for (int32_t i = 0; i < list->count; ++i) FreeKeyTrack(static_cast<KeyTrack *>(list->items[i]));
            FreeMemory(list->items);
            InitList(list);
        }
        utility.FreeAllRecords();
        utility.ip = nullptr;
        utility.context.preferences = 0;
        ScriptedDesktopTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(folder_.parent_path(), ignored);
    }

    // The engine, the key group and the two preview scenes, as the preview dialog makes them.
    void StartPreview() {
        InitEngine3D();
        ASSERT_EQ(KfInit(), 1);
        group_ = KfGroupCreate();
        utility.context.mainScene = CreateScene();
        utility.context.mainScene->clientData = group_;
        utility.context.bonesScene = CreateScene();
        previewStarted_ = true;
    }

    // Records the host scene and builds the preview from it.
    int32_t BuildPreview() {
        utility.RecordHostScene();
        StartPreview();
        return utility.ExportScene(1);
    }

    NodeRecord *Node(const char *name) {
        const int index = FindNodeIndexByName(utility.nodes, name);
        return index >= 0 ? utility.GetNodeRecordAt(index) : nullptr;
    }

    // The engine node of a record's engine object, by the record's kind.
    static NodeHeader *EngineNode(const NodeRecord *record) {
        if (record == nullptr || record->engineObject == nullptr) return nullptr;
        switch (record->kindFlags & NODE_KIND_MASK) {
            case NODE_MESH:
            case NODE_DUMMY:
                return &static_cast<EngineMesh *>(record->engineObject)->node;
            case NODE_CAMERA:
                return &static_cast<Camera *>(record->engineObject)->node;
            case NODE_LIGHT:
                return &static_cast<Light *>(record->engineObject)->node;
            default:
                return nullptr;
        }
    }

    std::filesystem::path Folder() const { return folder_; }
    std::string Win32Path(const std::string &name) const {
        std::string path = "Z:" + (folder_ / name).string();
        for (char &c : path) {
            if (c == '/') c = '\\';
        }
        return path;
    }
    std::vector<uint8_t> ReadBytes(const std::string &name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string ReadText(const std::string &name) const {
        const std::vector<uint8_t> bytes = ReadBytes(name);
        return std::string(bytes.begin(), bytes.end());
    }

    kiro::testing::HostScene scene;
    ExporterUtility &utility = theExporterUtility;
    KfGroup *group_ = nullptr;

private:
    std::filesystem::path folder_;
    bool previewStarted_ = false;
};

}  // namespace driver_test
