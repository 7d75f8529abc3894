// The single-object files: .msh, .skn and .act read back by kirocheck, their chunks, the material file
// numbering, the writers' switches afterwards, and what a failed or refused save leaves behind.
#include "driver_fixture.h"

#include <phyexp.h>
#include <stdmat.h>
#include <triobj.h>

#include <kiro_testing/scripted_shell.h>

#include "convert/mesh_skin.h"
#include "files/single_object_files.h"
#include "host_controllers.h"
#include "reader/byte_reader.h"
#include "reader/msh_body.h"
#include "ui/preferences.h"

namespace driver_test {
namespace {

using kiro::testing::MessageBoxCalls;
using kiro::testing::QueueMessageBoxAnswer;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kBoneKeys = 0x80000000u;  // a BON chunk's flag: its key block follows

// Fixture for saving single nodes: a test fills the scene, calls BuildPreview or records the scene
// itself, then saves one record and reads the file back. Each message box that a save should raise
// has its answer queued beforehand.
class SingleObjectTest : public DriverTest {
protected:
    // The body of the file's one MSH chunk.
    kiro::reader::MeshBody MeshOf(const kiro::reader::CheckResult &result, const std::string &name) {
        // The check result gives only the position and size of each chunk, so the bytes are read
        // again to get at the mesh body.
        const Bytes bytes = ReadBack(name);
        for (const kiro::reader::Chunk &chunk : result.frame->chunks) {
            if (chunk.tag != kiro::reader::kTagMesh) continue;
            // A chunk's size counts its own 20-byte header, so the header is skipped in the offset
            // and taken off the length. A chunk of 120 bytes at offset 16 gives a body of 100
            // bytes starting at 36. A size below 20 would wrap round, so callers assert result.ok
            // first.
            const size_t begin = static_cast<size_t>(chunk.offset) + 20;
            kiro::reader::ByteReader body(std::span<const uint8_t>(bytes).subspan(begin, chunk.size - 20), begin,
                                          "MSH");
            return kiro::reader::ReadMeshBody(body, chunk.object.flags);
        }
        // ADD_FAILURE records the failure without leaving the function, which the fatal macros
        // cannot do in a function that returns a value. The empty mesh then lets the caller run
        // on.
        ADD_FAILURE() << "no MSH chunk in " << name;
        return {};
    }
    static std::vector<uint32_t> FaceSlots(const kiro::reader::MeshBody &mesh) {
        std::vector<uint32_t> slots;
        // The top byte of a face's flags is its material slot in the file: 0x02000000 gives slot
        // 2. The lower 24 bits are dropped here.
        for (const kiro::reader::MeshFace &face : mesh.faces) slots.push_back(face.flags >> 24);
        return slots;
    }
    // A snapshot of the material numbering in record order, taken before and after a save to show
    // that the save put back the scene's own numbers.
    std::vector<int32_t> FileIndices() {
        std::vector<int32_t> indices;
        for (int i = 0; i < utility.GetMaterialCount(); ++i)
            indices.push_back(utility.GetMaterialRecordAt(i)->fileIndex);
        return indices;
    }
    // A save may change these switches while it runs, so this is called after successful and
    // failed saves alike. With boneKeys false, BoneKeysWanted is left unchecked.
    void ExpectSwitchesAtRest(bool boneKeys) {
        EXPECT_EQ(utility.KeyTracksWanted, 1);
        EXPECT_EQ(utility.SingleObjectSave, 0);
        EXPECT_EQ(utility.SkinWanted, 1);
        if (boneKeys) {
            EXPECT_EQ(utility.BoneKeysWanted, 1);
        }
    }
};

TEST_F(SingleObjectTest, AMeshWithoutMaterialIsOneChunkAndIsOfferedToTheWizard) {
    scene.AddMesh("Plain", 3, 1);
    ASSERT_EQ(BuildPreview(), 1);
    // The answer No lets the save finish without going on to the wizard. The single message box
    // counted below is this question.
    QueueMessageBoxAnswer(IDNO, kWizardQuestion, "KiRo");
    EXPECT_EQ(SaveMesh(Node("Plain"), Win32Path("plain.msh").c_str()), 1);
    const kiro::reader::CheckResult result = Check("plain.msh");
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.frame->flags, 0x01008000u | 0x1u | 0x400u);
    EXPECT_EQ(result.frame->chunkCount, 1u);
    EXPECT_EQ(Tags(result), std::vector<std::string>{"MSH"});
    EXPECT_EQ(MessageBoxCalls().size(), 1u);
    ExpectSwitchesAtRest(false);
    // The exact folder list also shows that no temporary file stays beside the result.
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"plain.msh"});
}

