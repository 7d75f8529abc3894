// Shared set-up of the bone tests: a host scene recorded into the exporter's tables, a scripted
// desktop for the error boxes, an engine preview (main and bones scenes, a key group) started on
// demand, and .act files written through the file frame and read back by kirocheck.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "animation/key_emitter.h"
#include "convert/bone_convert.h"
#include "convert/bone_motion.h"
#include "format/file_frame.h"
#include "kiro_testing/desktop_test.h"
#include "kiro_testing/host_scene.h"
#include "preview_engine.h"
#include "reader/bon_body.h"
#include "reader/check.h"
#include "recorded_nodes.h"
#include "scene/record_tables.h"
#include "scratch_folder.h"
#include "state/exporter_utility.h"

namespace bones_test {

// A bone chunk as kirocheck read it back: its object header and its body.
struct ReadBone {
    kiro::reader::ObjectHeader object;
    kiro::reader::BoneBody body;
};

class BonesTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        utility.ResetExporter(nullptr);
        utility.ip = &scene.Host();
        utility.context.boneSampleRate = 1;
        utility.BoneKeysWanted = 0;
        RootBoneSeen = 0;
        BoneCounter = 0;
        SetTicksPerFrame(160);
    }
    void TearDown() override {
        FreeKeyTracks(utility.boneTracks);
        if (previewStarted_) EndPreviewEngine(utility.context);
        utility.FreeAllRecords();
        utility.ip = nullptr;
        ScratchFolderTest::TearDown();
    }

    void Record() { utility.RecordHostScene(); }

    void StartPreview() {
        previewStarted_ = true;
        StartPreviewEngine(utility.context, group_);
    }

    // What the scene driver does with the bones while it builds the preview.
    void BuildPreviewBones() {
        for (int i = 0; i < utility.GetNodeCount(); ++i) {
            NodeRecord *record = utility.GetNodeRecordAt(i);
            const uint32_t kind = record->kindFlags & NODE_KIND_MASK;
            if (kind == NODE_ROOT_BONE || kind == NODE_BONE) ExportBone(record, 1);
        }
        SampleBoneMotion();
        for (int32_t i = 0; i < utility.boneTracks.count; ++i) {
            ExportBoneKeys(static_cast<KeyTrack *>(utility.boneTracks.items[i]), 1);
        }
    }

    // Writes an .act file of the BON chunks of every bone record (ExportBone mode 0) and reads it
    // back; the file must pass kirocheck whole.
    std::vector<ReadBone> WriteMotionFile(const std::string &name = "motion.act") {
        OutputFile &file = utility.context.outputFile;
        FileHeaderState header;
        EXPECT_TRUE(BeginExportFile(file, Win32Path(name).c_str(), Tag::MOT, HDR_ACT_BASE, header));
        WriteU32(file, 30);
        for (int i = 0; i < utility.GetNodeCount(); ++i) {
            NodeRecord *record = utility.GetNodeRecordAt(i);
            const uint32_t kind = record->kindFlags & NODE_KIND_MASK;
            if ((kind == NODE_ROOT_BONE || kind == NODE_BONE) && ExportBone(record, 0)) {
                CountChunk(header, HDR_SKELETON);
            }
        }
        EXPECT_TRUE(FinishExportFile(file, header));
        const kiro::reader::CheckResult result = kiro::reader::CheckFile(PosixPath(name));
        EXPECT_TRUE(result.ok) << result.message;
        std::vector<ReadBone> bones;
        if (!result.ok) return bones;
        const std::vector<uint8_t> bytes = ReadBack(name);
        for (const kiro::reader::Chunk &chunk : result.frame->chunks) {
            EXPECT_TRUE(chunk.bodyChecked);
            const size_t begin = static_cast<size_t>(chunk.offset) + 20;
            kiro::reader::ByteReader body(std::span<const uint8_t>(bytes).subspan(begin, chunk.size - 20), begin,
                                          "BON chunk");
            bones.push_back(ReadBone{chunk.object, kiro::reader::ReadBoneBody(body, chunk.object)});
        }
        return bones;
    }

    static float Bits(uint32_t bits) { return std::bit_cast<float>(bits); }

    kiro::testing::HostScene scene;
    ExporterUtility &utility = theExporterUtility;
    KfGroup *group_ = nullptr;

private:
    bool previewStarted_ = false;
};

// A bone transform: a turn about an axis, then a translation.
inline Matrix3 Pose(float angle, const Point3 &axis, const Point3 &translation) {
    Matrix3 tm;
    tm.SetRotate(QFromAngAxis(angle, axis));
    tm.SetTrans(translation);
    return tm;
}

inline Matrix3 At(float x, float y, float z) { return TransMatrix(Point3(x, y, z)); }

}  // namespace bones_test
