// Shared set-up of the camera, dummy and light converter tests: a host scene the test builds, an
// engine with the preview's main scene and key group, records made by the exporter's own walk step,
// and a scene file written through the file frame and read back by kirocheck.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <dummy.h>
#include <genlight.h>
#include <maxapi.h>

#include "animation/key_emitter.h"
#include "animation/node_tracks.h"
#include "format/file_frame.h"
#include "kiro_testing/desktop_test.h"
#include "kiro_testing/host_scene.h"
#include "reader/check.h"
#include "scene/records.h"
#include "scratch_folder.h"
#include "state/exporter_utility.h"

namespace placed_test {

using Bytes = std::vector<uint8_t>;

class PlacedObjectTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        theExportContext = &theExporterUtility.context;
        InitEngine3D();
        ASSERT_EQ(KfInit(), 1);
        group_ = KfGroupCreate();
        scene_ = CreateScene();
        scene_->clientData = group_;  // where the preview keeps its key group
        theExportContext->mainScene = scene_;
        theExporterUtility.ip = &host_.Host();
        theExporterUtility.fileHeader = FileHeaderState{};
        host_.Host().SetAnimRange(Interval(0, 30 * 160));
    }
    void TearDown() override {
        FreeKeyTracks(theExporterUtility.nodeTracks);
        theExporterUtility.FreeAllRecords();
        theExporterUtility.ip = nullptr;
        theExportContext->mainScene = nullptr;
        KfRelease();
        DeleteWholeScene(scene_);
        ScratchFolderTest::TearDown();
    }

    // The record the walk makes for node (null when it refuses it).
    NodeRecord *Record(INode *node, uint32_t kind) {
        theExporterUtility.AddNodeRecord(theExporterUtility.nodes, node, kind);
        return theExporterUtility.FindNodeRecord(node);
    }

    static KeyTrack *Track(const NodeRecord *record, int slot) { return NodeTrackAt(record->keyTrack[slot]); }

    // A .scn holding what write() puts in it, checked by kirocheck; the bytes after the scene header.
    Bytes WriteScene(const std::function<void()> &write, uint32_t headerBit,
                     kiro::reader::CheckResult *check = nullptr) {
        OutputFile &out = theExportContext->outputFile;
        FileHeaderState &header = theExporterUtility.fileHeader;
        EXPECT_TRUE(BeginExportFile(out, Win32Path("scene.scn").c_str(), Tag::SCN, HDR_BASE, header));
        for (int i = 0; i < 4; ++i) WriteU32(out, 0);
        write();
        CountChunk(header, headerBit);
        EXPECT_TRUE(FinishExportFile(out, header));
        const Bytes bytes = ReadBack("scene.scn");
        kiro::reader::CheckResult result = kiro::reader::CheckBytes(bytes);
        EXPECT_TRUE(result.ok) << result.message;
        if (check != nullptr) *check = std::move(result);
        return bytes.size() > 28 ? Bytes(bytes.begin() + 28, bytes.end()) : Bytes();
    }

    static uint32_t U32(const Bytes &b, size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    }
    static uint16_t U16(const Bytes &b, size_t at) {
        uint16_t v = 0;
        std::memcpy(&v, b.data() + at, 2);
        return v;
    }
    static float F32(const Bytes &b, size_t at) { return std::bit_cast<float>(U32(b, at)); }

    // An engine mesh of the preview scene, as the mesh converter leaves one.
    EngineMesh *SceneMesh(const char *name) {
        const Vector3 unit{1.0f, 1.0f, 1.0f};
        EngineMesh *mesh = CubeCreate(4.0f, &unit, 0x808080);
        SetMeshName(mesh, name);
        ActivateMesh(mesh);
        return AssignMeshToScene(scene_, mesh, 0);
    }

    static bool Lights(const EngineMesh *mesh, const Light *light) {
        for (Light **l = mesh->lights; l != nullptr && *l != nullptr; ++l) {
            if (*l == light) return true;
        }
        return false;
    }

    kiro::testing::HostScene host_;
    Scene *scene_ = nullptr;
    KfGroup *group_ = nullptr;
};

inline std::vector<std::string> Notes(const NodeRecord &record) {
    std::vector<std::string> notes;
    for (int32_t i = 0; i < record.log.count; ++i)
        notes.emplace_back(static_cast<LogEntry *>(record.log.items[i])->text);
    return notes;
}

inline uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

}  // namespace placed_test
