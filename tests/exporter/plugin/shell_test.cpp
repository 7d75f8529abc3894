// The plug-in shell linked into the test: strings, the rollup's commands, "Run", the About box.
#include <string>
#include <vector>

#include "engine_access.h"
#include "plugin/class_desc.h"
#include "plugin/dialogs.h"
#include "plugin_fixture.h"
#include "resources/resource.h"
#include "scene/records.h"
#include "state/module_handle.h"
#include "ui/about_box.h"

namespace {

// What the exporter window found in the tables when it opened, for the run under test.
std::vector<std::string> recordedNodes;
// Names are copied as strings because the records behind them are freed when the window is
// destroyed, before the click that opened it returns and the test reads these lists.
std::vector<std::string> recordedMaterials;

// Stands in for the exporter window: notes the tables, closes at once, frees the records as it goes.
INT_PTR CALLBACK NotingWindowProc(HWND window, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        // Both lists start empty on each opening, so a second Run is compared with its own records
        // and not with those of the first added to them.
        recordedNodes.clear();
        recordedMaterials.clear();
        for (int i = 0; i < theExporterUtility.GetNodeCount(); ++i)
            recordedNodes.push_back(theExporterUtility.GetNodeRecordAt(i)->name);
        for (int i = 0; i < theExporterUtility.GetMaterialCount(); ++i)
            recordedMaterials.push_back(theExporterUtility.GetMaterialRecordAt(i)->name);
        // Ending the dialog while it is still being initialised closes it without any user input,
        // so the button click that opened it returns by itself. Its destruction then brings
        // WM_DESTROY to the branch below.
        EndDialog(window, 1);
        return 1;
    }
    if (message == WM_DESTROY) {
        theExporterUtility.FreeAllRecords();
        return 1;
    }
    return 0;
}

}  // namespace

// Kept first: before the entry routine has run, no string can be loaded.
TEST(PluginBeforeLoad, NoStringsWithoutTheModuleHandle) {
    // The module handle belongs to the whole process. If a test that loads the plug-in ran
    // earlier, the state before loading can't be brought back, so the test is skipped, not failed.
    if (GetModuleHandleOfPlugin() != nullptr) GTEST_SKIP() << "the entry routine ran in this process already";
    EXPECT_EQ(LibDescription(), nullptr);
    EXPECT_EQ(GetResourceString(IDS_CLASS_NAME), nullptr);
    EXPECT_EQ(GetExporterClassDesc()->ClassName(), nullptr);
}

TEST_F(PluginTest, StringsComeFromTheStringTable) {
    EXPECT_STREQ(GetResourceString(IDS_LIB_DESCRIPTION), "Vendrel Exporter Utility For Vendrel Script.");
    EXPECT_STREQ(GetResourceString(IDS_PARAMETERS), "Parameters");
    // An identifier without text in the table gives null, just like the unknown number 99, so
    // callers can't count on getting an empty string.
    EXPECT_EQ(GetResourceString(IDS_CATEGORY), nullptr);
    EXPECT_EQ(GetResourceString(99), nullptr);
    // One shared buffer: the next string replaces the previous text.
    const char *first = GetResourceString(IDS_CLASS_NAME);
    // EXPECT_EQ on two char pointers compares addresses, not text. The same call also loads the
    // second string, which the next line then reads through the old pointer.
    EXPECT_EQ(GetResourceString(IDS_PARAMETERS), first);
    EXPECT_STREQ(first, "Parameters");
}

TEST_F(PluginTest, RunRecordsTheSceneIntoEmptyTablesEachTime) {
    Mtl *wood = scene().AddMaterial("Wood");
    INode *dummy = scene().AddDummy("Dummy01");
    scene().AddMesh("Box01").Under(dummy).WithMaterial(wood);
    INode *gone = scene().AddMesh("Box02").WithMaterial(scene().AddMaterial("Stone"));
    scene().AddCamera("Camera01");
    HWND rollup = OpenUtility();
    ASSERT_NE(rollup, nullptr);
    // The window procedure is a global, so it has to be put back for later tests. The checks in
    // between are EXPECTs, which don't leave the test, so a failed one still reaches the restore.
    DLGPROC placeholder = theExporterWindowProc;
    theExporterWindowProc = NotingWindowProc;

    kiro::testing::ClickButton(kiro::testing::FindControl(rollup, IDC_RUN));
    EXPECT_EQ(recordedNodes, (std::vector<std::string>{"Dummy01", "Box01", "Box02", "Camera01"}));
    EXPECT_EQ(recordedMaterials, (std::vector<std::string>{"Wood", "Stone"}));
    EXPECT_EQ(theExporterUtility.GetNodeCount(), 0) << "closing the window frees the records";

    // Box02 was the one node wearing Stone. With it gone the second run lists Wood alone, and the
    // new light comes last among the nodes.
    gone->Delete(0, 1);
    scene().AddLight("Omni01");
    kiro::testing::ClickButton(kiro::testing::FindControl(rollup, IDC_RUN));
    EXPECT_EQ(recordedNodes, (std::vector<std::string>{"Dummy01", "Box01", "Camera01", "Omni01"}));
    EXPECT_EQ(recordedMaterials, (std::vector<std::string>{"Wood"}));

    theExporterWindowProc = placeholder;
    CloseUtility();
}

