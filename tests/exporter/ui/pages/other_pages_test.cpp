// The Bones, Materials and Log pages over recorded scenes: their trees, menus and commands, the position window,
// the material-preview quadrants and the notes.
#include "pages_fixture.h"

#include <maxapi.h>
#include <stdmat.h>

#include "preview/material_views.h"
#include "ui/pages/position_window.h"
#include "ui/preview_windows.h"

namespace pages_test {
namespace {

using kiro::testing::ClickTreeItem;
using kiro::testing::DoubleClickTreeItem;

// Two skeletons, Spine with three bones below it and Tail alone, plus a mesh that the page must
// leave out. The page is opened in SetUp, so the tests change records after the tree has been
// filled.
class BonesPageTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        INode *spine = scene.AddBoneHelper("Spine").World(TransMatrix(Point3(0.0f, 0.0f, 0.0f)));
        INode *neck = scene.AddBoneHelper("Neck").Under(spine).World(TransMatrix(Point3(0.0f, 0.0f, 10.0f)));
        scene.AddBoneHelper("Head").Under(neck).World(TransMatrix(Point3(0.0f, 0.0f, 15.0f)));
        scene.AddBoneHelper("Arm").Under(spine).World(TransMatrix(Point3(5.0f, 0.0f, 8.0f)));
        scene.AddBoneHelper("Tail").World(TransMatrix(Point3(0.0f, -5.0f, 0.0f)));
        scene.AddMesh("Box");
        ASSERT_EQ(BuildPreview(), 1);
        ASSERT_NE(OpenPage(BonesPageDlgProc), nullptr);
    }
    // Read from the page's state at every call, because the window can be closed and replaced
    // during a test.
    HWND PositionWindow() const { return thePageState.positionWindow; }
    std::string Field(int id) const {
        // Zeroed first, so a control that does not exist gives an empty text and not stray
        // characters.
        char text[64] = {};
        GetDlgItemTextA(PositionWindow(), id, text, sizeof text);
        return text;
    }
};

// Depth follows the bones' parents. Neck stands before Arm, so siblings are not sorted by name
// here as the items of the Nodes page are.
TEST_F(BonesPageTest, ListsEachSkeletonUnderItsRootBone) {
    EXPECT_EQ(Dump(), R"(Spine *
  Neck *
    Head *
  Arm *
Tail *
)");
}

// Tail has no bones under it and still offers the save, so having no parent bone is what counts,
// not having children.
TEST_F(BonesPageTest, OnlyARootBoneOffersTheBoneMotionSave) {
    EXPECT_EQ(Entries(Menu(Item({"Spine", "Neck"}))), std::vector<std::string>{});
    EXPECT_EQ(Entries(Menu(Item({"Tail"}), ID_SAVE_BONE_MOTION)), std::vector<std::string>{"Save Bone Motion"});
    EXPECT_EQ(Saves(), std::vector<std::string>{"motion"});
}

// The window shows the record as it stands when filled; a second bone refills the one window.
TEST_F(BonesPageTest, DoubleClickingBonesFillsOnePositionWindow) {
    // The records are given values after the page has opened, so what the window shows was read at
    // the double click.
    Node("Neck")->position = {1.0f, 2.5f, -3.25f};
    Node("Neck")->rotation = {0.0f, 0.70710677f, 0.0f, 0.70710677f};
    Node("Arm")->position = {4.0f, 5.0f, 6.0f};
    Node("Arm")->rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    DoubleClickTreeItem(tree, Item({"Spine", "Neck"}));
    HWND window = PositionWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    char caption[64] = {};
    GetWindowTextA(window, caption, sizeof caption);
    EXPECT_STREQ(caption, "Position and Orientation Informations");
    // Listed one by one because the ids are not consecutive: 1120 is skipped. The first three
    // fields hold the position and the last four the rotation, all with three decimals, so
    // 0.70710677 is shown as 0.707.
    const int ids[] = {1119, 1121, 1122, 1123, 1124, 1125, 1126};
    const std::vector<std::string> neck = {"1.000", "2.500", "-3.250", "0.000", "0.707", "0.000", "0.707"};
    const std::vector<std::string> arm = {"4.000", "5.000", "6.000", "0.000", "0.000", "0.000", "1.000"};
    // Reads all seven fields afresh at each call, so the same comparison can be made before and
    // after a change.
    auto fields = [&] {
        std::vector<std::string> texts;
        for (int id : ids) texts.push_back(Field(id));
        return texts;
    };
    EXPECT_EQ(fields(), neck);
    Node("Neck")->position.x = 99.0f;  // the window does not follow the record
    EXPECT_EQ(fields(), neck);
    // The count covers every window. The same handle together with the same count means that the
    // second bone neither made a new window nor left an extra one behind.
    const size_t windows = kiro::testing::Windows().size();
    DoubleClickTreeItem(tree, Item({"Spine", "Arm"}));
    EXPECT_EQ(PositionWindow(), window);
    EXPECT_EQ(kiro::testing::Windows().size(), windows);
    EXPECT_EQ(fields(), arm);
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    // Closing the window has to clear the page's handle too. A handle left behind would make the
    // next double click fill a window that no longer exists.
    EXPECT_EQ(PositionWindow(), nullptr);
    DoubleClickTreeItem(tree, Item({"Tail"}));
    HWND reopened = PositionWindow();
    ASSERT_NE(reopened, nullptr);
    EXPECT_NE(reopened, window);
    // Leaving the Bones page closes it.
    DestroyWindow(page);
    EXPECT_FALSE(IsWindow(reopened));
    EXPECT_EQ(PositionWindow(), nullptr);
}

