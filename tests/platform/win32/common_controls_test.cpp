// The common controls of the exporter window: tab control, status bar, toolbar, owner-drawn buttons, number
// edits, trackbar custom draw answers, the mouse's capture and signed points, timers in the modal loop, paint order.
#include <gtest/gtest.h>

#include <kiro_testing/desktop_test.h>

#include <string>
#include <vector>

#include "dialog_fixture.h"

using namespace kiro::testing;

namespace {

// Creates common controls inside a scripted dialog, drives them with window messages and simulated
// user input, and compares their state with what the dialog was told. CommonControlsTest opens the
// dialog with a Recorder: tests put a handler in onNotify to answer notifications and afterwards
// read the codes, mouse events or messages collected. ToolbarTest adds a toolbar of eight entries
// on top of that set-up. Checks on WM_COMMAND read the message log, so StartMessageLog has to run
// before the input they look at. The modal timer test stands apart and resets the desktop itself.
constexpr int kToolbarBitmap = fixture::kLogoBitmap;

class CommonControlsTest : public ScriptedDesktopTest {
protected:
    // The base set-up runs first, and the dialog is opened afterwards on the desktop it prepared.
    // The null check stops the set-up here, since the controls are created as children of this
    // dialog.
    void SetUp() override {
        ScriptedDesktopTest::SetUp();
        dialog = fixture::OpenOptions(record);
        ASSERT_NE(dialog, nullptr);
    }
    // The reverse of SetUp: the dialog goes before the base class tears its desktop down.
    void TearDown() override {
        DestroyWindow(dialog);
        ScriptedDesktopTest::TearDown();
    }
    // Creates a visible child of the dialog. The rectangle is given by its edges, while
    // CreateWindowExA wants a size, so {312, 100, 336, 124} becomes 24 by 24. For a child window
    // the menu argument carries the control id.
    HWND Child(LPCSTR cls, DWORD style, int id, RECT rect = {0, 0, 100, 30}) {
        return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, rect.left, rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, dialog, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)),
                               nullptr, nullptr);
    }
    // Returns the index the tab really got, which can differ from the one asked for. The text
    // pointer of TCITEMA is not const, hence the cast.
    int InsertTab(HWND tab, int at, const char *text) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char *>(text);
        return static_cast<int>(
            SendMessageA(tab, TCM_INSERTITEM, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item)));
    }
    // Custom draw notifications come from painting, not from the action under test, so they are
    // left out before the order of codes is compared.
    std::vector<UINT> Codes() {
        std::vector<UINT> codes;
        for (UINT code : record.notifyCodes)
            if (code != static_cast<UINT>(NM_CUSTOMDRAW)) codes.push_back(code);
        return codes;
    }

    fixture::Recorder record;
    HWND dialog = nullptr;
};

TEST_F(CommonControlsTest, TabControlInsertsSelectsAndNotifiesInOrder) {
    HWND tab = Child(WC_TABCONTROLA, 0, 900, {10, 10, 210, 310});
    ASSERT_NE(tab, nullptr);
    // With no tabs there is no selection, reported as -1.
    EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), -1);
    EXPECT_EQ(InsertTab(tab, 0, "Nodes"), 0);
    EXPECT_EQ(InsertTab(tab, 1, "Log"), 1);
    EXPECT_EQ(InsertTab(tab, 1, "Bones"), 1);  // before "Log"
    EXPECT_EQ(InsertTab(tab, 99, "End"), 3);   // past the end: appended
    EXPECT_EQ(TabTexts(tab), (std::vector<std::string>{"Nodes", "Bones", "Log", "End"}));
    // The first tab inserted became the selection. The later ones went in behind it, so its index
    // is still 0.
    EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 0);

    // The user's click: changing, then changed, with the selection already moved when the second arrives.
    int selectedWhenChanged = -2;
    record.onNotify = [&](NMHDR *header) -> LRESULT {
        if (header->code == TCN_SELCHANGE)
            selectedWhenChanged = static_cast<int>(SendMessageA(tab, TCM_GETCURSEL, 0, 0));
        EXPECT_EQ(header->hwndFrom, tab);
        EXPECT_EQ(header->idFrom, 900u);
        return 0;
    };
    SelectTab(tab, 2);
    EXPECT_EQ(Codes(), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
    // The handler asked for the selection during TCN_SELCHANGE itself. Had the control moved it
    // after notifying, this would be 0; -2 would mean that the notification did not come.
    EXPECT_EQ(selectedWhenChanged, 2);

    // Clicking the current tab sends nothing; a nonzero answer to "changing" keeps the old tab.
    record.notifyCodes.clear();
    SelectTab(tab, 2);
    EXPECT_TRUE(Codes().empty());
    record.onNotify = [](NMHDR *) -> LRESULT { return TRUE; };
    SelectTab(tab, 0);
    EXPECT_EQ(Codes(), (std::vector<UINT>{TCN_SELCHANGING}));
    EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 2);

    // The program's own change notifies nobody.
    record.notifyCodes.clear();
    // TCM_SETCURSEL returns the previous selection: 2, because the refused click on tab 0 left it
    // there. The selection is now 1.
    EXPECT_EQ(SendMessageA(tab, TCM_SETCURSEL, 1, 0), 2);
    EXPECT_TRUE(Codes().empty());
    // Four tabs exist, so index 7 is out of range and the answer is -1.
    EXPECT_EQ(SendMessageA(tab, TCM_SETCURSEL, 7, 0), -1);

    // A user cannot click a tab that is not there: the helper reports one desktop error, which is
    // expected here and cleared again.
    SelectTab(tab, 9);
    ASSERT_EQ(DesktopErrors().size(), 1u);
    ClearDesktopErrors();
}

