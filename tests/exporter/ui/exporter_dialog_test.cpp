// The exporter window's opening and closing: the order of their steps as the stand-ins record them, the state
// it opens with (every time), and what it leaves behind.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstdio>

#include "exporter_dialog_fixture.h"

namespace dialog_test {
namespace {

using namespace kiro::testing;

// The hook samples the globals at the moment the preview is created, and the callback inspects the
// window once it is open. Comparing the two moments gives the order: preferences and keyframer
// first, then the preview, then toolbar and status bar.
TEST_F(ExporterDialogTest, OpeningBuildsThePreviewBeforeTheTimerAndTheControlsAfterIt) {
    scene().AddMesh("Box01");
    scene().Host().SetCurFilePath("C:\\scenes\\robot.max");
    // These start at values the checks below reject, so a hook that did not run fails the test
    // instead of passing unnoticed.
    bool keyframerReady = false, noToolbarYet = false, defaultsStored = false;
    int32_t readyWhenCreated = -1;
    // Everything is captured by reference. That works because the hook fires inside Run, while
    // these locals are still alive.
    fake.onCreate = [&] {
        keyframerReady = fake.group != nullptr;  // KfGroupCreate works once KfInit ran
        noToolbarYet = theExporterDialog.toolbar == nullptr && theExporterDialog.statusBar == nullptr;
        defaultsStored = ReadRegistryValue(HKEY_CURRENT_USER, kPreferencesKey, kPreferencesValue).has_value();
        readyWhenCreated = theExportContext->ready;
    };
    // Filled inside the callback and compared after Run, when the whole series can be checked in
    // one line.
    std::vector<size_t> framesAt;
    Run([&](ModalDialog &dialog) {
        HWND window = dialog.Window();
        EXPECT_TRUE(keyframerReady);
        EXPECT_TRUE(noToolbarYet);
        EXPECT_TRUE(defaultsStored) << "no key: the defaults are stored";
        EXPECT_EQ(readyWhenCreated, 1);
        EXPECT_EQ(theExportContext->preferences, kDefaultPreferences);
        EXPECT_EQ(fake.calls, (std::vector<std::string>{"create"}));
        EXPECT_TRUE(fake.frames.empty()) << "no frame before the timer";

        // The 50 ms timer draws frames inside the modal loop.
        dialog.AdvanceTime(49);
        framesAt.push_back(fake.frames.size());
        // This completes the first 50 ms period: 49 ms give no frame and 49 + 1 give the first.
        // The 100 ms that follow hold two more periods, so the counts read 0, 1, 3.
        dialog.AdvanceTime(1);
        framesAt.push_back(fake.frames.size());
        dialog.AdvanceTime(100);
        framesAt.push_back(fake.frames.size());
        EXPECT_EQ(fake.frames.back().materialMode, 0);
        EXPECT_EQ(fake.frames.back().bonesMode, 0);

        char caption[300];
        GetWindowTextA(window, caption, sizeof caption);
        // The folder is dropped from the path set above, so C:\scenes\robot.max leaves robot.max
        // in front of the build date.
        EXPECT_STREQ(caption, "robot.max ... Build Date : Sep  3 2004");
        EXPECT_NE(WindowInfoOf(window)->visible, false);
        EXPECT_EQ(theExportContext->dialogWindow, window);
        EXPECT_NE(SendMessageA(window, WM_GETICON, ICON_SMALL, 0), 0) << "the posted icon arrived";

        EXPECT_EQ(TabTexts(dialog.Item(IDC_PAGES)), (std::vector<std::string>{"Nodes", "Bones", "Materials", "Log"}));
        HWND page = theExporterDialog.page;
        // A failed ASSERT leaves just this lambda; the checks after Run are still made.
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(GetParent(page), dialog.Item(IDC_PAGES));
        // GetWindowRect gives both rectangles in screen coordinates, so their differences are the
        // page's offset inside the tab control, wherever the window stands.
        RECT pageRect{}, tabRect{};
        GetWindowRect(page, &pageRect);
        GetWindowRect(dialog.Item(IDC_PAGES), &tabRect);
        EXPECT_EQ(pageRect.left - tabRect.left, 2) << "at the display area's origin";
        EXPECT_EQ(pageRect.top - tabRect.top, 24);

        HWND bar = theExporterDialog.statusBar;
        int edges[8] = {};
        // SB_GETPARTS returns the number of parts and fills in their right edges. The array has
        // room for 8, one more than the 7 expected, and edges[5] is the right edge of the polygon
        // count's part.
        EXPECT_EQ(SendMessageA(bar, SB_GETPARTS, 8, reinterpret_cast<LPARAM>(edges)), 7);
        EXPECT_EQ(edges[5], 700);
        // In simple mode a status bar shows one text in place of its parts, and the part texts
        // checked below would not be visible.
        EXPECT_FALSE(SendMessageA(bar, SB_ISSIMPLE, 0, 0));
        // The sphere of 8 by 8 is the scene; the grid's cube does not count.
        EXPECT_EQ(StatusText(bar, 5), "Polygons : " + std::to_string(fake.box->polygonCount));
        EXPECT_EQ(StatusText(bar, 6), "Vertices : " + std::to_string(fake.box->vertexCount));
        // Three frames have been drawn by now and the count is still 0; the status bar test below
        // sets the scene's queued count to see this part change.
        EXPECT_EQ(StatusText(bar, 4), "In View : 0");

        // The button ids have to run on without gaps from IDC_SEEK_START, in the order of the
        // buttons from left to right.
        for (int i = 0; i < kPlaybackButtonCount; ++i) {
            HWND button = GetDlgItem(window, IDC_SEEK_START + i);
            ASSERT_NE(button, nullptr) << i;
            auto info = WindowInfoOf(button);
            EXPECT_EQ(info->style & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
            EXPECT_EQ(info->exStyle & WS_EX_TRANSPARENT, static_cast<DWORD>(WS_EX_TRANSPARENT));
            // The button's rectangle is in screen coordinates, so the window's client origin is
            // converted to match. Button 2, for example, is expected at 312 + 24 * 2 = 360 from
            // the left.
            POINT origin{0, 0};
            ClientToScreen(window, &origin);
            EXPECT_EQ(info->rect.left - origin.x, 312 + 24 * i);
            EXPECT_EQ(info->rect.top - origin.y, 482);
            EXPECT_EQ(info->rect.right - info->rect.left, 24);
        }

        HWND slider = dialog.Item(IDC_TIME_SLIDER);
        // The slider counts hundredths of a second, so 2 s end at 200. The frame fields count
        // differently: 2 s at 4800 ticks a second, divided by 160 ticks a frame, give 60.
        EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0), 200);
        EXPECT_EQ(dialog.ItemText(IDC_FROM), "0");
        EXPECT_EQ(dialog.ItemText(IDC_TO), "60") << "2 s of 160-tick frames";
        EXPECT_TRUE(dialog.IsChecked(IDC_LOOP_RANGE));
        EXPECT_EQ(dialog.ItemText(IDC_SYNCHRO), "--/---");
        EXPECT_EQ(dialog.ItemText(IDC_FRAME), "0");
    });
    EXPECT_EQ(framesAt, (std::vector<size_t>{0, 1, 3}));
    EXPECT_NO_DESKTOP_ERRORS();
}

// Both ways of closing run one after the other in one test, so the second round also shows that
// the window can be opened and filled again after a complete teardown.
TEST_F(ExporterDialogTest, ClosingTearsDownInItsFixedOrderAndLeavesNothing) {
    scene().AddMesh("Box01").WithMaterial(scene().AddMaterial("Red"));
    scene().AddCamera("Camera01");
    // The rollup opens before the bitmaps are counted. What it holds is part of the baseline, and
    // a difference at the end can be put down to the exporter window.
    rollup = OpenUtility();
    const size_t bitmapsBefore = LiveBitmapCount();
    // Holds what the globals contained when the preview was released. After Run they are all
    // cleared, so the order of the steps could no longer be read from them.
    struct AtRelease {
        int32_t renderPreviewOpen, texturePreviewOpen, nodeCount;
        bool groupAlive;
    } atRelease{-1, -1, -1, false};
    fake.onRelease = [&] {
        // KfCheckGroup tells whether the keyframer still knows the group, which is how the test
        // sees that the keyframer has not been shut down yet.
        atRelease = {theExporterDialog.renderPreviewOpen, theExportContext->texturePreviewOpen,
                     theExporterUtility.GetNodeCount(), KfCheckGroup(fake.group) != nullptr};
    };
    for (const int closer : {0, 1}) {  // the close box, then the toolbar's ID_CLOSE
        SCOPED_TRACE(closer ? "ID_CLOSE" : "WM_CLOSE");
        // Cleared in each round, so the release checked below belongs to this closing and not to
        // the one before.
        fake.calls.clear();
        // Declared outside the callback because the handle is needed after Run, to ask whether the
        // window is gone.
        HWND window = nullptr;
        Run([&](ModalDialog &dialog) {
            window = dialog.Window();
            // Two timer periods pass first, so the closing happens with the timer already running.
            dialog.AdvanceTime(100);
            ClickToolbarButton(Toolbar(), ID_RENDER_PREVIEW);
            EXPECT_EQ(theExporterDialog.renderPreviewOpen, 1);
            // The render preview was opened through its button; for the texture preview the open
            // mark alone is set. The closing has to bring both back to 0.
            theExportContext->texturePreviewOpen = 1;
            // One track belongs to a node and holds a record, the other belongs to no node and is
            // empty. With an entry in each list, the two zero counts after closing mean that
            // something was removed.
            auto *track = CreateKeyTrack(theExporterUtility.GetNodeRecordAt(0));
            InsertKeyRecord(0, track);
            AddListElement(&theExporterUtility.nodeTracks, track);
            AddListElement(&theExporterUtility.boneTracks, CreateKeyTrack(nullptr));
            // What the pages chose points into the tables that the close frees.
            theExportContext->selectedNode = theExporterUtility.GetNodeRecordAt(0);
            theExportContext->selectedMaterial = theExporterUtility.GetMaterialRecordAt(0);
            // Without a material here, the check for a null selection after closing would hold
            // even if nothing had been reset.
            ASSERT_NE(theExportContext->selectedMaterial, nullptr);
            if (closer) ClickToolbarButton(Toolbar(), ID_CLOSE);
            else dialog.Close();
            // Asked inside the callback, so the end must have come from the click or the close
            // just made.
            EXPECT_TRUE(dialog.Ended());
        });
        EXPECT_EQ(fake.calls.back(), "release");
        EXPECT_EQ(atRelease.renderPreviewOpen, 0) << "the preview windows close first";
        EXPECT_EQ(atRelease.texturePreviewOpen, 0);
        // The mesh and the camera make the 2 records. They are still there at the release, and the
        // count is 0 once Run returns.
        EXPECT_EQ(atRelease.nodeCount, 2) << "the records go after the preview";
        EXPECT_TRUE(atRelease.groupAlive) << "the keyframer goes after the preview";
        EXPECT_EQ(theExporterUtility.GetNodeCount(), 0);
        EXPECT_EQ(theExporterUtility.nodeTracks.count, 0);
        EXPECT_EQ(theExporterUtility.boneTracks.count, 0);
        EXPECT_EQ(theExportContext->selectedNode, nullptr) << "no selection outlives the records";
        EXPECT_EQ(theExportContext->selectedMaterial, nullptr);
        EXPECT_EQ(theExportContext->mainScene, nullptr);
        EXPECT_EQ(theExportContext->bonesScene, nullptr);
        EXPECT_EQ(theExportContext->mainViewport, nullptr);
        EXPECT_EQ(theExportContext->lastFrame, 0);
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(LiveBitmapCount(), bitmapsBefore) << "every bitmap and the icon went with the window";
        // No timer survives: time moves on without frames.
        const size_t frames = fake.frames.size();
        // At 50 ms a period, a surviving timer would have had ten chances to draw in this time.
        AdvanceTime(500);
        EXPECT_EQ(fake.frames.size(), frames);
    }
    EXPECT_NO_DESKTOP_ERRORS();
}

// The first window changes tab, shape, spin, shading, render mode, camera and frame range. The
// second one is opened without touching anything and must show none of it.
TEST_F(ExporterDialogTest, AReopenedWindowStartsFromTheDefaults) {
    scene().AddMesh("Box01");
    // Set before the first window opens. With a camera to switch to, the camera button changes
    // something that the second window can be seen to have dropped.
    fake.hostCameras = 1;  // the mouse camera starts off and can be switched on
    Run([&](ModalDialog &dialog) {
        SelectTab(dialog.Item(IDC_PAGES), TAB_MATERIALS);
        ClickToolbarButton(Toolbar(), ID_SHAPE_CYLINDER);
        ClickToolbarButton(Toolbar(), ID_SPIN_VIEW2);
        SelectTab(dialog.Item(IDC_PAGES), TAB_NODES);
        ClickToolbarButton(Toolbar(), ID_SHADE_FLAT);
        ClickToolbarButton(Toolbar(), ID_RENDER_WIRE);
        ClickToolbarButton(Toolbar(), ID_PREVIEW_CAMERA);
        // Neither 5 nor 9 is a default, so a range carried over to the second window would show up
        // in the fields checked below.
        TypeText(dialog.Item(IDC_FROM), "5");
        TypeText(dialog.Item(IDC_TO), "9");
        // The first window closes on a tab other than Nodes, which gives the second one a tab
        // selection to reset.
        SelectTab(dialog.Item(IDC_PAGES), TAB_LOG);
    });
    // Closing leaves both frame numbers at 0. The 60 expected in the second window therefore has
    // to be worked out again from the animation's length.
    EXPECT_EQ(theExportContext->firstFrame, 0);
    EXPECT_EQ(theExportContext->lastFrame, 0);
    Run([&](ModalDialog &dialog) {
        // The remembered tab and the tab control's own selection are stored separately, so one
        // could be reset without the other; both are checked.
        EXPECT_EQ(theExporterDialog.currentTab, TAB_NODES);
        EXPECT_EQ(SendMessageA(dialog.Item(IDC_PAGES), TCM_GETCURSEL, 0, 0), TAB_NODES);
        EXPECT_EQ(theExporterDialog.shadeMode, 7u);
        EXPECT_EQ(theExporterDialog.renderMode, 0x7800000u);
        EXPECT_EQ(theExporterDialog.materialShape, 0);
        EXPECT_EQ(theExporterDialog.spinMask, 0u);
        EXPECT_EQ(theExporterDialog.savedSceneCamera, nullptr);
        // The toolbar keeps its own pressed states, which have to agree with the modes checked
        // above.
        EXPECT_TRUE(Checked(ID_SHADE_GOURAUD));
        EXPECT_TRUE(Checked(ID_RENDER_TEXTURED));
        EXPECT_FALSE(Checked(ID_PREVIEW_CAMERA));
        EXPECT_EQ(theExportContext->mouseCamera, 0);
        EXPECT_EQ(dialog.ItemText(IDC_FROM), "0");
        EXPECT_EQ(dialog.ItemText(IDC_TO), "60");
    });
    EXPECT_NO_DESKTOP_ERRORS();
}

TEST_F(ExporterDialogTest, ALongAnimationKeepsItsWholeRangeOnTheSlider) {
    // The slider end is the length in hundredths of a second. 655.35 s give 65535, the largest
    // number that fits in 16 bits; the other two lengths need more, so a position cut to 16 bits
    // would fail there. At 30 frames a second the first length is 19660.5 frames, shown as 19660.
    struct Case {
        float seconds;
        LRESULT rangeEnd;
        const char *lastFrame;
    } cases[] = {{655.35f, 65535, "19660"}, {1000.0f, 100000, "30000"}, {3600.0f, 360000, "108000"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        // The length is set before the window opens, because the opening derives the slider's
        // range and the last frame from it.
        fake.totalSeconds = c.seconds;
        Run([&](ModalDialog &dialog) {
            HWND slider = dialog.Item(IDC_TIME_SLIDER);
            EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMIN, 0, 0), 0);
            EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0), c.rangeEnd);
            EXPECT_EQ(dialog.ItemText(IDC_TO), c.lastFrame);
            // Late positions are reached: seeking the end shows it.
            ClickButton(dialog.Item(IDC_SEEK_END));
            // The position is read one timer period after the click, so that a frame has been
            // drawn since the seek.
            dialog.AdvanceTime(50);
            EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), c.rangeEnd);
        });
    }
    EXPECT_NO_DESKTOP_ERRORS();
}

