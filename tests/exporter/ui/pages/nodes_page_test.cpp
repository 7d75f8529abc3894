// The Nodes page over a recorded scene: its tree, red items, menus per record kind, export ticks and their
// effect on the engine objects, the remembered Save Mesh name, the position read-out and the preview camera.
#include "pages_fixture.h"

#include <maxapi.h>

#include <algorithm>
#include <iterator>

namespace pages_test {
namespace {

using kiro::testing::ClickTreeItem;
using kiro::testing::DoubleClickTreeItem;
using kiro::testing::SaveFileCalls;

// One scene with a record of every kind the page treats differently. SetUp only describes the
// scene; the preview and the page come later, so a test can change records between the two.
class NodesPageTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        // Lid hangs under Box, which gives it the Parent line in the tree. Box itself has no
        // parent line.
        INode *box = scene.AddMesh("Box", 4, 2).World(TransMatrix(Point3(10.0f, 20.0f, 30.0f)));
        scene.AddMesh("Lid", 3, 1).Under(box);
        scene.AddCamera("Cam");
        scene.AddLight("Lamp");
        // The second argument gives the light a target, which the page lists as an item of its
        // own. Lamp has none and shows a single item.
        scene.AddLight("Spot", true);
        scene.AddDummy("Helper");
        // Together with the dummy above it gives the page something to leave out; a scene without
        // them could not show that they are skipped.
        scene.AddBoneHelper("Spine");
    }
    // The preview has to be built first, because the page lists the records that the build makes.
    // Tests that must alter records before the page reads them do the two steps themselves.
    void Open() {
        ASSERT_EQ(BuildPreview(), 1);
        ASSERT_NE(OpenPage(NodesPageDlgProc), nullptr);
    }
};

// Groups in order of their first record, items sorted by name, property lines of the engine objects; dummies and
// bones are not listed.
TEST_F(NodesPageTest, ListsMeshesCamerasAndLightsWithTheirEngineProperties) {
    Open();
    // In the expected text a star follows the items that stand for a record or its target. Groups
    // and property lines have none.
    EXPECT_EQ(Dump(), R"(Meshes
  Box *
    Vertices : 4
    Polygons : 2
    Normals  : 3
  Lid *
    Parent   : Box
    Vertices : 3
    Polygons : 1
    Normals  : 3
Cameras
  Cam *
    Fov    : 45.00
    Roll   : 0.00
  Cam.Target *
Lights
  Lamp *
    Color   (255,255,255)
    Multiplier : 1.00
  Spot *
    Color   (255,255,255)
    Multiplier : 1.00
  Spot.Target *
)");
    // A camera record keeps two tree items, one for itself and one for its target, so both lead
    // back to the same record.
    EXPECT_EQ(Node("Cam")->pageItem, Item({"Cameras", "Cam"}));
    EXPECT_EQ(Node("Cam")->targetPageItem, Item({"Cameras", "Cam.Target"}));
}

TEST_F(NodesPageTest, ItemsOfRecordsWithNotesAreDrawnRed) {
    ASSERT_EQ(BuildPreview(), 1);
    // Two notes make three red items: Lid has one item, while Cam's record has two and its note
    // colours both.
    AddLogEntry(&Node("Lid")->log, "Lid: no material");
    AddLogEntry(&Node("Cam")->log, "Cam: clipped");
    ASSERT_NE(OpenPage(NodesPageDlgProc), nullptr);
    // A tree view paints no children of a collapsed item, so without expanding these groups there
    // would be no draw records for the items in question.
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(Item({"Meshes"})));
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(Item({"Cameras"})));
    kiro::testing::PaintWindow(tree);
    // The handles are looked up once the tree is filled. Paint records carry the item handle in
    // itemSpec, so the two can be compared directly.
    const HTREEITEM red[] = {Item({"Meshes", "Lid"}), Item({"Cameras", "Cam"}), Item({"Cameras", "Cam.Target"})};
    size_t reds = 0;
    for (const kiro::testing::CustomDrawRecord &drawn : kiro::testing::LastPaint(tree)) {
        // Every painted item is checked, not just the red ones, so a group or a property line
        // drawn in red fails as well.
        const bool isRed =
            std::find(std::begin(red), std::end(red), reinterpret_cast<HTREEITEM>(drawn.itemSpec)) != std::end(red);
        EXPECT_EQ(drawn.textColor, isRed ? RGB(255, 0, 0) : RGB(0, 0, 0));
        EXPECT_TRUE(drawn.drawnByDefault);
        reds += isRed;
    }
    // The loop sees painted items only. The count makes sure that all three expected items were
    // among them.
    EXPECT_EQ(reds, 3u);
}

