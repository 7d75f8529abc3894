// The page commands of a script (page, select, menu) on an exporter window with page tabs and a tree page,
// built here as the exporter window builds them: a click on a tab, the tree item clicked, and the entry chosen
// in the menu the page builds on a right click, or the entry it does not offer named.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <kiro_dialog_template.h>

#include "plugin/dialogs.h"
#include "plugin/plugin_fixture.h"
#include "resources/resource.h"
#include "script.h"

namespace {

// What the windows below saw.
struct Seen {
    std::vector<int> tabs;      // the tab selected at each TCN_SELCHANGE
    int changing = 0;           // TCN_SELCHANGING notifications
    std::vector<int> commands;  // WM_COMMAND ids of the page
    std::vector<HTREEITEM> selectedAtCommand;
    HWND tree = nullptr;
    HTREEITEM box = nullptr;
};
Seen seen;
HINSTANCE pages = nullptr;  // the test's module, holding the page template

HTREEITEM Insert(HWND tree, HTREEITEM parent, const char *text) {
    TVINSERTSTRUCTA insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<char *>(text);
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// A page as the exporter's pages are: a right click selects the item under the cursor, and its context menu is
// built for the selected item (Box01 offers "Export Node", "Save Mesh" and a greyed "Save Mesh as"; the groups
// offer none).
INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    static HMENU menu = nullptr;
    switch (message) {
    case WM_INITDIALOG: {
        seen.tree = GetDlgItem(page, 1120);
        HTREEITEM meshes = Insert(seen.tree, TVI_ROOT, "Meshes");
        seen.box = Insert(seen.tree, meshes, "Box01");
        Insert(seen.tree, TVI_ROOT, "Cameras");
        return 1;
    }
    case WM_NOTIFY: {
        const auto *header = reinterpret_cast<const NMHDR *>(lParam);
        if (header->code == NM_RCLICK) {
            TVHITTESTINFO hit = {};
            GetCursorPos(&hit.pt);
            ScreenToClient(seen.tree, &hit.pt);
            SendMessageA(seen.tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
            if (hit.hItem) SendMessageA(seen.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hit.hItem));
        }
        return 0;
    }
    case WM_CONTEXTMENU: {
        if (menu) DestroyMenu(menu);
        menu = CreatePopupMenu();
        if (SendMessageA(seen.tree, TVM_GETNEXTITEM, TVGN_CARET, 0) == reinterpret_cast<LRESULT>(seen.box)) {
            AppendMenuA(menu, MF_STRING | MF_CHECKED, 40029, "Export Node");
            AppendMenuA(menu, MF_STRING, 40031, "Save Mesh");
            AppendMenuA(menu, MF_STRING | MF_GRAYED, 40032, "Save Mesh as");
        }
        TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, LOWORD(lParam), HIWORD(lParam), 0, page, nullptr);
        return 1;
    }
    case WM_COMMAND:
        seen.commands.push_back(LOWORD(wParam));
        seen.selectedAtCommand.push_back(
            reinterpret_cast<HTREEITEM>(SendMessageA(seen.tree, TVM_GETNEXTITEM, TVGN_CARET, 0)));
        return 1;
    case WM_DESTROY:
        if (menu) DestroyMenu(menu);
        menu = nullptr;
        return 1;
    default: return 0;
    }
}

INT_PTR CALLBACK PagedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        // The template's tab control gets the four tabs the exporter window gives it, and one page.
        HWND tabs = GetDlgItem(window, 1080);
        const char *texts[] = {"Nodes", "Bones", "Materials", "Log"};
        for (int i = 0; i < 4; ++i) {
            TCITEMA item = {};
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<char *>(texts[i]);
            SendMessageA(tabs, TCM_INSERTITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        }
        CreateDialogParamA(pages, MAKEINTRESOURCEA(202), tabs, PageProc, 0);
        return 1;
    }
    case WM_NOTIFY: {
        const auto *header = reinterpret_cast<const NMHDR *>(lParam);
        if (header->idFrom == 1080 && header->code == TCN_SELCHANGING) ++seen.changing;
        if (header->idFrom == 1080 && header->code == TCN_SELCHANGE)
            seen.tabs.push_back(static_cast<int>(SendMessageA(header->hwndFrom, TCM_GETCURSEL, 0, 0)));
        return 0;
    }
    case WM_CLOSE: EndDialog(window, 0); return 1;
    default: (void)wParam; return 0;
    }
}