// A .msh holds its one mesh: its link names no parent, a mesh or a dummy, that the file lacks. The scene
// file, which holds the parents, keeps the links.
TEST_F(SingleObjectTest, AMeshFileLinksToNoNodeItLacks) {
    // Both kinds of parent are covered: Lid hangs under a mesh and Held under a dummy.
    INode *box = scene.AddMesh("Box", 3, 1);
    scene.AddMesh("Lid", 3, 1).Under(box);
    INode *holder = scene.AddDummy("Holder");
    scene.AddMesh("Held", 3, 1).Under(holder);
    ASSERT_EQ(BuildPreview(), 1);
    for (const char *name : {"Lid", "Held"}) {
        SCOPED_TRACE(name);
        QueueMessageBoxAnswer(IDNO, kWizardQuestion, "KiRo");
        const std::string file = std::string(name) + ".msh";
        ASSERT_EQ(SaveMesh(Node(name), Win32Path(file).c_str()), 1);
        const kiro::reader::CheckResult result = Check(file);
        ASSERT_TRUE(result.ok);
        ASSERT_EQ(result.frame->chunks.size(), 1u);
        // 0xFFFF in the link stands for no parent. Both nodes do have a parent in the scene, so
        // the save has to replace the link it would otherwise write.
        EXPECT_EQ(result.frame->chunks[0].object.link, 0xFFFFu);
    }
    // A scene export asks twice, first for the file name and then about the wizard, so both
    // answers are queued.
    kiro::testing::QueueSaveFileAnswer(Win32Path("scene.scn"));
    QueueMessageBoxAnswer(IDNO, kWizardQuestion, "KiRo");
    ASSERT_EQ(utility.ExportScene(0), 1);
    const kiro::reader::CheckResult result = Check("scene.scn");
    ASSERT_TRUE(result.ok);
    std::vector<uint32_t> links;
    // Only chunks with an object header carry a link, and the parent's index sits in its low 16
    // bits.
    for (const kiro::reader::Chunk &chunk : result.frame->chunks)
        if (chunk.hasObjectHeader) links.push_back(chunk.object.link & 0xFFFF);
    // Finding both parents' indices here shows that the links were recorded in the scene, and that
    // 0xFFFF above comes from the single-object save alone.
    EXPECT_NE(std::find(links.begin(), links.end(), static_cast<uint32_t>(Node("Box")->nodeIndex)), links.end());
    EXPECT_NE(std::find(links.begin(), links.end(), static_cast<uint32_t>(Node("Holder")->nodeIndex)), links.end());
}