TEST_F(NodesPageTest, MenusOfferWhatEachKindOfRecordCanDo) {
    Open();
    // Cam.Target gets the same entry as Cam since both stand for one record. The two empty lists
    // cover items without a record, for which no command makes sense.
    const struct {
        std::vector<std::string> path;
        std::vector<std::string> entries;
    } cases[] = {
        {{"Meshes", "Box"}, {"[x] Export Node", "Save Mesh", "Save Mesh as"}},
        {{"Cameras", "Cam"}, {"[x] Export Node"}},
        {{"Cameras", "Cam.Target"}, {"[x] Export Node"}},
        {{"Lights", "Spot"}, {"[x] Export Node"}},
        {{"Meshes"}, {}},                         // a group
        {{"Meshes", "Box", "Vertices : 4"}, {}},  // a property line
    };
    // The order of the rows matters: the check after the loop expects the selection to rest on the
    // last row, so a row added at the end changes what it has to name.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.back());
        EXPECT_EQ(Entries(Menu(Item(c.path))), c.entries);
    }
    // The right click selected what it hit.
    EXPECT_EQ(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0),
              reinterpret_cast<LRESULT>(Item({"Meshes", "Box", "Vertices : 4"})));
    // The flag is changed on the record while the page stays open, so the missing tick shows that
    // the menu reads the record each time it opens.
    Node("Box")->kindFlags &= ~NODE_EXPORT;
    EXPECT_EQ(Entries(Menu(Item({"Meshes", "Box"}))),
              (std::vector<std::string>{"Export Node", "Save Mesh", "Save Mesh as"}));
}

// Every record starts ticked, so round 0 unticks the three and round 1 ticks them again. Going
// both ways shows that the command toggles and that the engine objects follow back as well.
TEST_F(NodesPageTest, ExportTicksHideMeshesAndSwitchLightsInThePreview) {
    Open();
    auto *box = static_cast<EngineMesh *>(Node("Box")->engineObject);
    auto *lamp = static_cast<Light *>(Node("Lamp")->engineObject);
    // The mesh has to start without this bit; otherwise finding it set in round 0 would prove
    // nothing.
    ASSERT_EQ(box->flags & 0x2000u, 0u);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const bool exported = round == 1;
        Menu(Item({"Meshes", "Box"}), ID_EXPORT_NODE);
        Menu(Item({"Lights", "Lamp"}), ID_EXPORT_NODE);
        Menu(Item({"Cameras", "Cam"}), ID_EXPORT_NODE);
        EXPECT_EQ((Node("Box")->kindFlags & NODE_EXPORT) != 0, exported);
        // The mesh bit runs against the tick: it is set while the node is not exported. The
        // light's bit below runs with it.
        EXPECT_EQ((box->flags & 0x2000u) != 0, !exported);
        EXPECT_EQ((Node("Lamp")->kindFlags & NODE_EXPORT) != 0, exported);
        EXPECT_EQ(lamp->flags & LightFlagOn, exported ? LightFlagOn : 0u);
        // For the camera just the record's flag is compared; ticking it has no counterpart in the
        // engine that this test looks at.
        EXPECT_EQ((Node("Cam")->kindFlags & NODE_EXPORT) != 0, exported);
    }
}