TEST_F(CommonControlsTest, TabControlAdjustRectTurnsBothWays) {
    HWND tab = Child(WC_TABCONTROLA, 0, 900, {10, 10, 250, 400});
    // Starting from an empty rectangle at zero, the result shows the insets themselves: 2 at the
    // left, and 24 at the top, where the row of tabs is.
    RECT area{0, 0, 0, 0};
    SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    EXPECT_EQ(area.left, 2);
    EXPECT_EQ(area.top, 24);
    RECT window{10, 10, 250, 400};
    // FALSE turns a window rectangle into the display area and TRUE turns a display area into the
    // window around it. One after the other they must cancel out on all four edges.
    SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&window));
    SendMessageA(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&window));
    EXPECT_EQ(window.left, 10);
    EXPECT_EQ(window.top, 10);
    EXPECT_EQ(window.right, 250);
    EXPECT_EQ(window.bottom, 400);
}

TEST_F(CommonControlsTest, StatusBarKeepsPartsTextsAndSimpleMode) {
    // The bar is created with no position and no size; the checks below show that it places
    // itself.
    HWND bar = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 0, 0, dialog, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    // Along the bottom of the parent's client area, as wide as it.
    RECT client{}, barRect{};
    GetClientRect(dialog, &client);
    GetWindowRect(bar, &barRect);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    // GetWindowRect answers in screen coordinates. Subtracting the client origin, also in screen
    // coordinates, makes the bottom comparable with the client height.
    EXPECT_EQ(barRect.bottom - origin.y, client.bottom);
    EXPECT_EQ(barRect.right - barRect.left, client.right);

    // The right edges of seven parts; -1 lets the last part run to the right end of the bar.
    const int edges[] = {70, 140, 210, 500, 600, 700, -1};
    EXPECT_TRUE(SendMessageA(bar, SB_SETPARTS, 7, reinterpret_cast<LPARAM>(edges)));
    int read[8] = {};
    // The buffer has room for eight edges, but the return value is the number of parts the bar
    // has, 7.
    EXPECT_EQ(SendMessageA(bar, SB_GETPARTS, 8, reinterpret_cast<LPARAM>(read)), 7);
    EXPECT_EQ(read[6], -1);
    EXPECT_EQ(read[3], 500);

    struct Case {
        int part;
        const char *text;
        BOOL accepted;
    } cases[] = {{0, "X: 1.00", TRUE}, {4, "In View : 12", TRUE}, {6, "Vertices : 8", TRUE}, {7, "beyond", FALSE}};
    // Seven parts have indexes 0 to 6, so a text for part 7 is refused. The accepted ones are read
    // back at once.
    for (const Case &c : cases) {
        EXPECT_EQ(SendMessageA(bar, SB_SETTEXT, static_cast<WPARAM>(c.part), reinterpret_cast<LPARAM>(c.text)),
                  c.accepted)
            << c.part;
        if (c.accepted) {
            EXPECT_EQ(StatusText(bar, c.part), c.text);
        }
    }
    char buffer[64];
    // The low word of the result is the text length without its terminator: "In View : 12" has 12
    // characters.
    EXPECT_EQ(LOWORD(SendMessageA(bar, SB_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer))), 12);
    EXPECT_STREQ(buffer, "In View : 12");

    // Simple mode shows its own text and keeps the parts'; fewer parts keep the texts of those that remain.
    SendMessageA(bar, SB_SIMPLE, TRUE, 0);
    EXPECT_TRUE(SendMessageA(bar, SB_ISSIMPLE, 0, 0));
    // SB_SIMPLEID in place of a part index addresses the text of simple mode, which is stored
    // apart from those of the parts.
    SendMessageA(bar, SB_SETTEXT, SB_SIMPLEID, reinterpret_cast<LPARAM>("Saving"));
    EXPECT_EQ(StatusText(bar, SB_SIMPLEID), "Saving");
    SendMessageA(bar, SB_SIMPLE, FALSE, 0);
    EXPECT_FALSE(SendMessageA(bar, SB_ISSIMPLE, 0, 0));
    EXPECT_EQ(StatusText(bar, 4), "In View : 12");
    // With a count of 2 just the edges 70 and 140 are used. Part 0 keeps its text, while part 4 no
    // longer exists and reads as empty.
    SendMessageA(bar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
    EXPECT_EQ(StatusText(bar, 0), "X: 1.00");
    EXPECT_EQ(StatusText(bar, 4), "");
    // A bar needs at least one part, so a count of zero is refused.
    EXPECT_FALSE(SendMessageA(bar, SB_SETPARTS, 0, reinterpret_cast<LPARAM>(edges)));
}