TEST_F(ExporterDialogTest, TheStatusBarShowsPositionsAndThePolygonsInView) {
    scene().AddMesh("Box01");
    // The formatter below captures nothing, so it can reach this list only because the list is
    // static. Static storage also outlives the test, hence the clear() before use when tests are
    // repeated in one process.
    static std::vector<int> decimalsAsked;
    decimalsAsked.clear();
    // The replacement writes two decimals whatever it is asked for and records the request. The
    // texts thus show that the status bar goes through this service, and the list shows which
    // precision it wanted.
    theExporterDialogServices.formatFloat = [](double value, char *text, size_t size, int decimals) {
        decimalsAsked.push_back(decimals);
        std::snprintf(text, size, "%.2f", value);
        return text;
    };
    Run([&](ModalDialog &dialog) {
        HWND bar = theExporterDialog.statusBar;
        ShowPositionInfo(1.5f, -20.25f, 0.0f);
        EXPECT_EQ(StatusText(bar, 0), "X: 1.50");
        EXPECT_EQ(StatusText(bar, 1), "Y: -20.25");
        EXPECT_EQ(StatusText(bar, 2), "Z: 0.00");
        EXPECT_EQ(StatusText(bar, 3), "");
        // One request for each coordinate. The list was cleared before the window opened, so
        // exactly three entries also mean that the opening formatted nothing through this service.
        EXPECT_EQ(decimalsAsked, (std::vector<int>{2, 2, 2}));
        theExportContext->mainScene->queuedPolygonCount = 17;  // as the scene pass leaves it
        // The count reaches the status bar with a timer tick and not when the field is set, so one
        // full period has to pass.
        dialog.AdvanceTime(50);
        EXPECT_EQ(StatusText(bar, 4), "In View : 17");
    });
    EXPECT_NO_DESKTOP_ERRORS();
}