// "Save Mesh" asks once and then writes every mesh to the remembered name; "as" always asks; a cancelled dialog
// leaves the remembered name and its mark as they were.
TEST_F(NodesPageTest, SaveMeshRemembersTheChosenNameAndSaveMeshAsAlwaysAsks) {
    Open();
    const std::string first = Win32Path("first.msh"), second = Win32Path("second.msh");
    // The answer is queued before the command because the file dialog is shown and answered inside
    // the command itself.
    kiro::testing::QueueSaveFileAnswer(first);
    Menu(Item({"Meshes", "Box"}), ID_SAVE_MESH);
    // Nothing is queued for this save. It has to use the name chosen for Box without asking, which
    // the single recorded dialog confirms.
    Menu(Item({"Meshes", "Lid"}), ID_SAVE_MESH);
    ASSERT_EQ(SaveFileCalls().size(), 1u);
    // Used up before the next dialog is recorded, since a list that grows may move its elements
    // and leave the reference behind.
    const kiro::testing::SaveFileCall &asked = SaveFileCalls()[0];
    EXPECT_EQ(asked.defaultExtension, "msh");
    EXPECT_EQ(kiro::testing::FilterParts(asked.filter), (std::vector<std::string>{"Files msh", "*.msh"}));
    EXPECT_EQ(asked.defaultName, "Box");
    kiro::testing::QueueSaveFileCancel();
    Menu(Item({"Meshes", "Lid"}), ID_SAVE_MESH_AS);
    kiro::testing::QueueSaveFileAnswer(second);
    Menu(Item({"Meshes", "Lid"}), ID_SAVE_MESH_AS);
    // A plain save of the other mesh goes to the second file: the remembered name is shared by all
    // meshes, and a completed Save Mesh as replaces it.
    Menu(Item({"Meshes", "Box"}), ID_SAVE_MESH);
    EXPECT_EQ(SaveFileCalls().size(), 3u);
    EXPECT_EQ(SaveFileCalls()[2].defaultName, "Lid");
    // Three dialogs and four writes: the first answer serves two saves, the cancelled dialog none,
    // and the second answer two more.
    EXPECT_EQ(Saves(), (std::vector<std::string>{"mesh Box " + first, "mesh Lid " + first, "mesh Lid " + second,
                                                 "mesh Box " + second}));
}

TEST_F(NodesPageTest, ACancelledFirstSaveLeavesNoNameChosen) {
    Open();
    kiro::testing::QueueSaveFileCancel();
    Menu(Item({"Meshes", "Box"}), ID_SAVE_MESH);
    // The mark and the path both stay unset. That is why the second Save Mesh asks again instead
    // of writing to an empty name.
    EXPECT_EQ(utility.context.fileNameChosen, 0);
    EXPECT_STREQ(utility.context.currentPath, "");
    kiro::testing::QueueSaveFileAnswer(Win32Path("box.msh"));
    Menu(Item({"Meshes", "Box"}), ID_SAVE_MESH);
    // The cancelled dialog and the answered one; only the answered one leads to a write.
    EXPECT_EQ(SaveFileCalls().size(), 2u);
    EXPECT_EQ(Saves(), (std::vector<std::string>{"mesh Box " + Win32Path("box.msh")}));
}

TEST_F(NodesPageTest, SelectionShowsThePositionOfWhatWasClicked) {
    Open();
    // The expected text is made with the page's own number formatter, so the test checks which
    // value is shown and does not depend on the formatter's exact output.
    auto number = [](float value) {
        char text[64];
        return std::string(Decimals(value, text, sizeof text, 2));
    };
    auto *box = static_cast<EngineMesh *>(Node("Box")->engineObject);
    auto *cam = static_cast<Camera *>(Node("Cam")->engineObject);
    // The position sits in the last column of the matrix. The values differ from the 10, 20, 30
    // given to the scene, so the read-out must come from the engine object as it stands at the
    // click.
    box->modelMatrix.m[0][3] = 1.5f;
    box->modelMatrix.m[1][3] = -2.25f;
    box->modelMatrix.m[2][3] = 3.0f;
    // A camera and its target show different points, eye and target, yet select the same record,
    // so the expected name is Cam for both.
    const struct {
        std::vector<std::string> path;
        Vector3 at;
        const char *selected;
    } cases[] = {
        {{"Meshes", "Box"}, {1.5f, -2.25f, 3.0f}, "Box"},
        {{"Cameras", "Cam"}, cam->eye, "Cam"},
        {{"Cameras", "Cam.Target"}, cam->target, "Cam"},
        {{"Cameras"}, {0.0f, 0.0f, 0.0f}, "Cam"},  // no record: 0, 0, 0 and the selection stays
    };
    // The last row depends on the one before it: Cam is still expected there because the preceding
    // click selected it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.back());
        ClickTreeItem(tree, Item(c.path));
        EXPECT_EQ(Status(0), "X: " + number(c.at.x));
        EXPECT_EQ(Status(1), "Y: " + number(c.at.y));
        EXPECT_EQ(Status(2), "Z: " + number(c.at.z));
        ASSERT_NE(utility.context.selectedNode, nullptr);
        EXPECT_STREQ(utility.context.selectedNode->name, c.selected);
    }
}

