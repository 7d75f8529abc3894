// The node walk: what it records of each kind of host node, in which order, with which links.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/small_stack.h"
#include "walk_fixture.h"

using kiro::testing::HostScene;

namespace {

// The flags are compared whole, so an unexpected extra bit fails a case just as a missing one
// does.
struct Expected {
    std::string name;
    uint32_t kindFlags;
};

struct WalkCase {
    const char *what;
    std::function<void(HostScene &)> build;
    std::vector<Expected> recorded;
};

constexpr uint32_t Exported(uint32_t kind) { return kind | NODE_EXPORT; }

// Nodes that are not recorded fall into two groups. A shape or a footstep node is passed over and
// its children are still walked; a target object or footprints end the branch, so the mesh below
// is lost too. An empty list therefore means that nothing in the case's scene may be recorded.
std::vector<WalkCase> WalkCases() {
    // Before host version 4 bone objects are no bones, and the case then expects no record at all.
    const bool boneObjects = KIRO_HOST_VERSION >= 4;
    return {
        {"a mesh", [](HostScene &s) { s.AddMesh("Box01"); }, {{"Box01", Exported(NODE_MESH)}}},
        {"a footstep name", [](HostScene &s) { s.AddMesh("Left Footstep 3"); }, {}},
        {"a lower-case footstep name",
         [](HostScene &s) { s.AddMesh("footstep"); },
         {{"footstep", Exported(NODE_MESH)}}},
        {"a hidden mesh", [](HostScene &s) { s.AddMesh("Box01").Hidden(); }, {}},
        {"geometry that is no mesh", [](HostScene &s) { s.AddUnconvertible("Particles"); }, {}},
        {"a mesh without faces", [](HostScene &s) { s.AddMesh("Empty", 3, 0); }, {}},
        {"a mesh without vertices", [](HostScene &s) { s.AddMesh("Empty", 0, 0); }, {}},
        {"a primitive converted for the walk",
         [](HostScene &s) { s.AddPrimitive("Sphere01"); },
         {{"Sphere01", Exported(NODE_MESH)}}},
        {"a target camera", [](HostScene &s) { s.AddCamera("Camera01"); }, {{"Camera01", Exported(NODE_CAMERA)}}},
        {"a camera without target", [](HostScene &s) { s.AddCamera("Free01", false); }, {}},
        {"a hidden camera and light",
         [](HostScene &s) {
             // Hiding keeps a mesh out of the records but not a camera or a light. Their expected
             // flags lack NODE_HIDDEN, which a hidden dummy does carry.
             s.AddCamera("Camera01").Hidden();
             s.AddLight("Omni01").Hidden();
         },
         {{"Camera01", Exported(NODE_CAMERA)}, {"Omni01", Exported(NODE_LIGHT)}}},
        {"a light without target", [](HostScene &s) { s.AddLight("Omni01"); }, {{"Omni01", Exported(NODE_LIGHT)}}},
        {"a synchro dummy", [](HostScene &s) { s.AddDummy("synchro"); }, {{"synchro", Exported(NODE_SYNCHRO)}}},
        {"a dummy named like synchro",
         [](HostScene &s) { s.AddDummy("SYNCHRO2"); },
         {{"SYNCHRO2", Exported(NODE_DUMMY)}}},
        {"a hidden dummy",
         [](HostScene &s) { s.AddDummy("Dummy01").Hidden(); },
         {{"Dummy01", Exported(NODE_DUMMY) | NODE_HIDDEN}}},
        {"another helper", [](HostScene &s) { s.AddPointHelper("Point01"); }, {}},
        {"a shape, whose children are walked",
         [](HostScene &s) { s.AddMesh("Child").Under(s.AddShape("Line01")); },
         {{"Child", Exported(NODE_MESH)}}},
        {"a target object ends its branch",
         [](HostScene &s) { s.AddMesh("Child").Under(s.AddTargetObject("Target")); },
         {}},
        {"footprints end their branch",
         [](HostScene &s) { s.AddMesh("Child").Under(s.AddFootprints("Footsteps")); },
         {}},
        {"a footstep node is skipped, its children walked",
         [](HostScene &s) { s.AddMesh("Child").Under(s.AddFootsteps("Bip01 Footsteps")); },
         {{"Child", Exported(NODE_MESH)}}},
        {"bone helpers",
         [](HostScene &s) { s.AddBoneHelper("Bone02").Under(s.AddBoneHelper("Bone01")); },
         {{"Bone01", Exported(NODE_ROOT_BONE)}, {"Bone02", Exported(NODE_BONE)}}},
        {"bone objects", [](HostScene &s) { s.AddBoneObject("Bone02").Under(s.AddBoneObject("Bone01")); },
         boneObjects ? std::vector<Expected>{{"Bone01", Exported(NODE_ROOT_BONE)}, {"Bone02", Exported(NODE_BONE)}}
                     : std::vector<Expected>{}},
        {"a Biped",
         [](HostScene &s) {
             // The body hangs under a recorded dummy and is still expected as a root bone, the
             // part below it as a plain bone.
             INode *dummy = s.AddDummy("Bip01");
             INode *body = s.AddBipedBody("Bip01 Pelvis").Under(dummy);
             s.AddBipedPart("Bip01 Spine").Under(body);
         },
         {{"Bip01", Exported(NODE_DUMMY)},
          {"Bip01 Pelvis", Exported(NODE_ROOT_BONE)},
          {"Bip01 Spine", Exported(NODE_BONE)}}},
    };
}

}  // namespace