class ToolbarTest : public CommonControlsTest {
protected:
    void SetUp() override {
        CommonControlsTest::SetUp();
        // Separators stand at indexes 1 and 6 and have no command of their own. The second divides
        // the check groups: 12, 13 and 14 exclude one another, and 15 is a group by itself. At the
        // start 14 and 15 are checked.
        const TBBUTTON buttons[] = {
            {0, 10, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
            {0, 0, 0, TBSTYLE_SEP, {}, 0, 0},
            {1, 11, TBSTATE_ENABLED, TBSTYLE_CHECK, {}, 0, 0},
            {2, 12, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, 0},
            {3, 13, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, 0},
            {4, 14, TBSTATE_ENABLED | TBSTATE_CHECKED, TBSTYLE_CHECKGROUP, {}, 0, 0},
            {0, 0, 0, TBSTYLE_SEP, {}, 0, 0},
            {5, 15, TBSTATE_ENABLED | TBSTATE_CHECKED, TBSTYLE_CHECKGROUP, {}, 0, 0},
        };
        // The toolbar is created without WS_VISIBLE and therefore has to be shown separately
        // below. The last argument tells the control the layout of the button array.
        toolbar = CreateToolbarEx(dialog, WS_CHILD | TBSTYLE_FLAT | TBSTYLE_TRANSPARENT | TBSTYLE_TOOLTIPS, 0, 6,
                                  fixture::Module(), kToolbarBitmap, buttons, 8, 24, 24, 24, 24, sizeof(TBBUTTON));
        ASSERT_NE(toolbar, nullptr);
        ShowWindow(toolbar, SW_SHOW);
    }
    // The message addresses a button by its command id, not by its index.
    bool Checked(int id) { return SendMessageA(toolbar, TB_ISBUTTONCHECKED, static_cast<WPARAM>(id), 0) != 0; }
    // Collects the WM_COMMAND messages the dialog got, in order. It reads the message log, so it
    // covers what came since StartMessageLog.
    std::vector<WPARAM> Commands() {
        std::vector<WPARAM> commands;
        for (const auto &entry : MessagesTo(dialog, WM_COMMAND)) commands.push_back(entry.wParam);
        return commands;
    }
    HWND toolbar = nullptr;
};

TEST_F(ToolbarTest, CreationNeedsTheBitmapAndTheStructSize) {
    const TBBUTTON one[] = {{0, 10, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0}};
    EXPECT_EQ(CreateToolbarEx(dialog, WS_CHILD, 0, 1, fixture::Module(), 999, one, 1, 24, 24, 24, 24, sizeof(TBBUTTON)),
              nullptr);
    // TBBUTTON has two pointer-sized fields, which make it 32 bytes in a 64-bit build. A caller
    // that passes 20, the size of the 32-bit layout, gets no toolbar.
    EXPECT_EQ(CreateToolbarEx(dialog, WS_CHILD, 0, 1, fixture::Module(), kToolbarBitmap, one, 1, 24, 24, 24, 24, 20),
              nullptr);
    // The two failed creations leave the fixture's toolbar as it was. Separators count as buttons,
    // so there are 8, and index 7 is command 15 with image 5.
    EXPECT_EQ(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0), 8);
    EXPECT_EQ(ToolbarButtons(toolbar)[7].image, 5);
}