TEST_F(PluginTest, TheExporterWindowClosesAndFreesTheRecords) {
    scene().AddMesh("Box01");
    HWND rollup = OpenUtility();
    // The handler is registered before the click because the dialog is modal: the click doesn't
    // return until the window has closed.
    kiro::testing::OnDialog(IDD_EXPORTER, [](kiro::testing::ModalDialog &dialog) { dialog.Close(); });
    kiro::testing::ClickButton(kiro::testing::FindControl(rollup, IDC_RUN));
    EXPECT_EQ(kiro::testing::ModalDialogsRun(), std::vector<int>{IDD_EXPORTER});
    EXPECT_EQ(theExporterUtility.GetNodeCount(), 0);
    EXPECT_EQ(kiro::testing::FindDialog(IDD_EXPORTER), nullptr);
    CloseUtility();
}

TEST_F(PluginTest, TheRollupAnswersItsMessages) {
    HWND rollup = OpenUtility();
    ASSERT_NE(rollup, nullptr);
    kiro::testing::OnDialog(IDD_PREFERENCES, [](kiro::testing::ModalDialog &dialog) { dialog.Close(); });
    EXPECT_EQ(RollupDlgProc(rollup, WM_COMMAND, MAKEWPARAM(IDC_PREFERENCES, BN_CLICKED), 0), 1);
    EXPECT_EQ(RollupDlgProc(rollup, WM_COMMAND, MAKEWPARAM(4242, BN_CLICKED), 0), 1) << "every command is handled";
    EXPECT_EQ(RollupDlgProc(rollup, WM_LBUTTONDOWN, 0, 0), 1);
    EXPECT_EQ(RollupDlgProc(rollup, WM_LBUTTONUP, 0, 0), 1);
    EXPECT_EQ(scene().Host().NumRollupMouseMessages(), 2);
    // A dialog procedure returns 0 to leave a message to the default handling. Painting is left
    // that way, while the commands and mouse buttons above answer 1.
    EXPECT_EQ(RollupDlgProc(rollup, WM_PAINT, 0, 0), 0);
    EXPECT_EQ(RollupDlgProc(rollup, WM_DESTROY, 0, 0), 1);
    EXPECT_EQ(kiro::testing::ModalDialogsRun(), std::vector<int>{IDD_PREFERENCES}) << "only Preferences opens a dialog";
    CloseUtility();
    EXPECT_EQ(theExporterUtility.GetHostInterface(), nullptr);
    EXPECT_EQ(theExporterUtility.GetRollupWindow(), nullptr);
}

TEST_F(PluginTest, TheAboutBoxSitsLeftOfAndAboveTheScreenCentre) {
    kiro::testing::SetScreenSize(1280, 1024);
    RECT placed{};
    kiro::testing::OnDialog(IDD_ABOUT, [&](kiro::testing::ModalDialog &dialog) {
        // The rectangle is read inside the handler, while the window still exists. On a 1280 x
        // 1024 screen the expected corner is 640 - 200 = 440 across and 512 - 50 = 462 down.
        GetWindowRect(dialog.Window(), &placed);
        dialog.Click(IDOK);
    });
    // The result tells how the box was left: 1 after OK, 0 when it is closed as in the second run
    // below.
    EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_ABOUT), nullptr, AboutDlgProc, 0), 1);
    EXPECT_EQ(placed.left, 1280 / 2 - 200);
    EXPECT_EQ(placed.top, 1024 / 2 - 50);

    kiro::testing::OnDialog(IDD_ABOUT, [](kiro::testing::ModalDialog &dialog) { dialog.Close(); });
    EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_ABOUT), nullptr, AboutDlgProc, 0), 0);
}

TEST_F(PluginTest, TheEngineClockFollowsTheHostClock) {
    // The difference of two readings is compared, so the clock's value at the start doesn't
    // matter. The host clock counts milliseconds and TimerRead gives seconds: 1500 becomes 1.5.
    float before = TimerRead();
    kiro::testing::AdvanceTime(1500);
    EXPECT_FLOAT_EQ(TimerRead() - before, 1.5f);
}