TEST_F(WalkTest, RecordsOrRefusesEachKindOfNode) {
    for (const WalkCase &c : WalkCases()) {
        SCOPED_TRACE(c.what);
        HostScene caseScene;
        c.build(caseScene);
        // The reset comes before the host pointer is set, and the pointer is set before the walk,
        // which reads the scene through it.
        utility.ResetExporter(nullptr);
        utility.ip = &caseScene.Host();
        utility.RecordHostScene();
        std::vector<std::pair<std::string, uint32_t>> got, want;
        for (int i = 0; i < utility.GetNodeCount(); ++i)
            got.emplace_back(utility.GetNodeRecordAt(i)->name, utility.GetNodeKindFlags(i));
        for (const Expected &e : c.recorded) want.emplace_back(e.name, e.kindFlags);
        // Comparing the two lists at once checks names, flags, order and count together.
        EXPECT_EQ(got, want);
        // The records are dropped while the case's scene still exists, since their links point at
        // host nodes and the scene is destroyed at the end of this pass.
        utility.FreeAllRecords();
    }
    // The last case's scene is gone by now, so the pointer goes back to the fixture's scene.
    utility.ip = &scene.Host();
}

// The name is matched without regard to letter case but as a whole: Synchro and synchro count,
// SYNCHRO2 does not. The dummy is hung under a group so that its null parent cannot come from
// standing at the top.
TEST_F(WalkTest, SynchroDummySetsTheSwitchAndHasNoParent) {
    INode *group = scene.AddDummy("Group");
    scene.AddDummy("Synchro").Under(group);
    Record();
    EXPECT_EQ(utility.SynchroPresent, 1);
    ASSERT_NE(Node("Synchro"), nullptr);
    EXPECT_EQ(Node("Synchro")->parent, nullptr);

    utility.FreeAllRecords();
    // This is the synchro dummy, the first child of the group. With the new name it is an ordinary
    // dummy, and the switch must fall back to 0.
    scene.Root()->GetChildNode(0)->GetChildNode(0)->SetName("SYNCHRO2");
    Record();
    EXPECT_EQ(utility.SynchroPresent, 0) << "each run starts without a synchro track";
}