// Two used materials with three textures between them, one for each loading result: image and
// file, image without a file, and no image. Tests open the page themselves, after adjusting the
// records.
class MaterialsPageTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        StdMat *wood = scene.AddStandardMaterial("Wood");
        // Shown as (255,128,0) in the tree: the middle component is 0.5 * 255 = 127.5 and appears
        // as 128.
        wood->SetDiffuse(Color(1.0f, 0.5f, 0.0f), 0);
        wood->SetTwoSided(TRUE);
        wood->SetSubTexmap(ID_DI, scene.AddBitmap("Z:\\maps\\wood.png"));
        wood->SetSubTexmap(ID_OP, scene.AddBitmap("Z:\\maps\\mask.png"));
        StdMat *glass = scene.AddStandardMaterial("Glass");
        glass->SetWire(TRUE);
        glass->SetSubTexmap(ID_DI, scene.AddBitmap("Z:\\maps\\glass.png"));
        scene.AddMesh("Box").WithMaterial(wood);
        scene.AddMesh("Pane").WithMaterial(glass);
        ASSERT_EQ(BuildPreview(), 1);
        // Images as the texture conversion would have loaded them: Wood's diffuse map found, its opacity map's file
        // missing but an image made, Glass's map not loaded.
        ASSERT_EQ(utility.GetTextureCount(), 3);
        // Texture indexes follow the maps as they were assigned: 0 and 1 are Wood's diffuse and
        // opacity maps, 2 is Glass's diffuse map. The size 4 by 2 and the 1234 come back as
        // property lines in the tree.
        Texture(0)->image = CreateCheckerTexture(4, 2, 1, 0x102030, 0x405060);
        Texture(0)->fileSize = 1234;
        Texture(1)->image = CreateCheckerTexture(3, 3, 1, 0x102030, 0x405060);
        // This marks the map file as missing. The texture still has an image, so its item is
        // listed, but without lines for name, width, height and size.
        Texture(1)->fileSize = -1;
        ASSERT_EQ(Texture(2)->image, nullptr);
    }
    TextureRecord *Texture(int index) { return utility.GetTextureRecord(index); }
    // Searches the record table by name and returns null when nothing matches. Callers use the
    // result at once, so they have to name a material that a mesh in the scene wears.
    MaterialRecord *MaterialNamed(const char *name) {
        for (int i = 0; i < utility.GetMaterialCount(); ++i)
            if (std::string(utility.GetMaterialRecordAt(i)->name) == name) return utility.GetMaterialRecordAt(i);
        return nullptr;
    }
};

