// The trackbar and tree-view wrappers on the stand-in's controls.
#include <string>
#include <vector>

#include "plugin/control_wrappers.h"
#include "plugin_fixture.h"

// Each test drives one tree view and one trackbar through the wrapper functions, both children of
// a popup window made afresh in SetUp. The base SetUp has to run first, because it registers the
// module whose handle the windows are created with. Results are read back partly through the
// wrappers and partly through the test desktop's own view of the tree, so an insert is not judged
// by the wrappers alone.
class ControlWrapperTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, module,
                                nullptr);
        tree = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 300, owner, nullptr, module,
                               nullptr);
        trackbar = CreateWindowExA(0, TRACKBAR_CLASSA, "", WS_CHILD | WS_VISIBLE, 200, 0, 200, 30, owner, nullptr,
                                   module, nullptr);
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(trackbar, nullptr);
    }
    void TearDown() override {
        // Destroying the owner destroys both child controls with it. It comes before the base
        // TearDown, which unregisters the module the windows were created with.
        DestroyWindow(owner);
        PluginTest::TearDown();
    }

    // Lists the items with a parent ahead of its children, whether or not the parent is expanded:
    // "Vertices : 8" follows "Box01" while the group is still collapsed.
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const auto &item : kiro::testing::TreeItems(tree)) texts.push_back(item.text);
        return texts;
    }

    HWND owner = nullptr;
    HWND tree = nullptr;
    HWND trackbar = nullptr;
};

TEST_F(ControlWrapperTest, TreeItemsWithoutAnItemAddressTheRoot) {
    // With no item the getters give an empty string and zero, so a caller may use the text without
    // a null check.
    EXPECT_STREQ(TreeGetItemText(tree, nullptr), "");
    EXPECT_EQ(TreeGetItemData(tree, nullptr), 0);
    EXPECT_EQ(TreeIsItemExpanded(tree, nullptr), 0);
    TreeSetItemData(tree, nullptr, 5);  // nothing happens

    HTREEITEM meshes = TreeInsertItem(tree, nullptr, "Meshes");
    HTREEITEM cameras = TreeInsertItem(tree, nullptr, "Cameras");
    EXPECT_EQ(TreeGetFirstChild(tree, nullptr), meshes);
    EXPECT_EQ(TreeGetNextSibling(tree, meshes), cameras);
    EXPECT_EQ(TreeGetParent(tree, nullptr), meshes) << "the first root item";
}

TEST_F(ControlWrapperTest, SortedAndAppendedInsertsCarryTextAndData) {
    HTREEITEM group = TreeInsertItem(tree, nullptr, "Meshes");
    // Inserted as Teapot, Box01, Cone and expected back as Box01, Cone, Teapot, so the order can't
    // come from appending.
    TreeInsertItemSorted(tree, group, "Teapot");
    HTREEITEM box = TreeInsertItemSorted(tree, group, "Box01");
    TreeInsertItem(tree, box, "Vertices : 8");
    TreeInsertItemSorted(tree, group, "Cone");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Meshes", "Box01", "Vertices : 8", "Cone", "Teapot"}));

    int record = 0;
    TreeSetItemData(tree, box, reinterpret_cast<LPARAM>(&record));
    EXPECT_EQ(TreeGetItemData(tree, box), reinterpret_cast<LPARAM>(&record)) << "item data holds a pointer";
    EXPECT_STREQ(TreeGetItemText(tree, box), "Box01");
    EXPECT_EQ(TreeGetParent(tree, box), group);

    EXPECT_EQ(TreeIsItemExpanded(tree, group), 0);
    TreeExpandItem(tree, group);
    // Exactly 1, not just any nonzero state bits.
    EXPECT_EQ(TreeIsItemExpanded(tree, group), 1);
    TreeCollapseItem(tree, group);
    EXPECT_EQ(TreeIsItemExpanded(tree, group), 0);

    TreeSelectItem(tree, box);
    EXPECT_EQ(TreeGetSelection(tree), box);
    TreeDeleteAll(tree);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(ControlWrapperTest, LongItemTextsComeBackCutToTheSharedBuffer) {
    std::string longText(300, 'a');
    HTREEITEM item = TreeInsertItem(tree, nullptr, longText.c_str());
    // Of the 300 characters the first 255 come back.
    EXPECT_EQ(std::string(TreeGetItemText(tree, item)), longText.substr(0, 255));
}

TEST_F(ControlWrapperTest, TrackbarRangeAndPosition) {
    TrackbarSetRange(trackbar, 0, 3000);
    TrackbarSetPos(trackbar, 1500);
    EXPECT_EQ(TrackbarGetPos(trackbar), 1500);
    TrackbarSetPos(trackbar, 5000);
    EXPECT_EQ(TrackbarGetPos(trackbar), 3000) << "clamped to the range";
    TrackbarSetTic(trackbar, 100);
}
