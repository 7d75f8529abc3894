// Shared set-up of the tab page tests: a host scene recorded and built into an engine preview by the exporter's
// own code, the plug-in's resources, a window holding the page and a status bar, writers that record what they
// were asked to save, and a text dump of the page's tree.
#pragma once

#include <commctrl.h>
#include <kiro_dialog_template.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "kiro_testing/scripted_desktop.h"
#include "plugin/plugin_entry.h"
#include "resources/resource.h"
#include "ui/exporter_dialog.h"
#include "ui/exporter_dialog_services.h"
#include "ui/pages/page_state.h"
#include "ui/tab_pages.h"

extern "C" const ModuleResources *KiroModuleResources(void);

namespace pages_test {

// What the page's menus asked the writers to save: "mesh <name> <path>", "skinned <name> <path>", "motion".
inline std::vector<std::string> &Saves() {
    static std::vector<std::string> saves;
    return saves;
}

inline int32_t RecordMesh(NodeRecord *record, const char *path) {
    Saves().push_back(std::string("mesh ") + record->name + " " + path);
    return 1;
}
inline int32_t RecordSkinnedMesh(NodeRecord *record, const char *path) {
    Saves().push_back(std::string("skinned ") + record->name + " " + path);
    return 1;
}
inline int32_t RecordMotion() {
    Saves().push_back("motion");
    return 1;
}

// Numbers as "%.*f": what the read-outs are expected to show.
inline char *Decimals(double value, char *text, size_t size, int decimals) {
    std::snprintf(text, size, "%.*f", decimals, value);
    return text;
}

class PagesTest : public driver_test::DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        module = RegisterModuleResources(nullptr, KiroModuleResources());
        ASSERT_NE(module, nullptr);
        DllMain(module, DLL_PROCESS_ATTACH, nullptr);
        InitCommonControls();
        Saves().clear();
        thePageFileWriters = {RecordMesh, RecordSkinnedMesh, RecordMotion};
        host = CreateWindowExA(0, "STATIC", "Kiro", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                               nullptr);
        ASSERT_NE(host, nullptr);
        theExporterDialog = ExporterDialogState{};
        theExporterDialog.statusBar = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, host,
                                                      nullptr, nullptr, nullptr);
        const int edges[] = {100, 200, -1};
        SendMessageA(theExporterDialog.statusBar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
    }
    void TearDown() override {
        if (page && IsWindow(page)) DestroyWindow(page);
        DestroyWindow(host);
        theExporterDialog = ExporterDialogState{};
        theExporterDialogServices = DefaultExporterDialogServices();
        thePageFileWriters = DefaultPageFileWriters();
        UnregisterModuleResources(module);
        DriverTest::TearDown();
    }

    // Creates the page as the exporter window does for its tab.
    HWND OpenPage(DLGPROC procedure) {
        if (page && IsWindow(page)) DestroyWindow(page);
        page = CreateDialogParamA(module, MAKEINTRESOURCEA(IDD_TREE_PAGE), host, procedure, 0);
        tree = page ? GetDlgItem(page, IDC_TREE) : nullptr;
        if (page) ShowWindow(page, SW_SHOW);
        return page;
    }
    // The tree, one item a line (expanded or not), indented two spaces a level; "*" ends the line of an item that carries a record.
    std::string Dump() const {
        std::string text;
        for (const kiro::testing::TreeItemInfo &item : kiro::testing::TreeItems(tree))
            text += std::string(2 * item.depth, ' ') + item.text + (item.param ? " *" : "") + "\n";
        return text;
    }
    HTREEITEM Item(const std::vector<std::string> &path) const {
        HTREEITEM item = kiro::testing::FindTreeItem(tree, path);
        EXPECT_NE(item, nullptr) << path.back();
        // The user opens the branches down to the item before clicking it.
        if (item) SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
        return item;
    }
    // A right click on the item, answering its menu with command (0 dismisses it); the entries shown.
    std::vector<kiro::testing::MenuEntryInfo> Menu(HTREEITEM item, UINT command = 0) {
        if (command) kiro::testing::QueuePopupMenuAnswer(command);
        else kiro::testing::QueuePopupMenuDismiss();
        const size_t before = kiro::testing::PopupMenuCalls().size();
        kiro::testing::RightClickTreeItem(tree, item);
        if (kiro::testing::PopupMenuCalls().size() == before) {
            // No menu was shown: the queued answer is taken back by a menu nobody sees.
            HMENU spare = CreatePopupMenu();
            AppendMenuA(spare, MF_STRING, 1, "spare");
            TrackPopupMenu(spare, TPM_RETURNCMD, 0, 0, 0, host, nullptr);
            DestroyMenu(spare);
            return {};
        }
        return kiro::testing::PopupMenuCalls().back().entries;
    }
    // "text" or "[x] text" per entry.
    static std::vector<std::string> Entries(const std::vector<kiro::testing::MenuEntryInfo> &entries) {
        std::vector<std::string> texts;
        for (const auto &entry : entries) texts.push_back((entry.checked ? "[x] " : "") + entry.text);
        return texts;
    }
    static std::string Status(int part) { return kiro::testing::StatusText(theExporterDialog.statusBar, part); }

    HINSTANCE module = nullptr;
    HWND host = nullptr;
    HWND page = nullptr;
    HWND tree = nullptr;
};

}  // namespace pages_test