// The walk goes depth first: C, a grandchild of A, comes before D, which is A's second child. Each
// record's nodeIndex equals its place in the table.
TEST_F(WalkTest, ParentsComeBeforeChildrenAndSiblingsKeepTheHostOrder) {
    INode *a = scene.AddDummy("A");
    INode *b = scene.AddMesh("B").Under(a);
    scene.AddMesh("C").Under(b);
    scene.AddMesh("D").Under(a);
    scene.AddLight("E");
    Record();
    EXPECT_EQ(NodeNames(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    for (int i = 0; i < utility.GetNodeCount(); ++i) EXPECT_EQ(utility.GetNodeRecordAt(i)->nodeIndex, i);
}

TEST_F(WalkTest, ParentAndTargetLinksSkipTheSceneRoot) {
    INode *dummy = scene.AddDummy("Dummy01");
    INode *box = scene.AddMesh("Box01").Under(dummy);
    kiro::testing::NodeBuilder camera = scene.AddCamera("Camera01");
    kiro::testing::NodeBuilder underMesh = scene.AddCamera("Camera02");
    // Wrapping the existing target in a builder lets it be hung under the box. The target link
    // then names the target's parent, not the target itself.
    kiro::testing::NodeBuilder(scene, underMesh.TargetNode()).Under(box);
    kiro::testing::NodeBuilder spot = scene.AddLight("Spot01", true).Under(dummy);
    INode *root = scene.AddBoneHelper("Root");
    scene.AddBoneHelper("Arm").Under(root);
    Record();

    EXPECT_EQ(Node("Dummy01")->parent, nullptr);
    EXPECT_EQ(Node("Box01")->parent, dummy);
    EXPECT_EQ(Node("Camera01")->parent, nullptr);
    // This target hangs directly under the scene root, which is reported as null, as it is for
    // parents.
    EXPECT_EQ(Node("Camera01")->targetLink, nullptr);
    EXPECT_EQ(Node("Camera02")->targetLink, box);
    EXPECT_EQ(Node("Spot01")->parent, dummy);
    // The light hangs under the dummy but its target does not, so the parent is set and the target
    // link stays null.
    EXPECT_EQ(Node("Spot01")->targetLink, nullptr);
    EXPECT_EQ(Node("Arm")->parent, root);
    EXPECT_EQ(Node("Root")->parent, nullptr);
    (void)camera;
    (void)spot;
}

TEST_F(WalkTest, KeyTrackSlotsStartAtNone) {
    scene.AddMesh("Box01");
    scene.AddMesh("Box02");
    Record();
    for (int i = 0; i < utility.GetNodeCount(); ++i) {
        EXPECT_EQ(utility.GetNodeRecordAt(i)->keyTrack[KEY_TRACK_NODE], NO_KEY_TRACK);
        EXPECT_EQ(utility.GetNodeRecordAt(i)->keyTrack[KEY_TRACK_TARGET], NO_KEY_TRACK);
    }
}

// Visibility is judged by the mesh itself: the hidden dummy's own material is left out, those of
// the meshes under it are recorded. The wall's face id 1 picks Glass of the two slots, so Stone is
// exported without being marked used.
TEST_F(WalkTest, AVisibleMeshUnderAHiddenParentKeepsItsMaterial) {
    Mtl *wood = scene.AddMaterial("Wood");
    Mtl *stone = scene.AddMaterial("Stone");
    Mtl *glass = scene.AddMaterial("Glass");
    Mtl *multi = scene.AddMultiMaterial("Multi", {stone, glass});
    Mtl *unused = scene.AddMaterial("Unused");
    INode *hidden = scene.AddDummy("Hidden").Hidden().WithMaterial(unused);
    scene.AddMesh("Table", 3, 1).Under(hidden).WithMaterial(wood);
    scene.AddMesh("Wall", 3, 1, {1}).Under(hidden).WithMaterial(multi);
    Record();

    EXPECT_EQ(MaterialNames(), (std::vector<std::string>{"Wood", "Stone", "Glass"}));
    EXPECT_EQ(MaterialFlags(wood), NODE_EXPORT | MAT_USED);
    EXPECT_EQ(MaterialFlags(stone), NODE_EXPORT);
    EXPECT_EQ(MaterialFlags(glass), NODE_EXPORT | MAT_USED);
}

TEST_F(WalkTest, HiddenSubtreesGiveNoMaterialsOfTheirOwn) {
    Mtl *seen = scene.AddMaterial("Seen");
    Mtl *unseen = scene.AddMaterial("Unseen");
    scene.AddDummy("Visible").WithMaterial(seen);
    INode *hidden = scene.AddDummy("Hidden").Hidden().WithMaterial(unseen);
    // Inner is not hidden itself, but it lies below a hidden node and is no mesh, so its material
    // is left out as well.
    scene.AddDummy("Inner").Under(hidden).WithMaterial(unseen);
    Record();
    EXPECT_EQ(MaterialNames(), (std::vector<std::string>{"Seen"}));
    EXPECT_EQ(MaterialFlags(seen), NODE_EXPORT) << "only meshes mark a material used";
}

TEST_F(WalkTest, ASecondRunRecordsTheSceneAfresh) {
    scene.AddMesh("Box01");
    INode *gone = scene.AddMesh("Box02");
    Record();
    ASSERT_EQ(NodeNames(), (std::vector<std::string>{"Box01", "Box02"}));

    // The old records go before the node is deleted, so that none of them outlives its node. The
    // second run must then number from 0 again.
    utility.FreeAllRecords();
    gone->Delete(0, 1);
    scene.AddCamera("Camera01");
    Record();
    EXPECT_EQ(NodeNames(), (std::vector<std::string>{"Box01", "Camera01"}));
    EXPECT_EQ(Node("Box01")->nodeIndex, 0);
}

TEST_F(WalkTest, NamesAreSanitisedAndCutTo255) {
    std::string longName(300, 'n');
    // The asterisk becomes an apostrophe and the tab an underscore, the same replacements that
    // SanitizeName makes.
    scene.AddMesh("Box*1\t");
    scene.AddMesh(longName);
    Record();
    EXPECT_STREQ(utility.GetNodeRecordAt(0)->name, "Box'1_");
    EXPECT_EQ(std::string(utility.GetNodeRecordAt(1)->name), longName.substr(0, 255));
}

TEST_F(WalkTest, ResetEmptiesTheTablesAndTheRunState) {
    scene.AddMesh("Box01").WithMaterial(scene.AddMaterial("Wood"));
    scene.AddDummy("Synchro");
    Record();
    utility.AddTextureRecord(utility.textures, scene.AddBitmap("C:\\maps\\wood.bmp"), MAP_DIFFUSE);
    // Each value is set away from what the reset should leave, or the checks would pass without a
    // reset. KeyTracksWanted is the one that returns to 1, so it is cleared here.
    utility.context.preferences = 0x12345678;
    utility.context.fileNameChosen = 1;
    utility.KeyTracksWanted = 0;
    utility.SingleObjectSave = 1;

    utility.ResetExporter(nullptr);
    EXPECT_EQ(theExportContext, &utility.context);
    EXPECT_EQ(utility.GetNodeCount(), 0);
    EXPECT_EQ(utility.GetMaterialCount(), 0);
    EXPECT_EQ(utility.GetTextureCount(), 0);
    EXPECT_EQ(utility.context.preferences, 0u);
    EXPECT_EQ(utility.context.fileNameChosen, 0);
    EXPECT_EQ(utility.KeyTracksWanted, 1);
    EXPECT_EQ(utility.SingleObjectSave, 0);
}

TEST_F(WalkTest, AChainDeeperThanTheStackIsWalkedInTheHostOrder) {
    // A hundred thousand shapes, each the parent of the next, between a dummy and a mesh, walked on a stack
    // of one mebibyte. The shapes are walked through and not recorded; one shape at a quarter of the way
    // up is hidden, so that the materials below it are left out of the material walk.
    constexpr int kShapes = 100000;
    constexpr int kHiddenShape = kShapes / 4;
    // A failed ASSERT inside the lambda returns from the lambda alone. This flag turns true on its
    // last line and so tells the test that the whole walk was gone through.
    bool walked = false;
    // One mebibyte over 100000 levels leaves about 10 bytes a level, far too little for a call
    // frame each, so a walk that recurses per node would overflow.
    ASSERT_TRUE(RunOnStackOf(kSmallStackBytes, [&] {
        HostScene deep;
        Mtl *top = deep.AddMaterial("Top");
        Mtl *wood = deep.AddMaterial("Wood");
        Mtl *unseen = deep.AddMaterial("Unseen");
        Mtl *stone = deep.AddMaterial("Stone");
        // The mesh is visible although it lies below the hidden shape, so Stone must still be
        // recorded.
        INode *foot = deep.AddMesh("Foot").WithMaterial(stone);
        INode *above = foot;
        INode *lowest = nullptr;
        // The chain is built from the bottom up: shape 0 becomes the parent of the mesh, and shape
        // 99999 ends at the top.
        for (int i = 0; i < kShapes; ++i) {
            kiro::testing::NodeBuilder shape = deep.AddShape("Shape");
            // Shapes 0 to 25000 carry Unseen, the hidden one included, and those above it carry
            // Wood. Any record of Unseen would show that the hidden branch was entered for more
            // than its mesh.
            shape.WithMaterial(i <= kHiddenShape ? unseen : wood).Hidden(i == kHiddenShape);
            kiro::testing::NodeBuilder(deep, above).Under(shape);
            // The shapes have no records, yet the mesh's parent link must name this host node.
            if (i == 0) lowest = shape;
            above = shape;
        }
        // Side joins the topmost shape after the long chain does, so it must come after Foot. The
        // walk has to return from the full depth to find it.
        deep.AddDummy("Side").Under(above);
        kiro::testing::NodeBuilder(deep, above).Under(deep.AddDummy("Top").WithMaterial(top));
        deep.AddDummy("After");

        utility.ResetExporter(nullptr);
        utility.ip = &deep.Host();
        Record();
        EXPECT_EQ(NodeNames(), (std::vector<std::string>{"Top", "Foot", "Side", "After"}));
        ASSERT_NE(Node("Foot"), nullptr);
        EXPECT_EQ(Node("Foot")->parent, lowest);
        EXPECT_EQ(Node("Side")->parent, above);
        EXPECT_EQ(MaterialNames(), (std::vector<std::string>{"Top", "Wood", "Stone"}));
        // Records and host pointer are put back while the deep scene still exists, as it is
        // destroyed when the lambda ends.
        utility.FreeAllRecords();
        utility.ip = &scene.Host();
        walked = true;
    }));
    EXPECT_TRUE(walked);
}