// The procedure is called directly because SendMessage to a dialog gives the message's result,
// which is not the value that the procedure itself returned.
TEST_F(ExporterDialogTest, TheProcedureAnswersOneForWhatItHandlesAndZeroOtherwise) {
    scene().AddMesh("Box01");
    Run([&](ModalDialog &dialog) {
        HWND window = dialog.Window();
        // A click reported by the frame field, which is neither the tab control nor the toolbar,
        // so the procedure should leave it alone.
        NMHDR foreign{dialog.Item(IDC_FRAME), IDC_FRAME, NM_CLICK};
        struct Case {
            const char *name;
            UINT message;
            WPARAM wParam;
            LPARAM lParam;
            INT_PTR answer;
        } cases[] = {
            {"timer", WM_TIMER, IDT_PREVIEW, 0, 0},
            {"another timer id is a tick too", WM_TIMER, 7, 0, 0},
            {"unknown command", WM_COMMAND, MAKEWPARAM(777, BN_CLICKED), 0, 1},
            {"notification of another control", WM_NOTIFY, IDC_FRAME, reinterpret_cast<LPARAM>(&foreign), 0},
            {"unhandled message", WM_SIZE, 0, 0, 0},
            {"mouse on a tab that takes it", WM_MOUSEMOVE, 0, MAKELPARAM(3, 3), 1},
        };
        const size_t frames = fake.frames.size();
        for (const Case &c : cases)
            EXPECT_EQ(ExporterDlgProc(window, c.message, c.wParam, c.lParam), c.answer) << c.name;
        // Two of the rows are WM_TIMER messages and each draws one frame, whatever its id. Their
        // answer is 0 all the same, so the frame count is what shows that they were acted on.
        EXPECT_EQ(fake.frames.size(), frames + 2);
    });
    EXPECT_NO_DESKTOP_ERRORS();
}