TEST_F(ToolbarTest, ClicksToggleChecksAndCheckGroupsAndSendCommands) {
    StartMessageLog();
    struct Step {
        int click;
        std::vector<int> checked;  // of 11, 12, 13, 14, 15
    } steps[] = {
        {11, {11, 14, 15}},  // a check button toggles on
        {12, {11, 12, 15}},  // a group button unchecks its group, not the group past the separator
        {12, {11, 12, 15}},  // clicking the checked one keeps it
        {11, {12, 15}},      // and off
        {10, {12, 15}},      // a plain button checks nothing
    };
    // The state carries over from step to step. It starts as 14 and 15; clicking 11 adds it, then
    // clicking 12 clears 14 and gives 11, 12, 15.
    for (const Step &step : steps) {
        ClickToolbarButton(toolbar, step.click);
        std::vector<int> checked;
        for (int id : {11, 12, 13, 14, 15})
            if (Checked(id)) checked.push_back(id);
        EXPECT_EQ(checked, step.checked) << "after " << step.click;
    }
    std::vector<WPARAM> expected;
    // Five clicks make five commands, the second click on 12 included, although it changes no
    // check. The low word holds the button's id and the high word BN_CLICKED.
    for (const Step &step : steps) expected.push_back(MAKEWPARAM(step.click, BN_CLICKED));
    EXPECT_EQ(Commands(), expected);
    EXPECT_EQ(MessagesTo(dialog, WM_COMMAND)[0].lParam, reinterpret_cast<LPARAM>(toolbar));
}

TEST_F(ToolbarTest, ProgramChecksEnablesAndStatesAndADisabledButtonRefusesClicks) {
    SendMessageA(toolbar, TB_CHECKBUTTON, 13, MAKELPARAM(TRUE, 0));
    EXPECT_TRUE(Checked(13));
    EXPECT_FALSE(Checked(14));  // checking a group button by program unchecks the group too
    SendMessageA(toolbar, TB_ENABLEBUTTON, 10, MAKELPARAM(FALSE, 0));
    EXPECT_FALSE(SendMessageA(toolbar, TB_ISBUTTONENABLED, 10, 0));
    // TB_GETSTATE returns the state bits together: button 13 is still enabled and was checked just
    // above.
    EXPECT_EQ(SendMessageA(toolbar, TB_GETSTATE, 13, 0), TBSTATE_ENABLED | TBSTATE_CHECKED);
    // The command id 99 belongs to no button. Reading its state gives -1, and checking it, next,
    // gives FALSE.
    EXPECT_EQ(SendMessageA(toolbar, TB_GETSTATE, 99, 0), -1);
    EXPECT_FALSE(SendMessageA(toolbar, TB_CHECKBUTTON, 99, MAKELPARAM(TRUE, 0)));
    StartMessageLog();
    ClickToolbarButton(toolbar, 10);
    // The disabled button sends no command; the attempt to click it shows up as a desktop error
    // instead.
    EXPECT_TRUE(Commands().empty());
    ASSERT_EQ(DesktopErrors().size(), 1u);
    ClearDesktopErrors();
}

TEST_F(ToolbarTest, AutoSizeSpansTheParentsTop) {
    SendMessageA(toolbar, TB_AUTOSIZE, 0, 0);
    RECT client{}, rect{};
    GetClientRect(dialog, &client);
    GetWindowRect(toolbar, &rect);
    EXPECT_EQ(rect.right - rect.left, client.right);
    EXPECT_EQ(rect.bottom - rect.top, 28);
    RECT item{};
    // TB_GETITEMRECT takes an index, so 2 means the button with command 11, behind button 10 and
    // the first separator.
    SendMessageA(toolbar, TB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.left, 24 + 8);  // a button, then a separator
}