TEST_F(MaterialsPageTest, ListsUsedMaterialsWithTheirPropertiesAndLoadedTextures) {
    // The missing map files left notes: only Wood keeps one.
    FreeLogEntries(&MaterialNamed("Glass")->log);
    // Both logs are emptied first, as the build may have left notes in them; the red colour then
    // depends on the one note added next.
    FreeLogEntries(&MaterialNamed("Wood")->log);
    AddLogEntry(&MaterialNamed("Wood")->log, "Wood: note");
    ASSERT_NE(OpenPage(MaterialsPageDlgProc), nullptr);
    // Glass comes first although Wood was added first, as the page sorts by name. Glass has a
    // diffuse map but no DIFFUSE item, because its image was not loaded.
    EXPECT_EQ(Dump(), R"(Glass *
  Ambient   (0,0,0)
  Diffuse   (150,150,150)
  SelfIllum (0,0,0)
  Render  Wire
  Shading Gouraud
  Blend   None
Wood *
  Ambient   (0,0,0)
  Diffuse   (255,128,0)
  SelfIllum (0,0,0)
  Two Sided
  Render  Solid
  Shading Gouraud
  Blend   None
  DIFFUSE *
    wood.png
    Width  4
    Height 2
    Size   1234
  OPACITY *
)");
    EXPECT_EQ(Texture(0)->pageItem, Item({"Wood", "DIFFUSE"}));
    // Only the material item of a material with notes is red; its texture items are not.
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(Item({"Wood"})));
    // With Wood expanded its texture items are painted too, which is what lets the loop see that
    // they stay black.
    kiro::testing::PaintWindow(tree);
    for (const kiro::testing::CustomDrawRecord &drawn : kiro::testing::LastPaint(tree)) {
        const bool wood = reinterpret_cast<HTREEITEM>(drawn.itemSpec) == Item({"Wood"});
        EXPECT_EQ(drawn.textColor, wood ? RGB(255, 0, 0) : RGB(0, 0, 0)) << drawn.itemSpec;
    }
}

TEST_F(MaterialsPageTest, MaterialLinesFollowTheEngineMaterialsFlagsAndBlend) {
    Material &glass = *MaterialNamed("Glass")->engineMaterial;
    // The old bits of both fields are cleared before the new ones are set; anything left over
    // would mix with the new shading and render values.
    glass.flags = (glass.flags & ~0x700007u) | 0x80000u | 0x700000u | 3u;
    // The three values are shown as 10, 20 and 31, and the shininess of 12.5 as 12: a half goes to
    // the even neighbour.
    glass.specular[0] = 10.4f;
    glass.specular[1] = 20.5f;
    glass.specular[2] = 30.6f;
    glass.shininess = 12.5f;
    glass.specularLevel = 40.0f;
    glass.alphaMode = AlphaModeBlend;
    glass.alphaLevel = 77;
    ASSERT_NE(OpenPage(MaterialsPageDlgProc), nullptr);
    std::vector<std::string> lines;
    // Only direct children of Glass are collected, so lines deeper in the tree would not disturb
    // the comparison.
    for (const kiro::testing::TreeItemInfo &item : kiro::testing::TreeItems(tree))
        if (item.parent == Item({"Glass"})) lines.push_back(item.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"Ambient   (0,0,0)", "Diffuse   (150,150,150)", "SelfIllum (0,0,0)",
                                               "Specular  (10,20,31)", "Shininess  12", "Spec Level 40",
                                               "Render  Solid", "Shading Lambert", "Blend   Blend 77"}));
}

TEST_F(MaterialsPageTest, MenusAndCommandsActOnMaterialsAndTextures) {
    ASSERT_NE(OpenPage(MaterialsPageDlgProc), nullptr);
    TextureRecord &wood = *Texture(0);
    // Puts the texture into a known state: export and dithering on, storing in the file off.
    // Textures share the export bit with nodes, so the same constant serves both.
    wood.flags = (wood.flags & ~(TEX_STORE_IN_FILE | TEX_DITHER)) | NODE_EXPORT | TEX_DITHER;
    EXPECT_EQ(Entries(Menu(Item({"Wood", "DIFFUSE"}))),
              (std::vector<std::string>{"Preview Texture", "[x] Export Texture", "Store In File", "[x] Dithered"}));
    // Read from the record and not assumed, so the test holds whichever way the material starts
    // out.
    const bool materialTicked = (MaterialNamed("Wood")->flags & NODE_EXPORT) != 0;
    EXPECT_EQ(Entries(Menu(Item({"Wood"}))),
              std::vector<std::string>{std::string(materialTicked ? "[x] " : "") + "Export Material"});
    EXPECT_TRUE(Menu(Item({"Wood", "Ambient   (0,0,0)"})).empty());
    EXPECT_TRUE(Menu(Item({"Wood", "DIFFUSE", "wood.png"})).empty());

    const uint32_t before = wood.flags;
    Menu(Item({"Wood", "DIFFUSE"}), ID_EXPORT_NODE);  // shows the texture's tick but changes nothing
    EXPECT_EQ(wood.flags, before);
    Menu(Item({"Wood", "DIFFUSE"}), ID_STORE_IN_FILE);
    Menu(Item({"Wood", "DIFFUSE"}), ID_DITHER_TEXTURE);
    // Storing was off and is now on, dithering was on and is now off, and every other bit is as
    // before, including the export bit that the first command left alone.
    EXPECT_EQ(wood.flags, (before | TEX_STORE_IN_FILE) & ~TEX_DITHER);
    Menu(Item({"Wood"}), ID_EXPORT_NODE);
    EXPECT_EQ((MaterialNamed("Wood")->flags & NODE_EXPORT) != 0, !materialTicked);

    Menu(Item({"Wood", "DIFFUSE"}), ID_PREVIEW_TEXTURE);
    EXPECT_EQ(utility.context.texturePreviewOpen, 1);
    // Closed again before the test ends, so that no preview window stays open behind it.
    CloseTexturePreview();
    EXPECT_EQ(utility.context.texturePreviewOpen, 0);
}

