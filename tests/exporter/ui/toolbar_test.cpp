// The exporter toolbar: its two templates, the button states it is built with after each command and tab
// switch, and what each command does to the preview, the preferences and the windows.
#include <gtest/gtest.h>

#include <string>

#include "exporter_dialog_fixture.h"

namespace dialog_test {
namespace {

using namespace kiro::testing;

// Separators become -1, so one comparison of lists checks the buttons, their order and the places
// of the gaps.
std::vector<int> Commands(HWND toolbar) {
    std::vector<int> commands;
    for (const ToolbarButtonInfo &button : ToolbarButtons(toolbar))
        commands.push_back(button.style & TBSTYLE_SEP ? -1 : button.command);
    return commands;
}

class ToolbarTest : public ExporterDialogTest {
protected:
    void SetUp() override {
        ExporterDialogTest::SetUp();
        // The mesh has to be in the host's scene before Run opens the dialog. It gives the tests a
        // node record at index 0.
        scene().AddMesh("Box01");
    }
};

// Toolbar() is asked again after each tab switch because the switch replaces the toolbar's window;
// a handle kept from before would name a destroyed one.
TEST_F(ToolbarTest, TheTwoTemplatesFollowTheTab) {
    Run([&](ModalDialog &dialog) {
        const std::vector<int> main = {ID_SAVE_SCENE,
                                       ID_CLOSE,
                                       -1,
                                       ID_PREVIEW_CAMERA,
                                       ID_FRAME_VIEW,
                                       ID_RENDER_PREVIEW,
                                       ID_TOGGLE_GRID,
                                       -1,
                                       ID_SHADE_UNLIT,
                                       ID_SHADE_FLAT,
                                       ID_SHADE_GOURAUD,
                                       -1,
                                       ID_RENDER_POINTS,
                                       ID_RENDER_WIRE,
                                       ID_RENDER_SOLID,
                                       ID_RENDER_TEXTURED,
                                       -1,
                                       ID_PREFERENCES,
                                       ID_HELP,
                                       ID_ABOUT,
                                       -1};
        const std::vector<int> materials = {ID_SHAPE_BOX,
                                            ID_SHAPE_SPHERE,
                                            ID_SHAPE_CYLINDER,
                                            -1,
                                            ID_SPIN_VIEW1,
                                            ID_SPIN_VIEW2,
                                            ID_SPIN_VIEW3,
                                            ID_SPIN_VIEW4,
                                            -1,
                                            ID_PREFERENCES,
                                            ID_HELP,
                                            ID_ABOUT,
                                            -1,
                                            ID_TEXTURE_PREVIEW};
        EXPECT_EQ(Commands(Toolbar()), main);
        // Separators count in the index: 5 is ID_RENDER_PREVIEW in the main list, and 13 further
        // down is ID_TEXTURE_PREVIEW in the materials list.
        EXPECT_EQ(ToolbarButtons(Toolbar())[5].image, 23);
        EXPECT_TRUE(IsWindowVisible(Toolbar()));
        HWND tabs = dialog.Item(IDC_PAGES);
        SelectTab(tabs, TAB_MATERIALS);
        EXPECT_EQ(Commands(Toolbar()), materials);
        EXPECT_EQ(ToolbarButtons(Toolbar())[13].image, 24);
        SelectTab(tabs, TAB_LOG);
        EXPECT_EQ(Commands(Toolbar()), main);
        // One toolbar at a time: the old one is gone.
        int toolbars = 0;
        // The comparison adds 1 for a toolbar window and 0 for others.
        for (const WindowInfo &info : Windows()) toolbars += info.className == TOOLBARCLASSNAMEA;
        EXPECT_EQ(toolbars, 1);
    });
    EXPECT_NO_DESKTOP_ERRORS();
}

TEST_F(ToolbarTest, ShadeAndRenderModesApplyToTheSceneAndSurviveTheToolbarsRebuild) {
    Run([&](ModalDialog &dialog) {
        HWND tabs = dialog.Item(IDC_PAGES);
        struct Case {
            // The rows are one sequence and their order matters: a command changes one mode and
            // the other keeps its value from the row before. ID_RENDER_WIRE still expects shade 3
            // from ID_SHADE_FLAT, and ID_SHADE_UNLIT then expects render 0x300000 from
            // ID_RENDER_WIRE. The first row expects 0x7800000 before a render command was given,
            // so that is the starting mode.
            int command;
            uint32_t shade, render;
        } cases[] = {{ID_SHADE_FLAT, 3, 0x7800000},     {ID_RENDER_WIRE, 3, 0x300000},  {ID_SHADE_UNLIT, 1, 0x300000},
                     {ID_RENDER_POINTS, 1, 0x100000},   {ID_RENDER_SOLID, 1, 0x700000}, {ID_SHADE_GOURAUD, 7, 0x700000},
                     {ID_RENDER_TEXTURED, 7, 0x7800000}};
        for (const Case &c : cases) {
            SCOPED_TRACE(c.command);
            ClickToolbarButton(Toolbar(), c.command);
            EXPECT_EQ(theExporterDialog.shadeMode, c.shade);
            EXPECT_EQ(theExporterDialog.renderMode, c.render);
            // The mask keeps the low three bits, which hold the shade values 1, 3 and 7. The
            // mesh's render bits are not checked here.
            EXPECT_EQ(fake.box->flags & 0x7u, c.shade) << "the scene's mesh takes the mode";
            // Leaving and re-entering the tab rebuilds the toolbar from the remembered modes.
            SelectTab(tabs, TAB_BONES);
            SelectTab(tabs, TAB_NODES);
            const int shadeButton = c.shade == 1 ? ID_SHADE_UNLIT : c.shade == 3 ? ID_SHADE_FLAT : ID_SHADE_GOURAUD;
            const int renderButton = c.render == 0x100000   ? ID_RENDER_POINTS
                                     : c.render == 0x300000 ? ID_RENDER_WIRE
                                     : c.render == 0x700000 ? ID_RENDER_SOLID
                                                            : ID_RENDER_TEXTURED;
            // The loops run over command ids and so need the ids of a group to be consecutive.
            // They check that the expected button is down and that the others of its group are up.
            for (int id = ID_SHADE_UNLIT; id <= ID_SHADE_GOURAUD; ++id) EXPECT_EQ(Checked(id), id == shadeButton) << id;
            for (int id = ID_RENDER_POINTS; id <= ID_RENDER_TEXTURED; ++id)
                EXPECT_EQ(Checked(id), id == renderButton) << id;
        }
    });
    EXPECT_NO_DESKTOP_ERRORS();
}

// The grid's hidden bit and the preference bit are opposites: hiding sets the first and clears the
// second. The Nodes tab acts on the nodes grid, while the Bones and Log tabs share the bones grid.
TEST_F(ToolbarTest, TheGridButtonTogglesTheGridOfTheTabAndItsPreferenceForTheSessionOnly) {
    Run([&](ModalDialog &dialog) {
        ExportContext &context = *theExportContext;
        HWND tabs = dialog.Item(IDC_PAGES);
        EXPECT_TRUE(Checked(ID_TOGGLE_GRID));
        ClickToolbarButton(Toolbar(), ID_TOGGLE_GRID);
        EXPECT_EQ(context.nodesGrid->flags & kMeshHiddenBit, kMeshHiddenBit);
        EXPECT_EQ(context.preferences & PREF_NODES_GRID, 0u);
        EXPECT_EQ(context.bonesGrid->flags & kMeshHiddenBit, 0u);
        for (int tab : {TAB_BONES, TAB_LOG}) {
            SCOPED_TRACE(tab);
            SelectTab(tabs, tab);
            // The bit is read anew in each pass because the Log tab finds what the Bones tab left.
            // Two presses in all bring the bones preference back to where it began.
            const uint32_t bonesBefore = context.preferences & PREF_BONES_GRID;
            EXPECT_EQ(Checked(ID_TOGGLE_GRID), bonesBefore != 0) << "the bones grid's preference";
            ClickToolbarButton(Toolbar(), ID_TOGGLE_GRID);
            EXPECT_NE(context.preferences & PREF_BONES_GRID, bonesBefore);
            EXPECT_EQ(context.nodesGrid->flags & kMeshHiddenBit, kMeshHiddenBit) << "the nodes grid stays";
        }
        SelectTab(tabs, TAB_NODES);
        // The toolbar built on the return to the tab takes the button's state from the preference
        // cleared above.
        EXPECT_FALSE(Checked(ID_TOGGLE_GRID));
        auto stored = ReadRegistryValue(HKEY_CURRENT_USER, kPreferencesKey, kPreferencesValue);
        // A failed ASSERT in the callback leaves only the callback; the checks after Run still
        // take place.
        ASSERT_TRUE(stored.has_value());
        // Only the first stored byte is read, so this works for a flag in the low eight bits.
        EXPECT_EQ(stored->data[0] & PREF_NODES_GRID, PREF_NODES_GRID) << "the registry keeps its value";
    });
    EXPECT_NO_DESKTOP_ERRORS();
}

TEST_F(ToolbarTest, PreferencesApplyToTheGridDepthBufferAndMarkers) {
    Run([&](ModalDialog &dialog) {
        ExportContext &context = *theExportContext;
        (void)dialog;
        // The answer to the dialog is registered before the click: the preferences dialog is
        // modal, so the click does not come back until the dialog has been closed.
        OnDialog(IDD_PREFERENCES, [](ModalDialog &preferences) {
            preferences.Click(IDC_PREF_NODES_GRID);    // off
            preferences.Click(IDC_PREF_DEPTH_BUFFER);  // off
            preferences.Click(IDC_PREF_OK);
        });
        ClickToolbarButton(Toolbar(), ID_PREFERENCES);
        EXPECT_EQ(context.preferences & PREF_NODES_GRID, 0u);
        EXPECT_FALSE(Checked(ID_TOGGLE_GRID));
        EXPECT_EQ(context.nodesGrid->flags & kMeshHiddenBit, kMeshHiddenBit);
        // The last call the fake recorded shows that the markers were updated after OK.
        EXPECT_EQ(fake.calls.back(), "markers");
        // The setter serves as a probe. It returns 0 when the viewport already has the asked
        // state, which shows that the dialog had turned the depth buffer off.
        EXPECT_EQ(SetViewportDepthState(context.mainViewport, 0), 0) << "already without depth buffer";
        // The grid button shows it again and sets the bit.
        ClickToolbarButton(Toolbar(), ID_TOGGLE_GRID);
        EXPECT_EQ(context.nodesGrid->flags & kMeshHiddenBit, 0u);
        EXPECT_EQ(context.preferences & PREF_NODES_GRID, PREF_NODES_GRID);
        EXPECT_TRUE(Checked(ID_TOGGLE_GRID));
    });
    // The list is in order of opening: the preferences dialog ran inside the exporter's.
    EXPECT_EQ(ModalDialogsRun(), (std::vector<int>{IDD_EXPORTER, IDD_PREFERENCES}));
    EXPECT_NO_DESKTOP_ERRORS();
}

TEST_F(ToolbarTest, TheMouseCameraButtonSwitchesBetweenThePCameraAndTheSavedCamera) {
    // The host's cameras must be there before Run, since the button's starting state depends on
    // them.
    fake.hostCameras = 2;
    Run([&](ModalDialog &dialog) {
        (void)dialog;
        ExportContext &context = *theExportContext;
        Camera *host = SearchCameraByIndex(context.mainScene, 1);
        EXPECT_FALSE(Checked(ID_PREVIEW_CAMERA));
        EXPECT_TRUE(Enabled(ID_PREVIEW_CAMERA));
        EXPECT_EQ(GetActiveSceneCamera(context.mainScene), host);
        ClickToolbarButton(Toolbar(), ID_PREVIEW_CAMERA);
        EXPECT_EQ(context.mouseCamera, 1);
        EXPECT_EQ(GetActiveSceneCamera(context.mainScene), context.mainCamera);
        // Switching the mouse camera on first remembers the active camera, here the host's at
        // index 1, so that the next press can make it active again.
        EXPECT_EQ(theExporterDialog.savedSceneCamera, host);
        ClickToolbarButton(Toolbar(), ID_FRAME_VIEW);
        EXPECT_EQ(fake.calls.back(), "frame-scene");
        ClickToolbarButton(Toolbar(), ID_PREVIEW_CAMERA);
        EXPECT_EQ(context.mouseCamera, 0);
        EXPECT_EQ(GetActiveSceneCamera(context.mainScene), host);
        EXPECT_EQ(theExporterDialog.savedSceneCamera, host) << "restoring keeps the saved camera";
        // The count is compared because the last entry would still be "frame-scene" from the
        // earlier press and could not show that nothing was added.
        const size_t calls = fake.calls.size();
        ClickToolbarButton(Toolbar(), ID_FRAME_VIEW);
        EXPECT_EQ(fake.calls.size(), calls) << "no framing while the mouse camera is off";
        // A selected mesh record is framed by its mesh.
        ClickToolbarButton(Toolbar(), ID_PREVIEW_CAMERA);
        NodeRecord *box = theExporterUtility.GetNodeRecordAt(0);
        // The record is lent the fake's mesh so that the framing has a mesh to aim at. Both
        // pointers are cleared again below, before the dialog closes.
        box->engineObject = fake.box;
        context.selectedNode = box;
        ClickToolbarButton(Toolbar(), ID_FRAME_VIEW);
        EXPECT_EQ(fake.calls.back(), "frame-mesh");
        box->engineObject = nullptr;
        context.selectedNode = nullptr;
    });
    EXPECT_NO_DESKTOP_ERRORS();
}

TEST_F(ToolbarTest, WithoutHostCamerasThePCameraButtonIsCheckedAndDisabled) {
    Run([&](ModalDialog &dialog) {
        (void)dialog;
        EXPECT_TRUE(Checked(ID_PREVIEW_CAMERA));
        EXPECT_FALSE(Enabled(ID_PREVIEW_CAMERA));
        // Without a "PCamera" the command does nothing.
        SetCameraName(theExportContext->mainCamera, "Other");
        // The button is disabled, so the command is sent straight to the dialog procedure. The
        // camera has just been renamed, so the search by name finds nothing and the mouse camera
        // stays on.
        ExporterDlgProc(dialog.Window(), WM_COMMAND, MAKEWPARAM(ID_PREVIEW_CAMERA, BN_CLICKED), 0);
        EXPECT_EQ(theExportContext->mouseCamera, 1);
    });
    EXPECT_NO_DESKTOP_ERRORS();
}

TEST_F(ToolbarTest, RenderPreviewOpensOnceAndNeverOnTheMaterialsTab) {
    Run([&](ModalDialog &dialog) {
        HWND tabs = dialog.Item(IDC_PAGES);
        SelectTab(tabs, TAB_MATERIALS);
        // The materials toolbar has no such button, so the command is sent by hand; the procedure
        // itself has to refuse it on this tab.
        ExporterDlgProc(dialog.Window(), WM_COMMAND, MAKEWPARAM(ID_RENDER_PREVIEW, BN_CLICKED), 0);
        EXPECT_EQ(theExporterDialog.renderPreviewOpen, 0);
        SelectTab(tabs, TAB_NODES);
        ClickToolbarButton(Toolbar(), ID_RENDER_PREVIEW);
        EXPECT_EQ(theExporterDialog.renderPreviewOpen, 1);
        // Opening draws the placeholder bitmap over the preview area once. The fake records the
        // bitmap of each drawing, so the later counts show which paints drew it again.
        EXPECT_EQ(fake.windowDrawings, (std::vector<HBITMAP>{theExporterDialog.placeholder}));
        ClickToolbarButton(Toolbar(), ID_RENDER_PREVIEW);
        EXPECT_EQ(fake.windowDrawings.size(), 1u) << "a second press while it is open does nothing";
        // While open, every paint of the window puts the placeholder over the preview area.
        PaintWindow(dialog.Window());
        EXPECT_EQ(fake.windowDrawings.size(), 2u);
        // The Materials tab closes it; paints then leave the area to the preview.
        SelectTab(tabs, TAB_MATERIALS);
        EXPECT_EQ(theExporterDialog.renderPreviewOpen, 0);
        // The count stays at 2 because the flag is clear: with it still set, this paint would add
        // a third drawing.
        PaintWindow(dialog.Window());
        EXPECT_EQ(fake.windowDrawings.size(), 2u);
    });
    EXPECT_NO_DESKTOP_ERRORS();
}

// A Render Preview window that cannot be made (here its class refuses to create it) leaves the exporter
// window with its own preview and its mouse.
LRESULT CALLBACK RefusingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A result of -1 from WM_CREATE makes Windows destroy the window, and the creating call
    // returns null. The other messages take the default path, so creation gets as far as
    // WM_CREATE.
    if (message == WM_CREATE) return -1;
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(ToolbarTest, ARenderPreviewThatCannotOpenLeavesTheWindowAsItWas) {
    // The window's class is registered once per process and for good: ctest runs each test in a process of
    // its own, where a refusing class of that name can be registered first.
    WNDCLASSA refusing{};
    refusing.lpfnWndProc = RefusingWindowProc;
    refusing.lpszClassName = "RenderPreview";
    // RegisterClassA returns 0 when the name is taken, as it is after an earlier test in this
    // process opened the real window. The refusal cannot be staged then, so the test is skipped
    // instead of failed.
    if (RegisterClassA(&refusing) == 0) GTEST_SKIP() << "the Render Preview class is already registered here";
    Run([&](ModalDialog &dialog) {
        (void)dialog;
        ClickToolbarButton(Toolbar(), ID_RENDER_PREVIEW);
        // The flag must stay 0 after the failure, or the exporter window would act as if its
        // frames were going to another window.
        EXPECT_EQ(theExporterDialog.renderPreviewOpen, 0);
        EXPECT_TRUE(fake.windowDrawings.empty()) << "no placeholder over the preview area";
    });
}

// The shapes exclude one another, while the spin buttons are independent toggles, one bit of
// spinMask for each view.
TEST_F(ToolbarTest, MaterialsToolbarShapesAndSpinsAreRememberedAcrossTabs) {
    Run([&](ModalDialog &dialog) {
        HWND tabs = dialog.Item(IDC_PAGES);
        SelectTab(tabs, TAB_MATERIALS);
        EXPECT_TRUE(Checked(ID_SHAPE_BOX));
        ClickToolbarButton(Toolbar(), ID_SHAPE_SPHERE);
        EXPECT_EQ(fake.calls.back(), "shape 1");
        ClickToolbarButton(Toolbar(), ID_SPIN_VIEW1);
        ClickToolbarButton(Toolbar(), ID_SPIN_VIEW4);
        ClickToolbarButton(Toolbar(), ID_SPIN_VIEW3);
        ClickToolbarButton(Toolbar(), ID_SPIN_VIEW3);
        // View 1 sets bit 0 and view 4 sets bit 3; view 3 is pressed twice and cancels itself.
        // That leaves 1 + 8 = 9.
        EXPECT_EQ(theExporterDialog.spinMask, 0x9u);
        // Time has to pass for the preview to draw a frame; the newest frame then shows that the
        // mask reaches the drawing and not only the dialog's state.
        dialog.AdvanceTime(50);
        EXPECT_EQ(fake.frames.back().spinMask, 0x9u);
        SelectTab(tabs, TAB_NODES);
        SelectTab(tabs, TAB_MATERIALS);
        EXPECT_TRUE(Checked(ID_SHAPE_SPHERE));
        EXPECT_FALSE(Checked(ID_SHAPE_BOX));
        const bool spins[] = {Checked(ID_SPIN_VIEW1), Checked(ID_SPIN_VIEW2), Checked(ID_SPIN_VIEW3),
                              Checked(ID_SPIN_VIEW4)};
        EXPECT_TRUE(spins[0] && !spins[1] && !spins[2] && spins[3]);
        ClickToolbarButton(Toolbar(), ID_SHAPE_CYLINDER);
        // The shapes count from 0 in button order, so the sphere was "shape 1" above and the
        // cylinder is 2.
        EXPECT_EQ(theExporterDialog.materialShape, 2);
    });
    EXPECT_NO_DESKTOP_ERRORS();
}

TEST_F(ToolbarTest, SaveHelpAboutAndTexturePreview) {
    Run([&](ModalDialog &dialog) {
        ClickToolbarButton(Toolbar(), ID_SAVE_SCENE);
        EXPECT_EQ(fake.calls.back(), "export 0");

        // The About box is modal as well, so its answer is set before the press that opens it.
        OnDialog(IDD_ABOUT, [](ModalDialog &about) { about.Click(IDOK); });
        ClickToolbarButton(Toolbar(), ID_ABOUT);

        std::strcpy(theExportContext->installPath, "C:\\Program Files\\Vendrel");
        ClickToolbarButton(Toolbar(), ID_HELP);
        // An empty folder makes HelpFilePath fail, so the second press adds no document and the
        // list below has one entry for two presses.
        theExportContext->installPath[0] = 0;
        ClickToolbarButton(Toolbar(), ID_HELP);  // no folder: nothing opens
        EXPECT_EQ(fake.documents, (std::vector<std::string>{"C:\\Program Files\\Vendrel\\Kiro.chm"}));

        SelectTab(dialog.Item(IDC_PAGES), TAB_MATERIALS);
        ClickToolbarButton(Toolbar(), ID_TEXTURE_PREVIEW);
        EXPECT_EQ(theExportContext->texturePreviewOpen, 0) << "no texture record selected";
        // The pixels, the texture and the record live on the callback's stack. The selection has
        // to be cleared before the callback returns, or the context would keep a pointer to a dead
        // record.
        uint32_t pixels[4] = {};
        Texture image{};
        image.pixels = pixels;
        image.width = image.height = 2;
        TextureRecord record{};
        record.image = &image;
        theExportContext->selectedTexture = &record;
        ClickToolbarButton(Toolbar(), ID_TEXTURE_PREVIEW);
        EXPECT_EQ(theExportContext->texturePreviewOpen, 1);
        theExportContext->selectedTexture = nullptr;
    });
    // The texture preview is missing from the list because it is an ordinary window and does not
    // run as a modal dialog.
    EXPECT_EQ(ModalDialogsRun(), (std::vector<int>{IDD_EXPORTER, IDD_ABOUT}));
    EXPECT_NO_DESKTOP_ERRORS();
}

// The added "\Kiro.chm" has 9 characters. A folder of 246 gives 255, and with the closing null
// exactly fills the 256 bytes; one of 247 would need 257, so it is refused whole.
TEST(HelpFilePathTest, OnlyAWholePathFromAFolderIsOpened) {
    char path[256];
    struct Case {
        std::string folder;
        int made;
        std::string expected;
    } cases[] = {
        {"C:\\Kiro", 1, "C:\\Kiro\\Kiro.chm"},
        {"", 0, ""},
        {std::string(246, 'a'), 1, std::string(246, 'a') + "\\Kiro.chm"},  // 255 characters: fits
        {std::string(247, 'a'), 0, ""},                                    // would be cut
    };
    // The buffer is shared by the cases. A refused folder must therefore leave an empty string, or
    // the path from the case before would still be there.
    for (const Case &c : cases) {
        EXPECT_EQ(HelpFilePath(c.folder.c_str(), path, sizeof path), c.made) << c.folder.size();
        EXPECT_EQ(std::string(path), c.expected) << c.folder.size();
    }
    // A null folder is refused like an empty one; only the result is checked here.
    EXPECT_EQ(HelpFilePath(nullptr, path, sizeof path), 0);
}

}  // namespace
}  // namespace dialog_test