// A material's slot is its place in the order in which the faces first use it. Ids 2, 0, 2 meet
// Blue, then Red, then Blue again, giving slots 0, 1, 0; Green is used by no face and gets no MAT
// chunk. With three sub-materials, ids 5, 1, 3 wrap to 2, 1, 0, so all three are written, in the
// order Blue, Green, Red.
TEST_F(SingleObjectTest, MaterialsComeInTheOrderOfFirstUseByTheSameRuleAsTheFaces) {
    struct Case {
        const char *name;
        std::vector<MtlID> ids;
        std::vector<std::string> materialOrder;  // of the MAT chunks, by sub-material
        std::vector<uint32_t> slots;             // of the faces
    };
    const Case cases[] = {
        {"sub-materials 2, 0, 2", {2, 0, 2}, {"Blue", "Red"}, {0, 1, 0}},
        // An id past the sub-materials wraps round, as the mesh converter takes it.
        {"ids past the count", {5, 1, 3}, {"Blue", "Green", "Red"}, {0, 1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a host scene of its own, which dies at the end of the loop body. The
        // exporter is therefore reset and pointed at the new host before anything is recorded.
        kiro::testing::HostScene host;
        utility.ResetExporter(nullptr);
        utility.ip = &host.Host();
        Mtl *multi = host.AddMultiMaterial(
            "Multi", {host.AddMaterial("Red"), host.AddMaterial("Green"), host.AddMaterial("Blue")});
        host.AddMesh("Lid", 3, 3, c.ids).WithMaterial(multi);
        utility.RecordHostScene();
        const std::string file = std::string(c.name) + ".msh";
        // Taken after recording and before the save, because the save numbers the materials anew
        // for its own file.
        const std::vector<int32_t> before = FileIndices();
        QueueMessageBoxAnswer(IDNO, kWizardQuestion, "KiRo");
        ASSERT_EQ(SaveMesh(Node("Lid"), Win32Path(file).c_str()), 1);
        EXPECT_EQ(FileIndices(), before) << "the scene's numbering is kept";
        const kiro::reader::CheckResult result = Check(file);
        ASSERT_TRUE(result.ok);
        // One MAT chunk for each material used, and the mesh after them.
        std::vector<std::string> expected(c.materialOrder.size(), "MAT");
        expected.push_back("MSH");
        EXPECT_EQ(Tags(result), expected);
        EXPECT_EQ(FaceSlots(MeshOf(result, file)), c.slots);
        // The MAT chunks name their materials in that order.
        const Bytes bytes = ReadBack(file);
        // Each search starts where the previous name was found, so a name that stands earlier in
        // the file than its predecessor is not found. This checks the order as well as the
        // presence.
        size_t at = 0;
        for (const std::string &name : c.materialOrder) {
            const std::string text(bytes.begin(), bytes.end());
            const size_t found = text.find(name, at);
            EXPECT_NE(found, std::string::npos) << name;
            at = found;
        }
        // The records and the interface pointer refer to this case's host, so both are let go
        // before the host is destroyed.
        utility.FreeAllRecords();
        utility.ip = nullptr;
    }
}

TEST_F(SingleObjectTest, TexturesOfTheMeshFollowItsChunk) {
    StdMat *steel = scene.AddStandardMaterial("Steel");
    steel->SetSubTexmap(ID_DI, scene.AddBitmap(WriteSolidImage("steel.png", 4, 4, 0x808080)));
    scene.AddMesh("Box", 3, 1).WithMaterial(steel);
    ASSERT_EQ(BuildPreview(), 1);
    QueueMessageBoxAnswer(IDNO, kWizardQuestion, "KiRo");
    ASSERT_EQ(SaveMesh(Node("Box"), Win32Path("box.msh").c_str()), 1);
    const kiro::reader::CheckResult result = Check("box.msh");
    EXPECT_EQ(Tags(result), (std::vector<std::string>{"MAT", "MSH", "TEX"}));
    // Compared with the mesh without a material, the flags gain 0x40 and 0x80, now that the file
    // holds MAT and TEX chunks.
    EXPECT_EQ(result.frame->flags, 0x01008000u | 0x1u | 0x40u | 0x80u | 0x400u);
}

TEST_F(SingleObjectTest, AnUntickedMeshWritesNothingAndAFailedOneIsReported) {
    scene.AddMesh("Box", 3, 1);
    ASSERT_EQ(BuildPreview(), 1);
    NodeRecord *box = Node("Box");
    // With NODE_EXPORT cleared, both saves return 1 and raise no box: skipping the node counts as
    // success. The folder list at the end of the test would show a box.skn left by this part.
    box->kindFlags &= ~NODE_EXPORT;
    EXPECT_EQ(SaveMesh(box, Win32Path("box.msh").c_str()), 1);
    EXPECT_EQ(SaveSkinnedMesh(box, Win32Path("box.skn").c_str()), 1);
    EXPECT_TRUE(MessageBoxCalls().empty());
    // The flag is set again, or the saves below would be skipped and never reach the failing
    // writes.
    box->kindFlags |= NODE_EXPORT;

    // A folder that does not exist: the box, no wizard question, nothing left.
    const std::string missing = Win32Path("missing\\box.msh");
    QueueMessageBoxAnswer(IDOK, "The file " + missing + " could not be written.", "KiRo");
    EXPECT_EQ(SaveMesh(box, missing.c_str()), SAVE_FAILED);
    // No box was raised before this save, so a count of one means the error box alone, without the
    // wizard question.
    EXPECT_EQ(MessageBoxCalls().size(), 1u);
    ExpectSwitchesAtRest(false);

    // A full disk while a good file is there: the good file stays.
    QueueMessageBoxAnswer(IDNO, kWizardQuestion, "KiRo");
    ASSERT_EQ(SaveMesh(box, Win32Path("box.msh").c_str()), 1);
    const Bytes good = ReadBack("box.msh");
    // 30 bytes are too few for the mesh file, so the save fails for lack of space although the
    // path is good.
    kiro::testing::SetDiskSpaceLimit(30);
    QueueMessageBoxAnswer(IDOK, "The file " + Win32Path("box.msh") + " could not be written.", "KiRo");
    EXPECT_EQ(SaveMesh(box, Win32Path("box.msh").c_str()), SAVE_FAILED);
    // The limit is lifted before the file is compared, so that it does not affect what follows.
    kiro::testing::SetDiskSpaceLimit(std::nullopt);
    EXPECT_EQ(ReadBack("box.msh"), good);
    // One name in the folder: the failed save removed whatever it had begun to write.
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"box.msh"});
    ExpectSwitchesAtRest(false);
}