// The quadrants show the used materials from the remembered first item on, in the page's order; the rest keep
// their own material. The selected material's quadrant counts from that item.
TEST_F(MaterialsPageTest, TheQuadrantsShowTheMaterialsFromTheFirstItemOn) {
    ExportContext &c = utility.context;
    const Vector3 unit{1.0f, 1.0f, 1.0f};
    EngineMesh *samples[4];
    // The test makes the four sample cubes itself and keeps its own pointers, which it needs for
    // comparing materials and for deleting the cubes at the end.
    for (int i = 0; i < 4; ++i) samples[i] = c.materialViews[i].sample = CubeCreate(10.0f, &unit, 0x808080);
    Material *glass = MaterialNamed("Glass")->engineMaterial;
    Material *wood = MaterialNamed("Wood")->engineMaterial;
    // The quadrants are compared with materials looked up by name in the main scene. A failed
    // lookup would put a null into the expected list.
    ASSERT_NE(SearchMaterialByName(c.mainScene, glass->name), nullptr);
    auto worn = [&] {
        std::vector<Material *> materials;
        for (EngineMesh *sample : samples) materials.push_back(GetMaterial(sample, 0));
        return materials;
    };
    ASSERT_NE(OpenPage(MaterialsPageDlgProc), nullptr);
    // The page's order is Glass, Wood, and the first item is Glass. That fills quadrants 0 and 1,
    // and with no third material the other two keep their defaults.
    const std::vector<Material *> fromGlass = {SearchMaterialByName(c.mainScene, glass->name),
                                               SearchMaterialByName(c.mainScene, wood->name),
                                               &samples[2]->defaultMaterial, &samples[3]->defaultMaterial};
    EXPECT_EQ(worn(), fromGlass);
    ClickTreeItem(tree, Item({"Wood"}));
    EXPECT_EQ(c.selectedMaterial, MaterialNamed("Wood"));
    // A single click selects and does not scroll: Wood stays in the second quadrant, index 1.
    EXPECT_EQ(SelectedMaterialView(), 1);
    DoubleClickTreeItem(tree, Item({"Wood"}));
    // The double click makes Wood the first item, so its index drops to 0. No material follows
    // Wood, so quadrant 1 goes back to its default.
    EXPECT_EQ(SelectedMaterialView(), 0);
    EXPECT_EQ(worn()[0], SearchMaterialByName(c.mainScene, wood->name));
    EXPECT_EQ(worn()[1], &samples[1]->defaultMaterial);
    // The shape commands refill from the remembered item.
    SetMaterial(samples[0], &samples[0]->defaultMaterial, 2, 0);
    // Quadrant 0 was just given its default material by hand, so Wood can only return there
    // through this refill.
    FillMaterialViews();
    EXPECT_EQ(worn()[0], SearchMaterialByName(c.mainScene, wood->name));
    // A texture item selects its texture and keeps the material.
    ClickTreeItem(tree, Item({"Wood", "OPACITY"}));
    EXPECT_EQ(c.selectedTexture, Texture(1));
    EXPECT_EQ(c.selectedMaterial, MaterialNamed("Wood"));
    ClickTreeItem(tree, Item({"Glass"}));
    // Selecting a material drops the texture chosen before, which belonged to Wood and would not
    // fit Glass.
    EXPECT_EQ(c.selectedTexture, nullptr);
    EXPECT_EQ(SelectedMaterialView(), -1);  // before the remembered first item
    // The cubes belong to the test, so it deletes them and clears the views' pointers; code that
    // later walks the views then finds no deleted mesh.
    for (int i = 0; i < 4; ++i) {
        DeleteMesh(samples[i]);
        c.materialViews[i].sample = nullptr;
    }
}

