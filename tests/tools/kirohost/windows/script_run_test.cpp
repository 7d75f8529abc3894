// Scripts run on the plug-in's windows (the plug-in linked in): commands reach the window on top, the
// exporter window is driven until it closes, frames are saved, and a command that cannot be done stops the
// script with a message naming the missing window or control.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <commctrl.h>

#include "plugin/dialogs.h"
#include "plugin/plugin_fixture.h"
#include "resources/resource.h"
#include "scene_json/scene_json.h"
#include "script.h"

namespace {

using kirohost::ParseScript;
using kirohost::RunScript;
using kirohost::Script;
using kirohost::ScriptOutcome;

// An exporter window that stays open until it is closed: by its close box, or by the toolbar's ID_CLOSE.
// Command 4000 shows a message box, as the exporter's commands do.
INT_PTR CALLBACK StayingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return 1;
    case WM_CLOSE: EndDialog(window, 0); return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == 50001) EndDialog(window, 1);
        if (LOWORD(wParam) == 4000) MessageBoxA(window, "Saved.", "Kiro", MB_OK);
        return 1;
    case WM_DESTROY: theExporterUtility.FreeAllRecords(); return 1;
    default: return 0;
    }
}

// What the toolbar window below was sent: each command with its button's check state as the command arrived.
std::vector<std::pair<int, bool>> toolbarCommands;

// The same window with a toolbar and a button "Save" (4000). The toolbar holds ID_CLOSE, the preview-camera check
// button disabled (as in a scene without cameras), the grid check button, a check group of the shade modes and
// the help button hidden.
INT_PTR CALLBACK ToolbarWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    static HWND toolbar = nullptr;
    if (message == WM_INITDIALOG) {
        const TBBUTTON buttons[] = {
            {1, 50001, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
            {2, 50002, 0, TBSTYLE_CHECK, {}, 0, 0},
            {4, 50004, TBSTATE_ENABLED, TBSTYLE_CHECK, {}, 0, 0},
            {5, 50005, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, 0},
            {6, 50006, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, 0},
            {7, 50007, TBSTATE_ENABLED | TBSTATE_CHECKED, TBSTYLE_CHECKGROUP, {}, 0, 0},
            {19, 50019, TBSTATE_ENABLED | TBSTATE_HIDDEN, TBSTYLE_BUTTON, {}, 0, 0},
        };
        toolbar = CreateToolbarEx(window, WS_CHILD | WS_VISIBLE, 0, 0, nullptr, 0, buttons, 7, 24, 24, 24, 24,
                                  sizeof(TBBUTTON));
        CreateWindowExA(0, "BUTTON", "Save", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 30, 60, 20, window,
                        reinterpret_cast<HMENU>(4000), nullptr, nullptr);
        return 1;
    }
    if (message == WM_COMMAND && LOWORD(wParam) >= 50000 && LOWORD(wParam) <= 50023) {
        const int command = LOWORD(wParam);
        toolbarCommands.emplace_back(command, SendMessageA(toolbar, TB_ISBUTTONCHECKED, command, 0) != 0);
    }
    return StayingWindowProc(window, message, wParam, lParam);
}

// The exporter window without the page tabs of its template, and without anything else it builds.
INT_PTR CALLBACK BareWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        if (HWND tabs = GetDlgItem(window, 1080)) DestroyWindow(tabs);
    }
    return StayingWindowProc(window, message, wParam, lParam);
}

// The exporter window as a build without it had it: it ends as it opens.
INT_PTR CALLBACK EndingWindowProc(HWND window, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) EndDialog(window, 1);
    if (message == WM_DESTROY) theExporterUtility.FreeAllRecords();
    return message == WM_INITDIALOG || message == WM_DESTROY;
}

class ScriptRunTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        folder = std::filesystem::path(::testing::TempDir()) / ("kirohost scripts " + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        placeholder = theExporterWindowProc;
        rollup = OpenUtility();
        ASSERT_NE(rollup, nullptr);
    }
    void TearDown() override {
        CloseUtility();
        theExporterWindowProc = placeholder;
        PluginTest::TearDown();
        std::filesystem::remove_all(folder);
    }

    ScriptOutcome RunText(const std::string &text, kirohost::FrameSource frames = nullptr) {
        std::string error;
        const std::optional<Script> script = ParseScript(text, "job", error);
        EXPECT_TRUE(script.has_value()) << error;
        if (!script) return {};
        kirohost::ScriptEnvironment environment;
        environment.rollup = rollup;
        environment.outDir = folder.string();
        environment.frames = std::move(frames);
        environment.progress = [this](const std::string &line) { progressLines.push_back(line); };
        return RunScript(*script, environment);
    }

    std::filesystem::path folder;
    DLGPROC placeholder = nullptr;
    HWND rollup = nullptr;
    std::vector<std::string> progressLines;  // the progress lines the run showed, in order
};