TEST_F(ExporterDialogTest, TheCaptionTakesAnyFileNameLiterallyAndIsCutAt255Characters) {
    scene().AddMesh("Box01");
    // With its extension the name has 304 characters. The cut at 255 falls inside the run of n, so
    // neither the extension nor the build date is left in the caption.
    const std::string longName = std::string(300, 'n') + ".max";
    // The percent signs would be replaced or read as arguments if the file name were used as a
    // format string. An empty path leaves the name empty but keeps the separator and the date.
    struct Case {
        std::string path;
        std::string caption;
    } cases[] = {
        {"C:\\scenes\\100%s %n %d.max", "100%s %n %d.max ... Build Date : Sep  3 2004"},
        {"", " ... Build Date : Sep  3 2004"},
        {"C:\\" + longName, std::string(255, 'n')},
    };
    for (const Case &c : cases) {
        // The path changes before each opening, and the caption is read from the newly opened
        // window.
        scene().Host().SetCurFilePath(c.path.c_str());
        Run([&](ModalDialog &dialog) {
            // Larger than the longest caption expected, so a cut seen here was made by the window
            // and not by this read.
            char caption[400];
            GetWindowTextA(dialog.Window(), caption, sizeof caption);
            EXPECT_EQ(std::string(caption), c.caption);
        });
    }
    EXPECT_NO_DESKTOP_ERRORS();
}

}  // namespace
}  // namespace dialog_test
