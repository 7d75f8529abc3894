// A node's back-face culling, as a scene file gives it, through the exporter: the mesh chunks of the scene file
// and of a mesh file carry the object header's flag exactly where the host node culls, and the preview draws
// both sides of a rigid mesh exactly where it does not (a skinned mesh, its fronts alone).
#include <string>
#include <vector>

#include "files/single_object_files.h"
#include "roundtrip/roundtrip_fixture.h"
#include "scene_json/scene_json.h"

namespace roundtrip_test {
namespace {

constexpr uint32_t kBackCullFlag = 0x4;  // the object header's flag of a mesh whose node culls

class BackCullRoundTripTest : public RoundTripTest {
protected:
    // Every mesh chunk of the file against its host node: the flag where the node culls, and nowhere else.
    // Counts the meshes of each value.
    void CheckFlags(const kiro::reader::ReadBackFile &file, const std::string &what, int &culled, int &twoSided) {
        for (const kiro::reader::ReadBackChunk &chunk : file.chunks) {
            if (!chunk.mesh) continue;
            INode *node = HostNode(chunk.mesh->name);
            ASSERT_NE(node, nullptr) << chunk.mesh->name;
            EXPECT_EQ((chunk.object.flags & kBackCullFlag) != 0, node->GetBackCull() != FALSE)
                << what << ": " << chunk.mesh->name << " flags " << chunk.object.flags;
            ++(node->GetBackCull() ? culled : twoSided);
        }
    }

    // Every rigid mesh of the preview: both sides drawn exactly where the node does not cull; the fronts alone
    // where it does, as every mesh of the engine starts. A skinned mesh shows its fronts alone either way.
    void CheckPreviewCulling() {
        for (int i = 0; i < utility.GetNodeCount(); ++i) {
            const NodeRecord *record = utility.GetNodeRecordAt(i);
            if ((record->kindFlags & NODE_KIND_MASK) != NODE_MESH || record->engineObject == nullptr) continue;
            auto *mesh = static_cast<EngineMesh *>(record->engineObject);
            const bool front = mesh->skeleton != nullptr || record->node->GetBackCull();
            EXPECT_EQ(GetMeshCullMode(mesh), front ? MeshCullFront : MeshCullBoth) << record->name;
        }
    }
};

TEST_F(BackCullRoundTripTest, BothValuesReachTheFilesAndThePreview) {
    const std::string text = R"({"nodes": [
        {"name": "Root", "type": "bone", "keys": {"rotation": [[0, 0, 0, 0, 1], [4800, 0, 0, 0.3826834, 0.9238795]]}},
        {"name": "Culled", "type": "mesh", "backface_cull": true, "vertices": [[0,0,0],[5,0,0],[0,5,0]], "faces": [[0,1,2]]},
        {"name": "Shown", "type": "mesh", "backface_cull": false, "vertices": [[0,0,0],[5,0,0],[0,0,5]], "faces": [[0,1,2]]},
        {"name": "Unsaid", "type": "mesh", "vertices": [[0,0,0],[0,5,0],[0,0,5]], "faces": [[0,1,2]]},
        {"name": "Skin", "type": "mesh", "backface_cull": true, "vertices": [[0,0,0],[5,0,5],[0,5,5]], "faces": [[0,1,2]],
         "skin": {"bones": ["Root"], "weights": [[[0, 1]], [[0, 1]], [[0, 1]]]}},
        {"name": "Open Skin", "type": "mesh", "vertices": [[0,0,0],[5,5,0],[5,0,5]], "faces": [[0,1,2]],
         "skin": {"bones": ["Root"], "weights": [[[0, 1]], [[0, 1]], [[0, 1]]]}}
    ]})";
    kirohost::SceneSummary summary;
    const auto error = kirohost::BuildSceneFromText(text, "cull.json", Folder().string(), scene, summary);
    ASSERT_FALSE(error.has_value()) << error->Text();

    const kiro::reader::ReadBackFile file = Export();
    // The host's default is off.
    ASSERT_NE(HostNode("Unsaid"), nullptr);
    EXPECT_FALSE(HostNode("Unsaid")->GetBackCull());
    int culled = 0, twoSided = 0;
    CheckFlags(file, "scene.scn", culled, twoSided);
    EXPECT_EQ(culled, 2);
    EXPECT_EQ(twoSided, 3);
    CheckPreviewCulling();

    // A mesh file of each value.
    for (const char *name : {"Culled", "Shown"}) {
        const std::string path = std::string(name) + ".msh";
        kiro::testing::QueueMessageBoxAnswer(IDNO, "Would you like to run the Kiro publish wizard ?", "KiRo");
        ASSERT_EQ(SaveMesh(Node(name), Win32Path(path).c_str()), 1) << name;
        Check(path);
        int fileCulled = 0, fileTwoSided = 0;
        CheckFlags(kiro::reader::ReadBack(ReadBack(path)), path, fileCulled, fileTwoSided);
        EXPECT_EQ(fileCulled + fileTwoSided, 1) << path;
    }
}

// Each example scene that the round trip reads gives both values, and the files and the preview follow each.
class ExampleBackCullTest : public BackCullRoundTripTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(ExampleBackCullTest, TheFilesAndThePreviewFollowTheScene) {
    kirohost::SceneSummary summary;
    const auto error =
        kirohost::BuildSceneFromFile(std::string(KIRO_EXAMPLE_SCENES_DIR) + "/" + GetParam() + ".json", scene, summary);
    ASSERT_FALSE(error.has_value()) << error->Text();
    int culled = 0, twoSided = 0;
    CheckFlags(Export(), GetParam(), culled, twoSided);
    CheckPreviewCulling();
    EXPECT_GT(culled, 0);
    EXPECT_GT(twoSided, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ExampleBackCullTest,
                         ::testing::Values("transforms_skins", "skeletons", "animation", "cameras_lights"));

}  // namespace
}  // namespace roundtrip_test