TEST_F(ScriptRunTest, TheExporterWindowIsDrivenUntilItClosesAndItsFramesAreSaved) {
    theExporterWindowProc = ToolbarWindowProc;
    scene().AddMesh("Box01", 8, 12);
    // A frame whose pixels tell the time it was taken.
    int taken = 0;
    auto source = [&](HWND window, kirohost::PreviewFrame &frame, std::string &) {
        EXPECT_EQ(window, kiro::testing::FindDialog(IDD_EXPORTER));
        ++taken;
        frame.width = 3;
        frame.height = 2;
        const uint32_t ticks = static_cast<uint32_t>(kiro::testing::Now() / 50);
        frame.pixels = {ticks << 16, 0x00FF00u, 0x0000FFu, 0x123456u, 0x000000u, 0xFFFFFFu};
        return true;
    };
    const ScriptOutcome outcome = RunText(
        "press Run\n"
        "frames \"shots here\" 2\n"
        "ticks 4\n"
        "press ID_CLOSE\n"
        "ticks 2\n",
        source);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    // The line of a tick that saved a frame counts it, so the last line agrees with the summary.
    for (const char *line : {"playing: tick 2 of 4, 1 frame saved", "playing: tick 4 of 4, 2 frames saved"})
        EXPECT_NE(std::find(progressLines.begin(), progressLines.end(), line), progressLines.end()) << line;
    EXPECT_EQ(kiro::testing::ModalDialogsRun(), std::vector<int>{IDD_EXPORTER});
    EXPECT_EQ(kiro::testing::FindDialog(IDD_EXPORTER), nullptr);
    EXPECT_EQ(outcome.ticks, 6);
    EXPECT_EQ(kiro::testing::Now(), 300u);
    EXPECT_EQ(theExporterUtility.GetNodeCount(), 0) << "the window freed the records as it closed";

    // Ticks 2 and 4 were saved, read back as the PNG files they are.
    ASSERT_EQ(outcome.frames.size(), 2u);
    EXPECT_EQ(taken, 2);
    for (size_t i = 0; i < outcome.frames.size(); ++i) {
        SCOPED_TRACE(outcome.frames[i]);
        EXPECT_EQ(std::filesystem::path(outcome.frames[i]).parent_path(), folder / "shots here");
        int width = 0, height = 0, channels = 0;
        stbi_uc *pixels = stbi_load(outcome.frames[i].c_str(), &width, &height, &channels, 3);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(width, 3);
        EXPECT_EQ(height, 2);
        EXPECT_EQ(pixels[0], 2 * (i + 1)) << "the red of the first pixel is the tick it was taken at";
        EXPECT_EQ(pixels[9], 0x12);
        EXPECT_EQ(pixels[10], 0x34);
        EXPECT_EQ(pixels[11], 0x56);
        EXPECT_EQ(pixels[15], 0xFF);
        stbi_image_free(pixels);
    }
}