TEST_F(CommonControlsTest, OwnerDrawnButtonIsDrawnByItsParentPressedWhileHeld) {
    HWND button = Child("BUTTON", BS_OWNERDRAW, 20001, {312, 100, 336, 124});
    struct Draw {
        UINT id;
        UINT state;
        RECT rect;
        bool hasDc;
    };
    std::vector<Draw> draws;
    StartMessageLog();
    // The recorder does not handle WM_DRAWITEM: a subclass of the dialog reads the structure as it is sent.
    static std::vector<Draw> *sink = nullptr;
    // A window procedure cannot capture locals. These statics carry the vector and the old
    // procedure into the lambda below.
    static WNDPROC previous = nullptr;
    sink = &draws;
    previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(dialog, GWLP_WNDPROC));
    // The unary plus turns the lambda, which captures nothing, into a plain function pointer that
    // can be stored as a window procedure.
    SetWindowLongPtrA(dialog, GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                          if (m == WM_DRAWITEM) {
                              auto *d = reinterpret_cast<DRAWITEMSTRUCT *>(lp);
                              // The fields are copied while the message is being handled, because
                              // the structure belongs to the sender and lParam need not stay valid
                              // afterwards.
                              sink->push_back({d->CtlID, d->itemState, d->rcItem, d->hDC != nullptr});
                              EXPECT_EQ(d->CtlType, static_cast<UINT>(ODT_BUTTON));
                              EXPECT_EQ(wp, d->CtlID);
                          }
                          // Messages go on to the previous procedure, so the dialog keeps working
                          // as before the subclassing.
                          return CallWindowProcA(previous, w, m, wp, lp);
                      }));
    PaintWindow(button);
    MouseDown(button, 0, {5, 5});
    EXPECT_EQ(GetCapture(), button);
    MouseUp(button, 0, {5, 5});
    EXPECT_EQ(GetCapture(), nullptr);
    // One drawing for the paint, one for the press and one for the release; just the middle one is
    // in the selected state.
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].state & ODS_SELECTED, 0u);
    EXPECT_EQ(draws[1].state & ODS_SELECTED, static_cast<UINT>(ODS_SELECTED));
    EXPECT_EQ(draws[2].state & ODS_SELECTED, 0u);
    // The rectangle is in the button's own coordinates: a button from 312 to 336 gives a right
    // edge of 24.
    EXPECT_EQ(draws[0].rect.right, 24);
    EXPECT_EQ(draws[0].rect.bottom, 24);
    EXPECT_TRUE(draws[0].hasDc);
    // The release clicked it.
    auto commands = MessagesTo(dialog, WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(20001, BN_CLICKED));
    // The old procedure returns before the test ends, because sink points at a local vector and
    // TearDown still sends messages to the dialog.
    SetWindowLongPtrA(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
}

TEST_F(CommonControlsTest, PaintWindowTreePaintsParentsBeforeChildrenAndSkipsHiddenOnes) {
    HWND first = Child("BUTTON", BS_OWNERDRAW, 20000);
    HWND hidden = Child("BUTTON", BS_OWNERDRAW, 20002);
    HWND second = Child("BUTTON", BS_OWNERDRAW, 20001);
    // The hidden button was created between the other two, so skipping it must not disturb their
    // order.
    ShowWindow(hidden, SW_HIDE);
    StartMessageLog();
    PaintWindowTree(dialog);
    std::vector<HWND> painted;
    for (const auto &entry : MessageLog())
        if (entry.message == WM_PAINT) painted.push_back(entry.window);
    // The dialog's own controls may be painted as well, so the count is a lower bound: the dialog
    // and the two visible buttons.
    ASSERT_GE(painted.size(), 3u);
    EXPECT_EQ(painted.front(), dialog);
    // The position of a window's first paint, or the size of the list when it was not painted; the
    // check on the hidden button relies on the latter.
    auto at = [&](HWND w) { return std::find(painted.begin(), painted.end(), w) - painted.begin(); };
    EXPECT_LT(at(first), at(second));
    EXPECT_EQ(at(hidden), static_cast<long>(painted.size()));
}

