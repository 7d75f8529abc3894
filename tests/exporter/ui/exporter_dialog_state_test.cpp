// The exporter window's states that several controls show at once: the grids with their bits and button, the
// mouse camera with its button and the active camera, the held mouse buttons with the capture.
#include <gtest/gtest.h>

#include "exporter_dialog_fixture.h"
#include "ui/exporter_dialog_parts.h"
#include "ui/mouse_drag.h"
#include "ui/pages/page_state.h"

namespace dialog_test {
namespace {

using namespace kiro::testing;

class WindowStateTest : public ExporterDialogTest {
protected:
    void SetUp() override {
        ExporterDialogTest::SetUp();
        scene().AddMesh("Box01");
    }
    // Each grid is shown exactly when its bit is set, and the grid button of every tab but Materials shows the
    // bit of that tab's grid.
    void ExpectGridsAgree(HWND tabs, const char *when) {
        SCOPED_TRACE(when);
        ExportContext &context = *theExportContext;
        EXPECT_EQ((context.nodesGrid->flags & kMeshHiddenBit) == 0, (context.preferences & PREF_NODES_GRID) != 0);
        EXPECT_EQ((context.bonesGrid->flags & kMeshHiddenBit) == 0, (context.preferences & PREF_BONES_GRID) != 0);
        const int shown = theExporterDialog.currentTab;
        for (int tab : {TAB_NODES, TAB_BONES, TAB_LOG}) {
            SelectTab(tabs, tab);
            const uint32_t bit = tab == TAB_NODES ? PREF_NODES_GRID : PREF_BONES_GRID;
            EXPECT_EQ(Checked(ID_TOGGLE_GRID), (context.preferences & bit) != 0) << "tab " << tab;
        }
        SelectTab(tabs, shown);
    }
};

struct GridCase {
    int tab;     // where the preferences dialog runs
    int box;     // the grid box cleared there
    int toggle;  // where the grid button is pressed afterwards
};

// Each case in a fresh registry: the dialog's OK stores the word the next window would start from.
class GridStateTest : public WindowStateTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridStateTest, TheGridBitTheGridAndItsButtonAgreeWhicheverTabChangedThePreferences) {
    const GridCase c = GetParam();
    Run([&](ModalDialog &dialog) {
        HWND tabs = dialog.Item(IDC_PAGES);
        ExpectGridsAgree(tabs, "opened");
        SelectTab(tabs, c.tab);
        OnDialog(IDD_PREFERENCES, [&](ModalDialog &preferences) {
            preferences.Click(c.box);
            preferences.Click(IDC_PREF_OK);
        });
        ClickToolbarButton(Toolbar(), ID_PREFERENCES);
        ExpectGridsAgree(tabs, "after the preferences");
        SelectTab(tabs, c.toggle);
        ClickToolbarButton(Toolbar(), ID_TOGGLE_GRID);
        ExpectGridsAgree(tabs, "after the grid button");
        EXPECT_EQ(theExportContext->preferences & (PREF_NODES_GRID | PREF_BONES_GRID),
                  PREF_NODES_GRID | PREF_BONES_GRID)
            << "the button gives back the grid the dialog took";
    });
    EXPECT_NO_DESKTOP_ERRORS();
}

INSTANTIATE_TEST_SUITE_P(Tabs, GridStateTest,
                         ::testing::Values(GridCase{TAB_NODES, IDC_PREF_BONES_GRID, TAB_BONES},
                                           GridCase{TAB_NODES, IDC_PREF_BONES_GRID, TAB_LOG},
                                           GridCase{TAB_BONES, IDC_PREF_NODES_GRID, TAB_NODES},
                                           GridCase{TAB_LOG, IDC_PREF_NODES_GRID, TAB_NODES},
                                           GridCase{TAB_MATERIALS, IDC_PREF_NODES_GRID, TAB_NODES},
                                           GridCase{TAB_MATERIALS, IDC_PREF_BONES_GRID, TAB_BONES},
                                           GridCase{TAB_NODES, IDC_PREF_NODES_GRID, TAB_NODES}));

// A camera double-clicked on the Nodes page is a camera chosen: the mouse camera ends as its button would end
// it, so the button, the drags and the next press all start from the chosen camera.
TEST_F(WindowStateTest, DoubleClickingACameraEndsTheMouseCameraAsItsButtonWould) {
    fake.hostCameras = 2;  // Camera01 starts active; the record "Cam" stands for Camera02
    INode *cam = scene().AddCamera("Cam");
    fake.onCreate = [&] {
        theExporterUtility.FindNodeRecord(cam)->engineObject = SearchCameraByIndex(theExportContext->mainScene, 2);
    };
    // The user opens the Cameras branch before double-clicking the camera.
    auto DoubleClickCam = [] {
        HTREEITEM item = FindTreeItem(thePageState.tree, {"Cameras", "Cam"});
        ASSERT_NE(item, nullptr);
        SendMessageA(thePageState.tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
        DoubleClickTreeItem(thePageState.tree, item);
    };
    Run([&](ModalDialog &dialog) {
        ExportContext &context = *theExportContext;
        Camera *first = SearchCameraByIndex(context.mainScene, 1), *chosen = SearchCameraByIndex(context.mainScene, 2);
        context.mainOrbit = PreviewOrbit{{0.0f, 0.0f, -1000.0f}, {0.0f, 0.0f, 0.0f}, 1000.0f};
        ClickToolbarButton(Toolbar(), ID_PREVIEW_CAMERA);
        ASSERT_EQ(context.mouseCamera, 1);
        ASSERT_EQ(GetActiveSceneCamera(context.mainScene), context.mainCamera);

        DoubleClickCam();
        EXPECT_EQ(GetActiveSceneCamera(context.mainScene), chosen);
        EXPECT_EQ(context.mouseCamera, 0);
        EXPECT_FALSE(Checked(ID_PREVIEW_CAMERA));
        MouseDown(dialog.Window(), 1, {100, 100});
        MouseMove(dialog.Window(), {100, 130});
        MouseUp(dialog.Window(), 1, {100, 130});
        EXPECT_FLOAT_EQ(context.mainOrbit.distance, 1000.0f) << "drags move nothing with the mouse camera off";

        // The next press looks through the PCamera and the one after gives back the chosen camera.
        ClickToolbarButton(Toolbar(), ID_PREVIEW_CAMERA);
        EXPECT_EQ(context.mouseCamera, 1);
        EXPECT_TRUE(Checked(ID_PREVIEW_CAMERA));
        EXPECT_EQ(GetActiveSceneCamera(context.mainScene), context.mainCamera);
        ClickToolbarButton(Toolbar(), ID_PREVIEW_CAMERA);
        EXPECT_EQ(GetActiveSceneCamera(context.mainScene), chosen);
        EXPECT_NE(chosen, first);

        // With the mouse camera off a double click only changes the camera.
        ClickToolbarButton(Toolbar(), ID_PREVIEW_CAMERA);
        ClickToolbarButton(Toolbar(), ID_PREVIEW_CAMERA);
        DoubleClickCam();
        EXPECT_EQ(context.mouseCamera, 0);
        EXPECT_FALSE(Checked(ID_PREVIEW_CAMERA));
        EXPECT_EQ(GetActiveSceneCamera(context.mainScene), chosen);
    });
    EXPECT_NO_DESKTOP_ERRORS();
}

HWND RenderPreviewWindow() {
    for (const WindowInfo &info : Windows())
        if (info.text == "Render Preview") return info.window;
    return nullptr;
}

// A press and a release that one of the windows taking the mouse misses, whichever window saw them.
struct HeldCase {
    const char *name;
    void (*steps)(HWND dialog);
};

class HeldButtonTest : public WindowStateTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldButtonTest, AButtonReleasedAnywhereIsNoLongerHeld) {
    fake.hostCameras = 1;
    Run([&](ModalDialog &dialog) {
        ExportContext &context = *theExportContext;
        ClickToolbarButton(Toolbar(), ID_PREVIEW_CAMERA);  // the mouse camera moves the main orbit
        ASSERT_EQ(context.mouseCamera, 1);
        context.mainOrbit = PreviewOrbit{{0.0f, 0.0f, -1000.0f}, {0.0f, 0.0f, 0.0f}, 1000.0f};
        GetParam().steps(dialog.Window());
        EXPECT_EQ(theMouseDrag.buttons, 0u);
        EXPECT_EQ(GetCapture(), nullptr);
        // A move with no button held, in whichever window takes the mouse now, moves nothing.
        HWND render = RenderPreviewWindow();
        const PreviewOrbit before = context.mainOrbit;
        MouseMove(render ? render : dialog.Window(), {150, 90});
        MouseMove(render ? render : dialog.Window(), {170, 140});
        EXPECT_FLOAT_EQ(context.mainOrbit.distance, before.distance);
        EXPECT_FLOAT_EQ(context.mainOrbit.eye.x, before.eye.x);
        EXPECT_FLOAT_EQ(context.mainOrbit.eye.y, before.eye.y);
        EXPECT_FLOAT_EQ(context.mainOrbit.eye.z, before.eye.z);
    });
    EXPECT_NO_DESKTOP_ERRORS();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, HeldButtonTest,
    ::testing::Values(HeldCase{"ReleasedOverTheExporterWindowAfterTheRenderPreviewOpened",
                               [](HWND dialog) {
                                   MouseDown(dialog, 0, {100, 100});
                                   ClickToolbarButton(theExporterDialog.toolbar, ID_RENDER_PREVIEW);
                                   MouseUp(dialog, 0, {100, 100});
                               }},
                      HeldCase{"ReleasedOverTheRenderPreviewWhileItTookNoMouse",
                               [](HWND) {
                                   ClickToolbarButton(theExporterDialog.toolbar, ID_RENDER_PREVIEW);
                                   HWND render = RenderPreviewWindow();
                                   MouseDown(render, 0, {100, 100});
                                   ClickToolbarButton(theExporterDialog.toolbar, ID_PREVIEW_CAMERA);  // off
                                   MouseUp(render, 0, {100, 100});
                                   ClickToolbarButton(theExporterDialog.toolbar, ID_PREVIEW_CAMERA);  // on again
                               }},
                      HeldCase{"ReleasedWhereAnotherWindowHadTakenTheCapture",
                               [](HWND dialog) {
                                   HWND tabs = GetDlgItem(dialog, IDC_PAGES);
                                   MouseDown(dialog, 0, {100, 100});
                                   SetCapture(tabs);
                                   MouseUp(tabs, 0, {10, 10});
                                   ReleaseCapture();
                               }}),
    [](const ::testing::TestParamInfo<HeldCase> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dialog_test