// Adds skeletons and skinned meshes. BuildTwoSkeletons must run before a test uses second, s1 or
// s2, which are null until then.
class SkinnedFileTest : public SingleObjectTest {
protected:
    // Two skeletons, the skin on the second: First > F1, then Second > S1 > S2.
    void BuildTwoSkeletons() {
        // The bones are added in the order First, F1, Second, S1, S2, and the motion test relies
        // on it: its third BON chunk is Second.
        INode *first = scene.AddBoneHelper("First");
        scene.AddBoneHelper("F1").Under(first).World(TransMatrix(Point3(5.0f, 0.0f, 0.0f)));
        second = scene.AddBoneHelper("Second").World(TransMatrix(Point3(0.0f, 0.0f, 20.0f)));
        s1 = scene.AddBoneHelper("S1").Under(second).World(TransMatrix(Point3(0.0f, 0.0f, 25.0f)));
        s2 = scene.AddBoneHelper("S2").Under(s1).World(TransMatrix(Point3(0.0f, 0.0f, 30.0f)));
    }
    // The mesh is wrapped in a derived object that carries the Physique modifier, so the skin is
    // found on the node's modifier stack. The modifier needs weights for as many vertices as are
    // asked for here; a smaller number makes the skin unusable.
    INode *AddSkinnedMesh(const std::string &name, int vertices, PhysiqueModifier *physique) {
        TriObject *tri = CreateNewTriObject();
        tri->mesh = kiro::testing::MakeMesh(vertices, 1);
        auto *derived = new IDerivedObject(tri);
        derived->AddModifier(physique);
        return scene.AddNode(name, derived);
    }
    INode *second = nullptr, *s1 = nullptr, *s2 = nullptr;
};

TEST_F(SkinnedFileTest, TheSkinnedMeshCarriesTheBonesOfItsOwnSkeletonOnly) {
    BuildTwoSkeletons();
    auto *physique = new PhysiqueModifier;
    // One call for each of the three vertices, in vertex order. None names First or F1, so the
    // file should hold three bones and not five.
    physique->AddRigidVertex(s1);
    physique->AddBlendedVertex({{s1, 0.5f}, {s2, 0.5f}});
    physique->AddRigidVertex(second);
    AddSkinnedMesh("Body", 3, physique);
    // At 160 ticks a frame the range covers frames 0 to 10.
    scene.Host().SetAnimRange(Interval(0, 10 * 160));
    // The root really moves, so the absence of keys checked below comes from the save and not from
    // a still skeleton.
    host_controllers::MovesBy(
        second, host_controllers::PlacePerFrame(10, [](int frame) { return Point3(0.0f, float(frame), 20.0f); }));
    ASSERT_EQ(BuildPreview(), 1);
    // Switched on beforehand, so that the save has to suppress the keys itself and then restore
    // the switch.
    utility.BoneKeysWanted = 1;
    EXPECT_EQ(SaveSkinnedMesh(Node("Body"), Win32Path("body.skn").c_str()), 1);
    const kiro::reader::CheckResult result = Check("body.skn");
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(Tags(result), (std::vector<std::string>{"BON", "BON", "BON", "MSH"}));
    EXPECT_EQ(result.frame->flags, 0x01008000u | 0x1u | 0x400u) << "no skeleton bit in a .skn";
    for (const kiro::reader::Chunk &chunk : result.frame->chunks) {
        EXPECT_EQ(chunk.object.flags & kBoneKeys, 0u) << "bones go without keys";
    }
    const kiro::reader::MeshBody mesh = MeshOf(result, "body.skn");
    EXPECT_TRUE(mesh.hasSkin);
    EXPECT_EQ(mesh.skinRoot, "Second");
    EXPECT_TRUE(MessageBoxCalls().empty()) << "a skinned mesh is not offered to the wizard";
    ExpectSwitchesAtRest(true);
}