// The double click on a light comes first and must leave the active camera alone. After that the
// target's item, which belongs to the camera's record, is enough to activate the camera.
TEST_F(NodesPageTest, DoubleClickingACameraMakesItThePreviewCamera) {
    Open();
    Scene *main = utility.context.mainScene;
    Camera *before = GetActiveSceneCamera(main);
    DoubleClickTreeItem(tree, Item({"Lights", "Lamp"}));
    EXPECT_EQ(GetActiveSceneCamera(main), before);
    DoubleClickTreeItem(tree, Item({"Cameras", "Cam.Target"}));
    EXPECT_EQ(GetActiveSceneCamera(main), Node("Cam")->engineObject);
}

// A record whose engine object could not be made lists no property lines, and its tick changes only the flag.
TEST_F(NodesPageTest, ARecordWithoutEngineObjectShowsNoPropertiesAndItsCommandsTouchNoObject) {
    ASSERT_EQ(BuildPreview(), 1);
    // Cleared after the build and before the page opens, so the page fills its tree from records
    // that have no object. Lamp keeps its object and still shows its lines, as a comparison.
    for (const char *name : {"Lid", "Spot", "Cam"}) Node(name)->engineObject = nullptr;
    ASSERT_NE(OpenPage(NodesPageDlgProc), nullptr);
    EXPECT_EQ(Dump(), R"(Meshes
  Box *
    Vertices : 4
    Polygons : 2
    Normals  : 3
  Lid *
Cameras
  Cam *
  Cam.Target *
Lights
  Lamp *
    Color   (255,255,255)
    Multiplier : 1.00
  Spot *
  Spot.Target *
)");
    Menu(Item({"Meshes", "Lid"}), ID_EXPORT_NODE);
    EXPECT_EQ(Node("Lid")->kindFlags & NODE_EXPORT, 0u);
    ClickTreeItem(tree, Item({"Meshes", "Lid"}));
    // Without an object the position falls back to zero, but unlike a click on a group the click
    // still selects the record.
    EXPECT_EQ(Status(0), "X: 0.00");
    EXPECT_EQ(utility.context.selectedNode, Node("Lid"));
    Scene *main = utility.context.mainScene;
    Camera *before = GetActiveSceneCamera(main);
    DoubleClickTreeItem(tree, Item({"Cameras", "Cam"}));
    // With no camera object to activate, the double click has to keep the camera that was active
    // before.
    EXPECT_EQ(GetActiveSceneCamera(main), before);
}

// The menus as shipped: the plug-in's own writers, the files read back.
class NodesPageFilesTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        // Set after the base class's SetUp, so that nothing assigned there can replace it.
        thePageFileWriters = DefaultPageFileWriters();
        scene.AddMesh("Box", 4, 2);
        scene.AddMesh("Lid", 3, 1);
        ASSERT_EQ(BuildPreview(), 1);
        ASSERT_NE(OpenPage(NodesPageDlgProc), nullptr);
    }
    // Checks that the file holds a single mesh chunk and returns its size. An EXPECT does not stop
    // the function, so the result is tested again before the first chunk is read. A file that
    // could not be read gives 0, which the caller rejects for Box.
    uint32_t MeshChunkSize(const std::string &name) {
        const kiro::reader::CheckResult result = Check(name);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(Tags(result), std::vector<std::string>{"MSH"});
        return result.ok && !result.frame->chunks.empty() ? result.frame->chunks[0].size : 0;
    }
};

// Box has 4 vertices and 2 faces, Lid 3 and 1, so Lid's chunk must be smaller. A smaller size
// after the second save, with still one chunk in the file, shows that the file was rewritten and
// not extended or left as it was.
TEST_F(NodesPageFilesTest, SaveMeshWritesTheSecondMeshIntoTheFileChosenForTheFirst) {
    kiro::testing::QueueSaveFileAnswer(Win32Path("shared.msh"));
    kiro::testing::QueueMessageBoxAnswer(IDNO);  // the publish wizard is offered after each file
    Menu(Item({"Meshes", "Box"}), ID_SAVE_MESH);
    const uint32_t box = MeshChunkSize("shared.msh");
    // One answer is queued for each save, ahead of its command, because the question comes up
    // while the command runs.
    kiro::testing::QueueMessageBoxAnswer(IDNO);
    Menu(Item({"Meshes", "Lid"}), ID_SAVE_MESH);
    const uint32_t lid = MeshChunkSize("shared.msh");
    EXPECT_EQ(SaveFileCalls().size(), 1u);
    EXPECT_NE(box, 0u);
    EXPECT_LT(lid, box) << "the file holds the smaller mesh now";
    EXPECT_EQ(kiro::testing::MessageBoxCalls().size(), 2u);
}

}  // namespace
}  // namespace pages_test
