// The page commands of a script (page, select, menu) on an exporter window with page tabs and a tree page,
// built here as the exporter window builds them: the tab control's notifications, the tree item clicked and
// the menu command reaching the page.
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
    int refusedChanges = 0;     // TCN_SELCHANGING notifications
    std::vector<int> commands;  // WM_COMMAND ids of the page
    std::vector<HTREEITEM> selectedAtCommand;
    HWND tree = nullptr;
    HTREEITEM box = nullptr;
};
Seen seen;
int tabSelection = 0;
HINSTANCE pages = nullptr;  // the test's module, holding the page template

// The tab control: keeps its selection.
LRESULT CALLBACK TabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 0x1300 + 11) return tabSelection;  // TCM_GETCURSEL
    if (message == 0x1300 + 12) {  // TCM_SETCURSEL
        const int before = tabSelection;
        tabSelection = static_cast<int>(wParam);
        return before;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HTREEITEM Insert(HWND tree, HTREEITEM parent, const char *text) {
    TVINSERTSTRUCTA insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<char *>(text);
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        seen.tree = GetDlgItem(page, 1120);
        HTREEITEM meshes = Insert(seen.tree, TVI_ROOT, "Meshes");
        seen.box = Insert(seen.tree, meshes, "Box01");
        Insert(seen.tree, TVI_ROOT, "Cameras");
        return 1;
    }
    if (message == WM_COMMAND) {
        seen.commands.push_back(LOWORD(wParam));
        seen.selectedAtCommand.push_back(
            reinterpret_cast<HTREEITEM>(SendMessageA(seen.tree, TVM_GETNEXTITEM, TVGN_CARET, 0)));
        return 1;
    }
    return 0;
}

INT_PTR CALLBACK PagedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        // The template's tab control gets the four tabs the exporter window gives it.
        if (HWND own = GetDlgItem(window, 1080)) {
            for (int i = 0; i < 4; ++i) {
                TCITEMA item = {};
                item.mask = TCIF_TEXT;
                item.pszText = const_cast<char *>("page");
                SendMessageA(own, TCM_INSERTITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            }
        }
        HWND tabs = CreateWindowExA(0, "KiroTestTabs", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 400, window,
                                    reinterpret_cast<HMENU>(1080), nullptr, nullptr);
        CreateDialogParamA(pages, MAKEINTRESOURCEA(202), tabs, PageProc, 0);
        return 1;
    }
    case WM_NOTIFY: {
        const auto *header = reinterpret_cast<const NMHDR *>(lParam);
        if (header->idFrom == 1080 && header->code == static_cast<UINT>(0U - 550U - 2U)) ++seen.refusedChanges;
        // The tabs the script reaches: the template's own tab control, or this test's where there is none.
        if (header->idFrom == 1080 && header->code == static_cast<UINT>(0U - 550U - 1U))
            seen.tabs.push_back(static_cast<int>(SendMessageA(header->hwndFrom, 0x1300 + 11, 0, 0)));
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
        tabSelection = 0;
        pages = RegisterModuleResources(nullptr, &kPageResources);
        WNDCLASSA tabClass = {};
        tabClass.lpfnWndProc = TabProc;
        tabClass.lpszClassName = "KiroTestTabs";
        RegisterClassA(&tabClass);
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
        "select Meshes Box01\n"
        "menu \"Save Mesh as\"\n"
        "menu ID_EXPORT_NODE\n"
        "menu 40036\n"
        "close\n");
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(seen.tabs, (std::vector<int>{1, 3, 0}));
    EXPECT_EQ(seen.refusedChanges, 3) << "each tab change is announced before it is made";
    EXPECT_EQ(seen.commands, (std::vector<int>{40032, 40029, 40036}));
    EXPECT_EQ(seen.selectedAtCommand, (std::vector<HTREEITEM>(3, seen.box)));
    EXPECT_EQ(kiro::testing::FindDialog(IDD_EXPORTER), nullptr);
}

TEST_F(PageCommandsTest, MissingItemsAndSelectionsAreNamed) {
    struct Case {
        const char *commands;
        const char *message;
    };
    const Case cases[] = {
        {"select Meshes Box02", "job:2: select Meshes Box02: the page's tree has no item Meshes / Box02"},
        {"select Box01", "the page's tree has no item Box01"},
        {"menu Dithered", "job:2: menu Dithered: no item of the page is selected"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.commands);
        seen = Seen{};
        const auto outcome = RunText(std::string("press Run\n") + c.commands + "\n");
        EXPECT_FALSE(outcome.ok);
        EXPECT_NE(outcome.error.find(c.message), std::string::npos) << outcome.error;
        EXPECT_TRUE(seen.commands.empty());
    }
}

}  // namespace