TEST_F(SkinnedFileTest, WithoutASkeletonOrASkinThatReadsNothingIsLeft) {
    BuildTwoSkeletons();
    scene.AddMesh("Rigid", 3, 1);
    auto *tooFew = new PhysiqueModifier;  // one vertex of weights for a three-vertex mesh
    tooFew->AddRigidVertex(s1);
    AddSkinnedMesh("Broken", 3, tooFew);
    ASSERT_EQ(BuildPreview(), 1);

    QueueMessageBoxAnswer(IDOK, "No Skeleton attached to this mesh ...", "Eport Mesh Skin Error");
    // A mesh without a skeleton returns 0, whereas a skin that cannot be used returns SAVE_FAILED;
    // callers can tell the two apart.
    EXPECT_EQ(SaveSkinnedMesh(Node("Rigid"), Win32Path("rigid.skn").c_str()), 0);
    EXPECT_EQ(MessageBoxCalls().back().owner, nullptr);

    // The skeleton is found, but the weights do not fit the mesh: no rigid mesh posing as a skinned one.
    ASSERT_EQ(FindSkinBones(Node("Broken"), 0), second);
    QueueMessageBoxAnswer(
        IDOK,
        "The mesh Broken has no usable skin: its skin gives no bone weights for its vertices. The file " +
            Win32Path("broken.skn") + " was not written.",
        "KiRo");
    EXPECT_EQ(SaveSkinnedMesh(Node("Broken"), Win32Path("broken.skn").c_str()), SAVE_FAILED);
    // Neither refused save left a file, not even an empty one.
    EXPECT_EQ(FolderNames(), std::vector<std::string>{});
    ExpectSwitchesAtRest(true);
}

using MotionFileTest = SkinnedFileTest;

TEST_F(MotionFileTest, ASceneWithoutBonesIsTheBareHeader) {
    scene.Host().SetCurFilePath("C:\\work\\walk.cycle.max");
    scene.AddMesh("Box");
    ASSERT_EQ(BuildPreview(), 1);
    kiro::testing::QueueSaveFileAnswer(Win32Path("walk.act"));
    EXPECT_EQ(SaveBoneMotion(), 1);
    // Read as little-endian words, bytes 4 to 7 give 0x01000000, the same base flag as in a motion
    // with bones but without its 0x4000. The next four bytes are zero, as no chunk follows.
    EXPECT_EQ(ReadBack("walk.act"), (Bytes{'M', 'O', 'T', 1, 0, 0, 0, 1, 0, 0, 0, 0, 30, 0, 0, 0}));
    Check("walk.act");
    const auto &call = kiro::testing::SaveFileCalls().back();
    // The suggested name stops at the first dot of the scene's file name: walk.cycle.max gives
    // walk, not walk.cycle.
    EXPECT_EQ(call.defaultName, "walk");
    EXPECT_EQ(kiro::testing::FilterParts(call.filter), (std::vector<std::string>{"Files act", "*.act"}));
    EXPECT_EQ(std::string(utility.context.lastSaveFolder), Win32Path(""));
    EXPECT_TRUE(MessageBoxCalls().empty()) << "a motion is not offered to the wizard";

    // Cancelling the file dialog has a result of its own, distinct from success and from failure.
    kiro::testing::QueueSaveFileCancel();
    EXPECT_EQ(SaveBoneMotion(), SAVE_CANCELLED);
}

// Unlike a .skn, a motion file takes in both skeletons, needs no mesh in the scene and keeps the
// bones' keys.
TEST_F(MotionFileTest, EveryBoneOfEverySkeletonWithItsKeys) {
    scene.Host().SetAnimRange(Interval(0, 10 * 160));
    BuildTwoSkeletons();
    host_controllers::MovesBy(
        second, host_controllers::PlacePerFrame(10, [](int frame) { return Point3(0.0f, float(frame), 20.0f); }));
    ASSERT_EQ(BuildPreview(), 1);
    kiro::testing::QueueSaveFileAnswer(Win32Path("all.act"));
    EXPECT_EQ(SaveBoneMotion(), 1);
    const kiro::reader::CheckResult result = Check("all.act");
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(Tags(result), std::vector<std::string>(5, "BON"));
    // The moving root alone carries keys.
    std::vector<bool> keyed;
    for (const kiro::reader::Chunk &chunk : result.frame->chunks)
        keyed.push_back((chunk.object.flags & kBoneKeys) != 0);
    // In creation order the third bone is Second. S1 and S2 hang under it and still carry no keys
    // of their own.
    EXPECT_EQ(keyed, (std::vector<bool>{false, false, true, false, false}));
    EXPECT_EQ(result.frame->flags, 0x01000000u | 0x4000u);
    EXPECT_EQ(utility.BoneKeysWanted, 1);
}

}  // namespace
}  // namespace driver_test