TEST_F(ScriptRunTest, CommandsThatCannotBeDoneNameWhatIsMissing) {
    struct Case {
        const char *command;
        bool exporterWindow;  // run inside the exporter window
        const char *message;
        int ticks = 0;  // played before the failure
    };
    const Case cases[] = {
        {"page Nodes", true, "the exporter window (dialog 118) has no page tabs (control IDC_PAGES, 1080)"},
        {"press ID_SAVE_SCENE", true,
         "the exporter window (dialog 118) has no toolbar, so no button ID_SAVE_SCENE (50000)"},
        {"select Meshes Box01", true, "the exporter window (dialog 118) shows no page (dialog 202)"},
        {"menu \"Save Mesh\"", true, "shows no page (dialog 202)"},
        {"press Nowhere", true, "the exporter window (dialog 118) has no button \"Nowhere\""},
        {"press 4242", true, "has no control 4242"},
        {"press ID_SAVE_SCENE", false,
         "no toolbar button ID_SAVE_SCENE (50000): the exporter window (dialog 118) is not open"},
        {"page Log", false, "the exporter window (dialog 118) is not open"},
        {"press IDC_PLAY", false,
         "the rollup page (dialog 101) has no control IDC_PLAY (20001); its buttons are \"Run\", \"Preferences\"; the "
         "exporter window (dialog 118) is not open"},
        {"close", false, "no dialog is open"},
        {"answer save \"a\\\\b.scn\"", false, "the host cannot name the file "},
        {"answer save \"x:y.scn\"", false, "the host cannot name the file "},
        {"frames f 1", false, "the exporter window (dialog 118) is not open"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        theExporterWindowProc = BareWindowProc;
        const std::string script = std::string(c.exporterWindow ? "press Run\n" : "") + c.command + "\nticks 3\n";
        const ScriptOutcome outcome = RunText(script);
        EXPECT_FALSE(outcome.ok);
        EXPECT_NE(outcome.error.find(c.message), std::string::npos) << outcome.error;
        EXPECT_EQ(outcome.error.rfind("job:", 0), 0u) << outcome.error;
        EXPECT_EQ(outcome.ticks, c.ticks) << "nothing runs after the failure";
        EXPECT_EQ(kiro::testing::FindDialog(IDD_EXPORTER), nullptr) << "the window the script opened is closed";
        EXPECT_NO_DESKTOP_ERRORS();
    }
}

// A press of a toolbar button is a click on the toolbar: only a button it shows enabled can be pressed, and a
// check button changes its state before the window hears of it.
TEST_F(ScriptRunTest, ToolbarButtonsArePressedAsTheyAreClicked) {
    theExporterWindowProc = ToolbarWindowProc;
    struct Case {
        const char *commands;
        const char *error;  // empty: the script runs through
        std::vector<std::pair<int, bool>> heard;
    };
    const Case cases[] = {
        {"press ID_TOGGLE_GRID\npress ID_TOGGLE_GRID\npress 50004\n",
         "",
         {{50004, true}, {50004, false}, {50004, true}}},
        {"press ID_SHADE_UNLIT\npress ID_SHADE_UNLIT\npress ID_SHADE_FLAT\n",
         "",
         {{50005, true}, {50005, true}, {50006, true}}},
        {"press ID_PREVIEW_CAMERA\n",
         "job:2: press ID_PREVIEW_CAMERA: toolbar button ID_PREVIEW_CAMERA (50002) is disabled",
         {}},
        {"press ID_HELP\n", "job:2: press ID_HELP: toolbar button ID_HELP (50019) is hidden", {}},
        {"press ID_SHAPE_BOX\n",
         "job:2: press ID_SHAPE_BOX: the toolbar of the exporter window (dialog 118) has no button ID_SHAPE_BOX "
         "(50012); "
         "its buttons are ID_CLOSE (50001), ID_PREVIEW_CAMERA (50002) (disabled), ID_TOGGLE_GRID (50004), "
         "ID_SHADE_UNLIT (50005), ID_SHADE_FLAT (50006), ID_SHADE_GOURAUD (50007)",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.commands);
        toolbarCommands.clear();
        const ScriptOutcome outcome = RunText(std::string("press Run\n") + c.commands + "press ID_CLOSE\n");
        EXPECT_EQ(outcome.ok, std::string(c.error).empty());
        EXPECT_EQ(outcome.error, c.error);
        std::vector<std::pair<int, bool>> heard = c.heard;
        if (outcome.ok) heard.emplace_back(50001, false);
        EXPECT_EQ(toolbarCommands, heard);
        EXPECT_EQ(kiro::testing::FindDialog(IDD_EXPORTER), nullptr);
        EXPECT_NO_DESKTOP_ERRORS();
    }
}

// The exporter window as it stands on a build without it: it ends as it opens, and the script says so.
TEST_F(ScriptRunTest, AWindowThatClosesAsItOpensIsNamed) {
    theExporterWindowProc = EndingWindowProc;
    const ScriptOutcome outcome = RunText("press Run\npage Nodes\n");
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error,
              "job:2: page Nodes: the exporter window (dialog 118) is not open (it ran, and closed as it opened)");
    EXPECT_EQ(kiro::testing::ModalDialogsRun(), std::vector<int>{IDD_EXPORTER});
}

