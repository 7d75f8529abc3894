// Modal dialogs run without threads: the test's handler drives them, and nothing is left hanging.
#include <gtest/gtest.h>

#include <kiro/timer.h>
#include <kiro_testing/desktop_test.h>

#include <algorithm>

#include "dialog_fixture.h"

using namespace kiro::testing;

namespace {

// These tests run modal dialogs on a single thread, with a handler standing in for the user. A
// test registers the handler with OnDialog, then starts the dialog; the handler is called inside
// that run, and the run returns the dialog's result. The fixture's Recorder carries switches into
// the dialog procedure and brings back the messages, ticks and results it saw. Time is virtual and
// moves when a test advances it. Tests that expect desktop errors check them and then clear the
// list.
class ModalDialogTest : public ScriptedDesktopTest {};

// One error containing the part is enough, wherever it stands in the text; an empty list gives
// false.
bool Contains(const std::vector<std::string> &errors, const std::string &part) {
    return std::any_of(errors.begin(), errors.end(),
                       [&](const std::string &e) { return e.find(part) != std::string::npos; });
}

TEST_F(ModalDialogTest, HandlerDrivesTheDialogAndItsResultComesBack) {
    fixture::Recorder record;
    bool checkedBeforeOk = false;
    std::string typed;
    // The lambda captures locals by reference, which works because it runs before RunOptions
    // returns, while they are still alive.
    OnDialog(fixture::kOptionsDialog, [&](ModalDialog &dialog) {
        EXPECT_FALSE(dialog.IsChecked(fixture::kCheck));
        dialog.Click(fixture::kCheck);
        checkedBeforeOk = dialog.IsChecked(fixture::kCheck);
        dialog.Type(fixture::kNumber, "1234");
        // The translated flag tells a real number from a failed conversion, which would also
        // return 0.
        BOOL translated = FALSE;
        EXPECT_EQ(GetDlgItemInt(dialog.Window(), fixture::kNumber, &translated, FALSE), 1234u);
        EXPECT_TRUE(translated);
        dialog.Click(IDOK);
        EXPECT_TRUE(dialog.Ended());
    });
    // The parameter needs 37 bits; cut to 32 it would come back as 0x34567890.
    EXPECT_EQ(fixture::RunOptions(record, 0x1234567890LL), 1);
    EXPECT_TRUE(checkedBeforeOk);
    EXPECT_EQ(record.initParam, 0x1234567890LL);  // the parameter keeps all 64 bits
    EXPECT_EQ(record.messages.front(), static_cast<UINT>(WM_INITDIALOG));
    EXPECT_EQ(ModalDialogsRun(), std::vector<int>{fixture::kOptionsDialog});
    EXPECT_EQ(FindDialog(fixture::kOptionsDialog), nullptr);  // destroyed once the run returns
}

TEST_F(ModalDialogTest, DialogWithoutHandlerIsClosedAndReported) {
    fixture::Recorder record;
    EXPECT_EQ(fixture::RunOptions(record), 0);  // ended by its own WM_CLOSE handling
    EXPECT_NE(std::find(record.messages.begin(), record.messages.end(), static_cast<UINT>(WM_CLOSE)),
              record.messages.end());
    // Exactly one error is expected: closing the dialog on the test's behalf adds no second
    // report.
    ASSERT_EQ(DesktopErrors().size(), 1u);
    EXPECT_TRUE(Contains(DesktopErrors(), "100 has no handler"));
    ClearDesktopErrors();
}

TEST_F(ModalDialogTest, HandlerThatLeavesTheDialogOpenIsReportedEvenWhenCloseIsIgnored) {
    fixture::Recorder record;
    record.endOnClose = false;  // the procedure refuses to end on WM_CLOSE: the stand-in ends it anyway
    OnDialog(fixture::kOptionsDialog, [](ModalDialog &) {});
    // The result is 0 here as well, although the procedure never ended the dialog itself.
    EXPECT_EQ(fixture::RunOptions(record), 0);
    EXPECT_TRUE(Contains(DesktopErrors(), "left open by its handler"));
    EXPECT_EQ(FindDialog(fixture::kOptionsDialog), nullptr);
    ClearDesktopErrors();
}

TEST_F(ModalDialogTest, DialogDestroyedInsteadOfEndedIsReported) {
    fixture::Recorder record;
    // DestroyWindow supplies no result, so the run must notice that the window is gone and return
    // 0 instead of waiting for EndDialog.
    OnDialog(fixture::kOptionsDialog, [](ModalDialog &dialog) { DestroyWindow(dialog.Window()); });
    EXPECT_EQ(fixture::RunOptions(record), 0);
    ASSERT_EQ(DesktopErrors().size(), 1u);
    EXPECT_TRUE(Contains(DesktopErrors(), "destroyed instead of ended"));
    ClearDesktopErrors();
}

TEST_F(ModalDialogTest, EndingDuringInitialisationSkipsTheHandler) {
    fixture::Recorder record;
    record.endInInit = true;
    bool handlerRan = false;
    OnDialog(fixture::kOptionsDialog, [&](ModalDialog &) { handlerRan = true; });
    // The 5 is the result given during WM_INITDIALOG. It survives because the run finds the dialog
    // already ended and does not go on to the handler.
    EXPECT_EQ(fixture::RunOptions(record), 5);
    EXPECT_FALSE(handlerRan);
}

TEST_F(ModalDialogTest, MissingTemplateFailsWithMinusOne) {
    fixture::Recorder record;
    // This call bypasses RunOptions, so the record is made current by hand. Its empty message list
    // then shows that the procedure was never entered.
    fixture::current = &record;
    EXPECT_EQ(
        DialogBoxParamA(fixture::Module(), MAKEINTRESOURCEA(fixture::kMissingDialog), nullptr, fixture::OptionsProc, 0),
        -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_TRUE(record.messages.empty());
    EXPECT_TRUE(Contains(DesktopErrors(), "199 not found"));
    ClearDesktopErrors();
}

TEST_F(ModalDialogTest, NestedDialogDisablesItsOwnerUntilItEnds) {
    fixture::Recorder record;
    // Both handlers must be registered before the outer run starts, because the nested dialog
    // opens from within it.
    OnDialog(fixture::kNestedDialog, [](ModalDialog &dialog) { dialog.Click(IDOK); });
    OnDialog(fixture::kOptionsDialog, [&](ModalDialog &dialog) {
        // This click returns only after the whole nested run, including its handler, is over, so
        // the next line sees the owner's state afterwards.
        dialog.Click(fixture::kOpenNested);
        EXPECT_TRUE(IsWindowEnabled(dialog.Window()));  // enabled again after the nested run
        dialog.Click(IDOK);
    });
    EXPECT_EQ(fixture::RunOptions(record), 1);
    EXPECT_EQ(record.nestedResult, 42);
    EXPECT_FALSE(record.ownerEnabledInNested);
    // Dialogs are listed in the order they started: the outer one comes first although it ends
    // last.
    EXPECT_EQ(ModalDialogsRun(), (std::vector<int>{fixture::kOptionsDialog, fixture::kNestedDialog}));
}

TEST_F(ModalDialogTest, MessagePostedDuringInitialisationArrivesBeforeTheHandler) {
    fixture::Recorder record;
    record.postOnInit = true;
    bool seenBeforeHandler = false;
    OnDialog(fixture::kOptionsDialog, [&](ModalDialog &dialog) {
        // The search is made inside the handler, since the same search after the run could not
        // tell which came first.
        seenBeforeHandler = std::find(record.messages.begin(), record.messages.end(), static_cast<UINT>(WM_APP + 1)) !=
                            record.messages.end();
        dialog.Close();
    });
    fixture::RunOptions(record);
    EXPECT_TRUE(seenBeforeHandler);
}

// The module points its engine clock at the stand-in's clock, as the plug-in does.
float EngineClockOverTheDesktop() { return static_cast<float>(timeGetTime()) / 1000.0f; }

TEST_F(ModalDialogTest, TimerTicksFollowTheVirtualClockInsideTheModalLoop) {
    // The engine clock is state outside the fixture. It is set up before the custom reader is
    // installed, and both are undone at the end of the test.
    TimerInit();
    TimerSetCustom(EngineClockOverTheDesktop);
    fixture::Recorder record;
    record.startTimer = true;
    std::vector<float> engineTimes;
    OnDialog(fixture::kOptionsDialog, [&](ModalDialog &dialog) {
        // One millisecond short of the 50 ms period, so no tick may have arrived yet.
        dialog.AdvanceTime(49);
        EXPECT_TRUE(record.tickTimes.empty());
        dialog.AdvanceTime(451);  // to 500 ms: ten periods of 50 ms, each delivered at its own time
        engineTimes.push_back(TimerRead());
        dialog.Close();
    });
    fixture::RunOptions(record);
    std::vector<DWORD> expected;
    // The list is 50, 100 and so on up to 500. Ticks delivered in one batch at the end would all
    // read 500 and fail the comparison.
    for (DWORD t = 50; t <= 500; t += 50) expected.push_back(t);
    EXPECT_EQ(record.tickTimes, expected);
    ASSERT_EQ(engineTimes.size(), 1u);
    EXPECT_FLOAT_EQ(engineTimes[0], 0.5f);

    // A timer still alive would add twenty more ticks during this second.
    AdvanceTime(1000);  // the timer died with the dialog
    EXPECT_EQ(record.tickTimes.size(), expected.size());
    TimerSetCustom(nullptr);
    TimerRelease();
}

TEST_F(ModalDialogTest, ModelessChildPageEndsHiddenAndGoesWithItsParent) {
    fixture::Recorder record;
    HWND parent = fixture::OpenOptions(record);
    // The page's parent is a control of the dialog, not the dialog itself, which puts the page two
    // levels down for the destruction order checked below.
    HWND holder = GetDlgItem(parent, fixture::kTree);
    HWND page =
        CreateDialogParamA(fixture::Module(), MAKEINTRESOURCEA(fixture::kChildPage), holder, fixture::NestedProc, 0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(GetParent(page), holder);
    EXPECT_FALSE(IsWindowVisible(page));  // its template is not WS_VISIBLE
    ShowWindow(page, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(page));
    EXPECT_TRUE(EndDialog(page, 3));  // a modeless dialog is only hidden by EndDialog
    EXPECT_TRUE(IsWindow(page));
    EXPECT_FALSE(IsWindowVisible(page));

    // Logging starts just before the destruction, so earlier traffic stays out of the log.
    StartMessageLog();
    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(page));
    std::vector<HWND> destroyed;
    for (const LoggedMessage &message : MessageLog())
        if (message.message == WM_DESTROY) destroyed.push_back(message.window);
    // The parent hears WM_DESTROY first, then its children, depth first.
    ASSERT_GE(destroyed.size(), 3u);
    EXPECT_EQ(destroyed.front(), parent);
    auto holderAt = std::find(destroyed.begin(), destroyed.end(), holder);
    auto pageAt = std::find(destroyed.begin(), destroyed.end(), page);
    EXPECT_LT(holderAt, pageAt);
    // The division gives the number of items in the options template. Added to it are the parent
    // and two further windows, the page among them, so a lost or repeated WM_DESTROY changes the
    // total.
    EXPECT_EQ(destroyed.size(), 1 + sizeof fixture::kOptionsItems / sizeof fixture::kOptionsItems[0] + 2);
}

TEST_F(ModalDialogTest, EveryClockReaderShowsTheSameVirtualTime) {
    AdvanceTime(1234);
    LARGE_INTEGER counter{}, frequency{};
    ASSERT_TRUE(QueryPerformanceCounter(&counter));
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(GetTickCount(), 1234u);
    EXPECT_EQ(timeGetTime(), 1234u);
    // Multiplying before dividing keeps the milliseconds; dividing first would leave 1, the whole
    // seconds.
    EXPECT_EQ(counter.QuadPart * 1000 / frequency.QuadPart, 1234);
    EXPECT_EQ(Now(), 1234u);
}

TEST_F(ModalDialogTest, DialogUnitsBecomePixelsAtFixedBaseUnits) {
    fixture::Recorder record;
    RECT client{}, okButton{}, logo{};
    OnDialog(fixture::kOptionsDialog, [&](ModalDialog &dialog) {
        GetClientRect(dialog.Window(), &client);
        HWND ok = dialog.Item(IDOK);
        GetWindowRect(ok, &okButton);
        // A RECT is laid out as two POINTs, so both corners are converted at once from screen
        // coordinates to the dialog's client area.
        MapWindowPoints(nullptr, dialog.Window(), reinterpret_cast<POINT *>(&okButton), 2);
        GetClientRect(dialog.Item(fixture::kLogo), &logo);
        dialog.Close();
    });
    fixture::RunOptions(record);
    // 108 x 103 units: x * 6 / 4 and y * 13 / 8, rounded half away from zero.
    EXPECT_EQ(client.right, 162);
    // The height is 103 * 13 / 8 = 167.375, which rounds down; the width is exactly 108 * 6 / 4 =
    // 162.
    EXPECT_EQ(client.bottom, 167);
    // Truncation would give 10 here, so this edge pins the rounding of halves.
    EXPECT_EQ(okButton.left, 11);  // 7 * 1.5 = 10.5
    EXPECT_EQ(okButton.top, 99);   // 61 * 1.625 = 99.125
    EXPECT_EQ(okButton.right - okButton.left, 141);
    EXPECT_EQ(okButton.bottom - okButton.top, 26);
    // A picture static takes its bitmap's size.
    EXPECT_EQ(logo.right, 4);
    EXPECT_EQ(logo.bottom, 3);
}

// A dialog procedure's return value only says whether it handled a message, so the real answer to
// a notification travels in DWLP_MSGRESULT.
TEST_F(ModalDialogTest, CustomDrawAnswerComesFromTheDialogResultWord) {
    fixture::Recorder record;
    std::vector<CustomDrawRecord> skipped, drawn;
    OnDialog(fixture::kOptionsDialog, [&](ModalDialog &dialog) {
        HWND slider = dialog.Item(fixture::kSlider);
        record.notifyAnswer = CDRF_NOTIFYITEMDRAW | CDRF_SKIPDEFAULT;
        // Pre-paint asks for items; every item then answers "skip default" from DWLP_MSGRESULT.
        PaintWindow(slider);
        // The records are copied before the second paint, so the two results can be compared after
        // the dialog has gone.
        skipped = LastPaint(slider);
        record.notifyAnswer = CDRF_DODEFAULT;
        PaintWindow(slider);
        drawn = LastPaint(slider);
        dialog.Close();
    });
    fixture::RunOptions(record);
    EXPECT_TRUE(skipped.empty());  // CDRF_SKIPDEFAULT at pre-paint: nothing is drawn at all
    // CDRF_DODEFAULT does not ask for item notifications, yet the three parts are still recorded,
    // in drawing order: tics, channel, thumb.
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].itemSpec, static_cast<DWORD_PTR>(TBCD_TICS));
    EXPECT_EQ(drawn[1].itemSpec, static_cast<DWORD_PTR>(TBCD_CHANNEL));
    EXPECT_EQ(drawn[2].itemSpec, static_cast<DWORD_PTR>(TBCD_THUMB));
    EXPECT_TRUE(drawn[0].drawnByDefault && drawn[1].drawnByDefault && drawn[2].drawnByDefault);
}

}  // namespace