// A material whose engine material could not be made lists no property lines.
TEST_F(MaterialsPageTest, AMaterialWithoutEngineMaterialShowsNoProperties) {
    MaterialNamed("Glass")->engineMaterial = nullptr;
    ASSERT_NE(OpenPage(MaterialsPageDlgProc), nullptr);
    // The two lines have 8 and 7 characters with their line breaks, 15 in all. Wood directly after
    // Glass means that Glass has no lines below it; what follows Wood is not compared.
    EXPECT_EQ(Dump().substr(0, 15), "Glass *\nWood *\n");
}

// The page is not opened in SetUp, because it lists the notes that exist when it opens and the
// tests add theirs first. Tidy and its material Clean get no note and so must not appear. Spot is
// added before Lamp, which makes table order differ from name order.
class LogPageTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        StdMat *wood = scene.AddStandardMaterial("Wood");
        StdMat *clean = scene.AddStandardMaterial("Clean");
        scene.AddMesh("Box").WithMaterial(wood);
        scene.AddMesh("Tidy").WithMaterial(clean);
        scene.AddCamera("Cam");
        scene.AddLight("Spot", true);
        scene.AddLight("Lamp");
        scene.AddBoneHelper("Spine");
        scene.AddDummy("Helper");
        ASSERT_EQ(BuildPreview(), 1);
    }
    // Adds to the record's log. The name must be one of the scene's nodes, since the record is
    // used without a check.
    void Note(const char *name, const char *text) { AddLogEntry(&Node(name)->log, text); }
    MaterialRecord *MaterialNamed(const char *name) {
        for (int i = 0; i < utility.GetMaterialCount(); ++i)
            if (std::string(utility.GetMaterialRecordAt(i)->name) == name) return utility.GetMaterialRecordAt(i);
        return nullptr;
    }
};

// With nothing to report the group headings are missing as well, so an empty group is not listed.
TEST_F(LogPageTest, AScenesWithoutNotesShowsAnEmptyPage) {
    ASSERT_NE(OpenPage(LogPageDlgProc), nullptr);
    EXPECT_EQ(Dump(), "");
}

// The notes are added in an order that mixes the kinds, so the grouping must come from the page.
// Two notes on Box keep the order in which they were added, and the dummy's note is left out.
TEST_F(LogPageTest, ListsTheNotesOfEveryRecordByKindInTableOrder) {
    Note("Spine", "Spine: no skin");
    Note("Box", "Box: second note");
    Note("Spot", "Spot: no shadows");
    Note("Cam", "Cam: clipped");
    Note("Lamp", "Lamp: dim");
    Note("Helper", "Helper: left out");
    Note("Box", "Box: third note");
    AddLogEntry(&MaterialNamed("Wood")->log, "Wood: no map");
    ASSERT_NE(OpenPage(LogPageDlgProc), nullptr);
    // Cam.Target is listed because its record has a note, but the note itself appears once, under
    // the camera.
    EXPECT_EQ(Dump(), R"(Meshes
  Box *
    Box: second note
    Box: third note
Cameras
  Cam *
    Cam: clipped
  Cam.Target *
Lights
  Spot *
    Spot: no shadows
  Spot.Target *
  Lamp *
    Lamp: dim
Bones
  Spine *
    Spine: no skin
Materials
  Wood *
    Wood: no map
)");
    ClickTreeItem(tree, Item({"Materials", "Wood"}));
    // A material click sets no node, and none was selected before. After the target has selected
    // Cam, the same click must leave Cam selected, so the first check alone would not be enough.
    EXPECT_EQ(utility.context.selectedNode, nullptr);
    ClickTreeItem(tree, Item({"Cameras", "Cam.Target"}));
    EXPECT_EQ(utility.context.selectedNode, Node("Cam"));
    ClickTreeItem(tree, Item({"Materials", "Wood"}));
    EXPECT_EQ(utility.context.selectedNode, Node("Cam"));
    // Box has a menu on the Nodes page; the same record offers none here.
    EXPECT_TRUE(Menu(Item({"Meshes", "Box"}), 0).empty());
}

}  // namespace
}  // namespace pages_test