const DialogItemTemplate kPageItems[] = {{WC_TREEVIEWA, nullptr, 1120, WS_VISIBLE | TVS_HASBUTTONS, 0, 1, 0, 154, 266}};
const DialogTemplate kPageTemplate = {202,     WS_CHILD | WS_VISIBLE, 0, 0,          0, 156, 266,
                                      nullptr, "MS Sans Serif",       8, kPageItems, 1};
const ModuleResources kPageResources = {&kPageTemplate, 1, nullptr, 0, nullptr, 0, nullptr, 0};

class PageCommandsTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        seen = Seen{};
        pages = RegisterModuleResources(nullptr, &kPageResources);
        placeholder = theExporterWindowProc;
        theExporterWindowProc = PagedWindowProc;
        rollup = OpenUtility();
    }
    void TearDown() override {
        CloseUtility();
        theExporterWindowProc = placeholder;
        UnregisterModuleResources(pages);
        PluginTest::TearDown();
    }
    kirohost::ScriptOutcome RunText(const std::string &text) {
        std::string error;
        const auto script = kirohost::ParseScript(text, "job", error);
        EXPECT_TRUE(script.has_value()) << error;
        kirohost::ScriptEnvironment environment;
        environment.rollup = rollup;
        environment.outDir = ::testing::TempDir();
        return script ? kirohost::RunScript(*script, environment) : kirohost::ScriptOutcome{};
    }
    DLGPROC placeholder = nullptr;
    HWND rollup = nullptr;
};

TEST_F(PageCommandsTest, PagesItemsAndMenuEntriesReachTheirWindows) {
    const auto outcome = RunText(
        "press Run\n"
        "page Bones\n"
        "page log\n"
        "page Nodes\n"
        "page Nodes\n"
        "select Meshes Box01\n"
        "menu \"Save Mesh\"\n"
        "menu ID_EXPORT_NODE\n"
        "menu 40031\n"
        "close\n");
    ASSERT_TRUE(outcome.ok) << outcome.error;
    // A click on the tab shown changes nothing; before the window closes, its Log tab is clicked to read it.
    EXPECT_EQ(seen.tabs, (std::vector<int>{1, 3, 0, 3}));
    EXPECT_EQ(seen.changing, 4) << "each tab change is announced before it is made";
    EXPECT_EQ(seen.commands, (std::vector<int>{40031, 40029, 40031}));
    EXPECT_EQ(seen.selectedAtCommand, (std::vector<HTREEITEM>(3, seen.box)));
    ASSERT_EQ(kiro::testing::PopupMenuCalls().size(), 3u) << "each entry was chosen in a menu the page opened";
    EXPECT_EQ(kiro::testing::FindDialog(IDD_EXPORTER), nullptr);
}

TEST_F(PageCommandsTest, MissingItemsSelectionsAndMenuEntriesAreNamed) {
    struct Case {
        const char *commands;
        const char *message;
    };
    const Case cases[] = {
        {"select Meshes Box02", "job:2: select Meshes Box02: the page's tree has no item Meshes / Box02"},
        {"select Box01", "the page's tree has no item Box01"},
        {"menu Dithered", "job:2: menu Dithered: no item of the page is selected"},
        {"select Meshes Box01\nmenu \"Save Skinned Mesh\"",
         "job:3: menu \"Save Skinned Mesh\": the menu of the item Meshes / Box01 has no entry \"Save Skinned Mesh\"; "
         "it "
         "offers \"Export Node\", \"Save Mesh\", \"Save Mesh as\" (greyed)"},
        {"select Meshes Box01\nmenu \"Save Mesh as\"",
         "job:3: menu \"Save Mesh as\": the entry \"Save Mesh as\" of the menu of the item Meshes / Box01 is greyed"},
        {"select Meshes Box01\nmenu ID_SAVE_BONE_MOTION",
         "the menu of the item Meshes / Box01 has no entry ID_SAVE_BONE_MOTION (40038)"},
        {"select Meshes\nmenu \"Export Node\"",
         "job:3: menu \"Export Node\": a right click on the item Meshes opens no menu, so no entry \"Export Node\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.commands);
        seen = Seen{};
        const auto outcome = RunText(std::string("press Run\n") + c.commands + "\n");
        EXPECT_FALSE(outcome.ok);
        EXPECT_NE(outcome.error.find(c.message), std::string::npos) << outcome.error;
        EXPECT_TRUE(seen.commands.empty());
        kiro::testing::ClearDesktopErrors();
        EXPECT_EQ(kiro::testing::QueuedPopupMenuAnswers(), 0u) << "no answer is left to a later menu";
    }
}

}  // namespace
