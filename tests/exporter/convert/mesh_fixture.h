// Shared set-up of the mesh and skin conversion tests: a host scene recorded into the exporter's tables,
// an engine with a main scene for the preview, a scratch folder for chunks, and the chunk read back
// through kirocheck.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <iskin.h>
#include <phyexp.h>

#include "animation/key_track.h"
#include "convert/mesh_convert.h"
#include "convert/mesh_skin.h"
#include "format/file_frame.h"
#include "format/output_file.h"
#include "kiro_testing/desktop_test.h"
#include "kiro_testing/host_scene.h"
#include "reader/byte_reader.h"
#include "reader/msh_body.h"
#include "recorded_nodes.h"
#include "scene/names.h"
#include "scene/record_tables.h"
#include "scratch_folder.h"
#include "state/exporter_utility.h"

namespace meshes_test {

// One MSH chunk as written: its object header and its body as kirocheck reads them.
struct WrittenChunk {
    int32_t result = 0;
    std::vector<uint8_t> bytes;
    uint32_t flags = 0;
    uint16_t nodeIndex = 0;
    uint32_t link = 0;
    kiro::reader::MeshBody body;
};

class MeshTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        utility.ResetExporter(nullptr);
        utility.ip = &scene.Host();
        utility.SkinWanted = 0;
        utility.KeyTracksWanted = 0;
    }
    void TearDown() override {
        if (engineStarted_) {
            DeleteWholeScene(utility.context.mainScene);
            utility.context.mainScene = nullptr;
            ReleaseEngine3D();
        }
        FreeKeyTracks(utility.nodeTracks);
        utility.FreeAllRecords();
        utility.ip = nullptr;
        utility.context.preferences = 0;
        utility.SkinWanted = 0;
        utility.KeyTracksWanted = 0;
        ScratchFolderTest::TearDown();
    }

    void Record() { utility.RecordHostScene(); }

    // The engine and the preview's main scene.
    void StartEngine() {
        InitEngine3D();
        utility.context.mainScene = CreateScene();
        engineStarted_ = true;
    }

    // An engine skeleton in the main scene: the root, then each further bone under the one before.
    Skeleton *AddSkeleton(const std::vector<std::string> &names) {
        Skeleton *skeleton = CreateSkeleton();
        for (size_t i = 0; i < names.size(); ++i) {
            Bone *bone = CreateBone();
            if (i == 0) SetBoneRoot(bone);
            AttachBoneToSkeleton(skeleton, i == 0 ? nullptr : names[i - 1].c_str(), bone, names[i].c_str());
        }
        AssignSkeletonToScene(utility.context.mainScene, skeleton);
        return skeleton;
    }

    // A mesh node whose object carries the given modifiers (top first) over a triangle mesh.
    INode *AddModifiedMesh(const std::string &name, int vertices, std::vector<Modifier *> modifiers) {
        TriObject *tri = CreateNewTriObject();
        tri->mesh = kiro::testing::MakeMesh(vertices, vertices >= 3 ? 1 : 0);
        auto *derived = new IDerivedObject(tri);
        for (Modifier *m : modifiers) derived->AddModifier(m);
        return scene.AddNode(name, derived);
    }

    // Writes the record's chunk into a fresh file and reads it back.
    WrittenChunk WriteChunk(NodeRecord *record) {
        WrittenChunk chunk;
        const std::string path = Win32Path("mesh.bin");
        EXPECT_TRUE(OpenOutputFile(utility.context.outputFile, path.c_str()));
        chunk.result = ExportMeshChunk(record, 0);
        EXPECT_TRUE(CloseOutputFile(utility.context.outputFile));
        chunk.bytes = ReadBack("mesh.bin");
        if (chunk.result != 1 || chunk.bytes.size() < 20) return chunk;
        kiro::reader::ByteReader reader(chunk.bytes, 0, "MSH chunk");
        EXPECT_EQ(reader.U32("tag"), 0x0148534Du);
        EXPECT_EQ(reader.U32("size"), chunk.bytes.size());
        chunk.flags = reader.U32("flags");
        chunk.nodeIndex = reader.U16("node");
        reader.U16("padding");
        chunk.link = reader.U32("link");
        chunk.body = kiro::reader::ReadMeshBody(reader, chunk.flags);
        reader.ExpectEnd("the MSH chunk");
        return chunk;
    }

    static std::vector<std::string> LogTexts(const NodeRecord *record) {
        std::vector<std::string> texts;
        for (int i = 0; i < record->log.count; ++i)
            texts.push_back(static_cast<LogEntry *>(record->log.items[i])->text);
        return texts;
    }

    kiro::testing::HostScene scene;
    ExporterUtility &utility = theExporterUtility;

private:
    bool engineStarted_ = false;
};

}  // namespace meshes_test