TEST_F(ScriptRunTest, TheRollupsPreferencesDialogIsDrivenAndLeftOpenDialogsAreClosed) {
    RunText("press Preferences\npress IDC_PREF_OK\nticks 1\n");
    EXPECT_EQ(kiro::testing::ModalDialogsRun(), std::vector<int>{IDD_PREFERENCES});
    EXPECT_EQ(kiro::testing::FindDialog(IDD_PREFERENCES), nullptr);
    EXPECT_EQ(kiro::testing::Now(), 50u) << "the ticks after the dialog ran on the rollup";

    // A script that ends with the dialog open: it is closed as a user closes it, with no desktop error.
    const ScriptOutcome open = RunText("press IDC_PREFERENCES\n");
    EXPECT_TRUE(open.ok) << open.error;
    EXPECT_EQ(kiro::testing::FindDialog(IDD_PREFERENCES), nullptr);
}

TEST_F(ScriptRunTest, DesktopErrorsDuringACommandFailIt) {
    theExporterWindowProc = ToolbarWindowProc;
    // A message box that no answer was queued for.
    const ScriptOutcome outcome = RunText("press Run\npress 4000\n");
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.error.find("job:2: press 4000: "), std::string::npos) << outcome.error;
    EXPECT_NE(outcome.error.find("the desktop reported:"), std::string::npos) << outcome.error;
    kiro::testing::ClearDesktopErrors();

    // With the answer queued first, the same command passes.
    const ScriptOutcome answered = RunText("press Run\nanswer message IDOK\npress Save\nclose\n");
    EXPECT_TRUE(answered.ok) << answered.error;
    ASSERT_FALSE(kiro::testing::MessageBoxCalls().empty());
    EXPECT_EQ(kiro::testing::MessageBoxCalls().back().answer, IDOK);
}

TEST_F(ScriptRunTest, SaveAnswersAreFilesOfTheOutputFolder) {
    const ScriptOutcome outcome = RunText("answer save scene.scn\nanswer save \"/tmp/a b/x.msh\"\nanswer cancel\n");
    // No dialog took them while the script ran: the script has failed, and the answers wait for the dialogs below.
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error,
              "job: the script ended with answers that no dialog took:\n"
              "    line 1: answer save scene.scn\n"
              "    line 2: answer save \"/tmp/a b/x.msh\"\n"
              "    line 3: answer cancel");
    auto ask = []() {
        char name[1024] = "";
        OPENFILENAMEA dialog = {};
        dialog.lStructSize = sizeof dialog;
        dialog.lpstrFile = name;
        dialog.nMaxFile = sizeof name;
        return GetSaveFileNameA(&dialog) ? std::string(name) : std::string("cancelled");
    };
    EXPECT_EQ(ask(), kirohost::HostPathOf((folder / "scene.scn").string()));
    EXPECT_EQ(ask(), "Z:\\tmp\\a b\\x.msh");
    EXPECT_EQ(ask(), "cancelled");
    ASSERT_EQ(kiro::testing::TranslatePath(kirohost::HostPathOf((folder / "scene.scn").string())),
              (folder / "scene.scn").string());
}

}  // namespace

namespace {

// The desktop's frames are the preview area of the exporter window's surface, (263, 38) and 512 by 384; a
// window too small to hold it gives no frame and says why.
TEST_F(ScriptRunTest, DesktopFramesAreThePreviewAreaOfTheWindowsSurface) {
    HWND window =
        CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 450, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    kiro::testing::FillWindowSurface(window, 0x000000);
    HDC dc = GetDC(window);
    SetPixel(dc, 263, 38, RGB(255, 0, 0));
    SetPixel(dc, 263 + 511, 38 + 383, RGB(0, 0, 255));
    SetPixel(dc, 262, 38, RGB(0, 255, 0));
    ReleaseDC(window, dc);

    kirohost::PreviewFrame frame;
    std::string why;
    ASSERT_TRUE(kirohost::DesktopFrameSource()(window, frame, why)) << why;
    ASSERT_EQ(frame.width, 512);
    ASSERT_EQ(frame.height, 384);
    EXPECT_EQ(frame.pixels.front(), 0xFF0000u);
    EXPECT_EQ(frame.pixels.back(), 0x0000FFu);
    EXPECT_EQ(std::count(frame.pixels.begin(), frame.pixels.end(), 0u), 512 * 384 - 2);

    HWND small =
        CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 600, 300, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(kirohost::DesktopFrameSource()(small, frame, why));
    EXPECT_NE(why.find("does not hold the preview area"), std::string::npos) << why;
    DestroyWindow(small);
    DestroyWindow(window);
}

}  // namespace
