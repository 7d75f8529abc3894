// Pop-up menus: entries and ticks as built, the scripted choice (by command or by text) posted as WM_COMMAND,
// dismissal, TPM_RETURNCMD, the errors of a choice the menu does not offer, and the stock objects and colours
// beside them.
#include <gtest/gtest.h>

#include <kiro_testing/desktop_test.h>

#include <optional>
#include <vector>

using namespace kiro::testing;

namespace {

// These tests script pop-up menus and check what the caller and the owner window learn of the
// choice. The fixture builds a menu of four entries and an owner whose window procedure records
// each WM_COMMAND in this shared vector. A test queues an answer first, then calls TrackPopupMenu,
// which takes the answer and leaves a record in PopupMenuCalls. A chosen command reaches the
// vector only after PumpMessages, unless TPM_RETURNCMD hands it back as the return value.
std::vector<WPARAM> theCommands;

// A window procedure is a plain function with no fixture object to write to, hence the file-level
// vector. The whole wParam is kept, so a test can compare both the command id and the high word.
LRESULT CALLBACK Owner(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) theCommands.push_back(wParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

class MenusTest : public ScriptedDesktopTest {
protected:
    // The vector outlives each fixture object and has to be cleared here. The positions built
    // below are 0 for the ticked entry, 1 for the separator, 2 for the plain entry and 3 for the
    // greyed one.
    void SetUp() override {
        ScriptedDesktopTest::SetUp();
        theCommands.clear();
        WNDCLASSA cls{};
        cls.lpfnWndProc = Owner;
        cls.lpszClassName = "MenuOwner";
        RegisterClassA(&cls);
        owner = CreateWindowExA(0, "MenuOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                nullptr);
        menu = CreatePopupMenu();
        AppendMenuA(menu, MF_STRING | MF_CHECKED, 40029, "Export Node");
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu, MF_STRING, 40031, "Save Mesh");
        AppendMenuA(menu, MF_STRING | MF_GRAYED, 40032, "Save Mesh as");
    }
    // The menu was never attached to a window, so destroying the owner would not free it. The
    // count then also catches a menu that a test created and did not destroy.
    void TearDown() override {
        DestroyMenu(menu);
        EXPECT_EQ(LiveMenuCount(), 0u);
        DestroyWindow(owner);
        ScriptedDesktopTest::TearDown();
    }
    HWND owner = nullptr;
    HMENU menu = nullptr;
};

TEST_F(MenusTest, EntriesAndTicksAreRecordedAsBuiltAndAsChangedAfterwards) {
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    // CheckMenuItem returns the previous state, not the new one: command 40031 was unticked and
    // position 0 was ticked.
    EXPECT_EQ(CheckMenuItem(menu, 40031, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(CheckMenuItem(menu, 0, MF_BYPOSITION | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    // MF_BYCOMMAND is zero, so MF_CHECKED alone still looks up a command id. An unknown id gives
    // -1.
    EXPECT_EQ(CheckMenuItem(menu, 12345, MF_CHECKED), static_cast<DWORD>(-1));
    QueuePopupMenuDismiss();
    EXPECT_TRUE(TrackPopupMenu(menu, TPM_RIGHTBUTTON, 30, 40, 0, owner, nullptr)) << "a dismissal is no failure";
    PumpMessages();
    ASSERT_EQ(PopupMenuCalls().size(), 1u);
    const PopupMenuCall &call = PopupMenuCalls()[0];
    EXPECT_EQ(call.owner, owner);
    EXPECT_EQ(call.at.x, 30);
    EXPECT_EQ(call.at.y, 40);
    EXPECT_EQ(call.flags, static_cast<UINT>(TPM_RIGHTBUTTON));
    EXPECT_EQ(call.chosen, 0u);
    struct Expected {
        UINT id;
        const char *text;
        bool checked, grayed, separator;
    };
    // The ticks are those after the two changes: the first entry lost its tick and the third
    // gained one.
    const Expected expected[] = {{40029, "Export Node", false, false, false},
                                 {0, "", false, false, true},
                                 {40031, "Save Mesh", true, false, false},
                                 {40032, "Save Mesh as", false, true, false}};
    ASSERT_EQ(call.entries.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(call.entries[i].id, expected[i].id);
        EXPECT_EQ(call.entries[i].text, expected[i].text);
        EXPECT_EQ(call.entries[i].checked, expected[i].checked);
        EXPECT_EQ(call.entries[i].grayed, expected[i].grayed);
        EXPECT_EQ(call.entries[i].separator, expected[i].separator);
    }
    EXPECT_TRUE(theCommands.empty());
}

TEST_F(MenusTest, TheChosenEntryIsPostedOrReturned) {
    QueuePopupMenuAnswer(40031);
    EXPECT_TRUE(TrackPopupMenu(menu, TPM_RIGHTBUTTON, 0, 0, 0, owner, nullptr));
    EXPECT_TRUE(theCommands.empty()) << "the command arrives once the menu has returned";
    PumpMessages();
    ASSERT_EQ(theCommands.size(), 1u);
    // The high word is 0, which marks a command that came from a menu.
    EXPECT_EQ(theCommands[0], MAKEWPARAM(40031, 0));
    QueuePopupMenuChoice("Export Node");
    EXPECT_TRUE(TrackPopupMenu(menu, TPM_RIGHTBUTTON, 0, 0, 0, owner, nullptr));
    PumpMessages();
    ASSERT_EQ(theCommands.size(), 2u);
    EXPECT_EQ(theCommands[1], MAKEWPARAM(40029, 0));
    QueuePopupMenuAnswer(40029);
    // With TPM_RETURNCMD the result is the command id itself, so 0 has to stand for a dismissal.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 40029);
    QueuePopupMenuDismiss();
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);
    PumpMessages();
    EXPECT_EQ(theCommands.size(), 2u) << "TPM_RETURNCMD sends nothing";
    // Four answers were queued and four menus tracked, so each call took exactly one.
    EXPECT_EQ(QueuedPopupMenuAnswers(), 0u);
}

TEST_F(MenusTest, ChoicesTheMenuDoesNotOfferAndMenusNobodyExpectedAreErrors) {
    // A set command selects the choice by id; otherwise text is used. The error is only the
    // expected beginning of the message.
    struct Case {
        std::optional<UINT> command;
        const char *text;
        const char *error;
    };
    // The last two rows show that text is matched with its letter case, and that an empty text
    // does not pick the separator, whose own text is empty.
    const Case refused[] = {
        {40032, nullptr, "pop-up menu: the entry 40032 is greyed"},
        {40033, nullptr,
         "pop-up menu: no entry 40033; it offers \"Export Node\", \"Save Mesh\", \"Save Mesh as\" (greyed)"},
        {std::nullopt, "Save Mesh as", "pop-up menu: the entry \"Save Mesh as\" is greyed"},
        {std::nullopt, "Save mesh", "pop-up menu: no entry \"Save mesh\"; it offers \"Export Node\""},
        {std::nullopt, "", "pop-up menu: no entry \"\""},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.error);
        if (c.command) QueuePopupMenuAnswer(*c.command);
        else QueuePopupMenuChoice(c.text);
        EXPECT_TRUE(TrackPopupMenu(menu, 0, 0, 0, 0, owner, nullptr));
        ASSERT_EQ(DesktopErrors().size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(DesktopErrors()[0].rfind(c.error, 0), 0u) << DesktopErrors()[0];
        EXPECT_EQ(PopupMenuCalls().back().chosen, 0u);
        ClearDesktopErrors();
    }
    // The refused answers were used up in the loop, so this call finds the queue empty and is
    // reported as unexpected.
    EXPECT_TRUE(TrackPopupMenu(menu, 0, 0, 0, 0, owner, nullptr));
    ASSERT_EQ(DesktopErrors().size(), 1u);
    EXPECT_EQ(DesktopErrors()[0], "unexpected pop-up menu: \"Export Node\", \"Save Mesh\", \"Save Mesh as\" (greyed)");
    EXPECT_FALSE(PopupMenuCalls().back().expected);
    ClearDesktopErrors();
    PumpMessages();
    EXPECT_TRUE(theCommands.empty());
}

TEST_F(MenusTest, AnEmptyMenuIsNotShownAndTakesNoAnswer) {
    HMENU empty = CreatePopupMenu();
    QueuePopupMenuAnswer(40029);
    EXPECT_FALSE(TrackPopupMenu(empty, 0, 0, 0, 0, owner, nullptr));
    EXPECT_TRUE(PopupMenuCalls().empty());
    EXPECT_TRUE(TrackPopupMenu(menu, 0, 0, 0, 0, owner, nullptr));  // the answer is still queued
    EXPECT_TRUE(DestroyMenu(empty));
    // The handle died with the first call, so a second destruction fails.
    EXPECT_FALSE(DestroyMenu(empty));
}

TEST_F(MenusTest, StockObjectsAreStableAndSystemColoursFixed) {
    EXPECT_EQ(GetStockObject(OEM_FIXED_FONT), GetStockObject(OEM_FIXED_FONT));
    EXPECT_NE(GetStockObject(OEM_FIXED_FONT), GetStockObject(BLACK_BRUSH));
    // An index that names no stock object gives null.
    EXPECT_EQ(GetStockObject(-1), nullptr);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
}

}  // namespace