TEST_F(CommonControlsTest, NumberEditsReadAndWriteUnsignedValues) {
    struct Case {
        const char *typed;
        UINT value;
        BOOL translated;
    } cases[] = {
        {"0", 0, TRUE}, {"21", 21, TRUE}, {"4294967295", 4294967295u, TRUE}, {"4294967296", 0, FALSE}, {"", 0, FALSE}};
    for (const Case &c : cases) {
        TypeText(GetDlgItem(dialog, fixture::kNumber), c.typed);
        // Neither TRUE nor FALSE, so the comparison below also proves that the call wrote the
        // flag.
        BOOL translated = -1;
        EXPECT_EQ(GetDlgItemInt(dialog, fixture::kNumber, &translated, FALSE), c.value) << c.typed;
        EXPECT_EQ(translated, c.translated) << c.typed;
    }
    // The value lies above the signed 32-bit maximum. Written as a signed number it would read
    // -1294967296.
    SetDlgItemInt(dialog, fixture::kNumber, 3000000000u, FALSE);
    char text[32];
    GetDlgItemTextA(dialog, fixture::kNumber, text, sizeof text);
    EXPECT_STREQ(text, "3000000000");
    TypeText(GetDlgItem(dialog, fixture::kNumber), "-1");  // digits only
    ASSERT_EQ(DesktopErrors().size(), 1u);
    ClearDesktopErrors();
}

TEST_F(CommonControlsTest, TrackbarItemDrawingTakesTheDialogsAnswerFromItsResultWord) {
    HWND slider = GetDlgItem(dialog, fixture::kSlider);
    record.onNotify = [](NMHDR *header) -> LRESULT {
        auto *draw = reinterpret_cast<NMCUSTOMDRAW *>(header);
        // Without this answer to the first stage the control would not ask about its single items.
        if (draw->dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        if (draw->dwItemSpec == TBCD_TICS) return CDRF_DODEFAULT;
        return CDRF_SKIPDEFAULT;  // channel and thumb drawn by the dialog
    };
    PaintWindow(slider);
    auto paint = LastPaint(slider);
    // The three records follow the order of drawing: tics, channel, thumb. Just the tics were left
    // to the control.
    ASSERT_EQ(paint.size(), 3u);
    EXPECT_TRUE(paint[0].drawnByDefault);   // tics
    EXPECT_FALSE(paint[1].drawnByDefault);  // channel
    EXPECT_FALSE(paint[2].drawnByDefault);  // thumb
}

TEST_F(CommonControlsTest, CapturedMouseReportsSignedPointsOutsideTheWindow) {
    MouseDown(dialog, 0, {10, 10});
    ASSERT_EQ(GetCapture(), dialog);
    // The cursor leaves to the left and above: the captured window gets negative 16-bit coordinates.
    MouseMove(dialog, {-30, -2});
    // The two ends of the signed 16-bit range. Read as unsigned words, coordinates would come out
    // wrong: -30 would become 65506.
    MouseMove(dialog, {-32768, 32767});
    MouseUp(dialog, 0, {-5, -5});
    // The press, two moves and the release; entry 0 is the press.
    ASSERT_EQ(record.mouse.size(), 4u);
    EXPECT_EQ(record.mouse[1].x, -30);
    EXPECT_EQ(record.mouse[1].y, -2);
    EXPECT_EQ(record.mouse[2].x, -32768);
    EXPECT_EQ(record.mouse[2].y, 32767);
    EXPECT_EQ(record.mouse[3].message, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(ModalTimerTest, WindowTimerRunsInsideTheModalLoopOnTheVirtualClock) {
    // This test does not use the fixture class, so it clears the desktop before and after by hand.
    ResetDesktop();
    fixture::Recorder record;
    record.startTimer = true;
    // The script has to be registered before RunOptions, since that call does not return until the
    // dialog has closed.
    OnDialog(fixture::kOptionsDialog, [](ModalDialog &dialog) {
        // Virtual time moves on by 120 ms, enough for the ticks at 50 and 100 but not for one at
        // 150.
        dialog.AdvanceTime(120);
        dialog.Close();
    });
    fixture::RunOptions(record);
    EXPECT_EQ(record.tickTimes, (std::vector<DWORD>{50, 100}));
    EXPECT_NO_DESKTOP_ERRORS();
    ResetDesktop();
}

}  // namespace
