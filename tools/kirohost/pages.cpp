// Reading the exporter window's pages as a user does: through its tabs, its tree and the menus its items open.
#include "pages.h"

#include <algorithm>
#include <cctype>

namespace kirohost {

namespace testing = kiro::testing;

bool SameTextNoCase(const std::string &a, const std::string &b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool IsInside(HWND window, HWND ancestor) {
    for (HWND at = window; at != nullptr;) {
        if (at == ancestor) return true;
        const auto info = testing::WindowInfoOf(at);
        if (!info) return false;
        at = info->parent;
    }
    return false;
}

HWND PageTabs(HWND exporterWindow) {
    HWND tabs = testing::FindControl(exporterWindow, kPageTabsId);
    const auto info = tabs ? testing::WindowInfoOf(tabs) : std::nullopt;
    return info && SameTextNoCase(info->className, WC_TABCONTROLA) ? tabs : nullptr;
}

int TabIndex(HWND tabs, const std::string &name) {
    const std::vector<std::string> texts = testing::TabTexts(tabs);
    for (size_t i = 0; i < texts.size(); ++i)
        if (SameTextNoCase(texts[i], name)) return static_cast<int>(i);
    return -1;
}

std::string CurrentTabText(HWND tabs) {
    const std::vector<std::string> texts = testing::TabTexts(tabs);
    const LRESULT current = SendMessageA(tabs, TCM_GETCURSEL, 0, 0);
    return current >= 0 && static_cast<size_t>(current) < texts.size() ? texts[static_cast<size_t>(current)]
                                                                       : std::string();
}

bool ShownPage(HWND exporterWindow, HWND &page, HWND &tree, std::string &why) {
    page = testing::FindDialog(kPageDialogId);
    if (!page || !IsInside(page, exporterWindow)) {
        why = "the exporter window (dialog " + std::to_string(kExporterDialog) + ") shows no page (dialog " +
              std::to_string(kPageDialogId) + ")";
        return false;
    }
    tree = testing::FindControl(page, kPageTreeId);
    if (!tree) {
        why = "the page has no tree (control IDC_TREE, " + std::to_string(kPageTreeId) + ")";
        return false;
    }
    return true;
}

std::vector<std::string> ItemTexts(HWND tree, HTREEITEM item) {
    const std::vector<testing::TreeItemInfo> items = testing::TreeItems(tree);
    std::vector<std::string> texts;
    for (HTREEITEM at = item; at != nullptr;) {
        auto found =
            std::find_if(items.begin(), items.end(), [&](const testing::TreeItemInfo &i) { return i.item == at; });
        if (found == items.end()) break;
        texts.insert(texts.begin(), found->text);
        at = found->parent;
    }
    return texts;
}

std::string ItemPath(HWND tree, HTREEITEM item) {
    std::string path;
    for (const std::string &text : ItemTexts(tree, item)) path += (path.empty() ? "" : " / ") + text;
    return path;
}

std::optional<std::vector<testing::MenuEntryInfo>> LookAtMenu(HWND tree, HTREEITEM item) {
    const size_t before = testing::PopupMenuCalls().size();
    testing::QueuePopupMenuDismiss();
    testing::RightClickTreeItem(tree, item);
    if (testing::PopupMenuCalls().size() == before) {
        // No menu took the dismissal: the next one must not.
        testing::DropPopupMenuAnswers();
        return std::nullopt;
    }
    return testing::PopupMenuCalls().back().entries;
}

std::vector<LogNote> ReadLogNotes(HWND exporterWindow) {
    std::vector<LogNote> notes;
    HWND tabs = PageTabs(exporterWindow);
    const int log = tabs ? TabIndex(tabs, "Log") : -1;
    if (log < 0) return notes;
    testing::SelectTab(tabs, log);
    HWND page = nullptr, tree = nullptr;
    std::string why;
    if (!ShownPage(exporterWindow, page, tree, why)) return notes;
    // Groups at the top, records under them, a record's notes under the record. The items come in tree order,
    // each after the items above it, so the texts that lead to an item are those last seen at each depth
    // above its own: one pass over one listing of the tree, however many notes it holds.
    std::vector<std::string> above;
    for (const testing::TreeItemInfo &item : testing::TreeItems(tree)) {
        const size_t depth = static_cast<size_t>(std::max(item.depth, 0));
        if (depth > above.size()) continue;  // below an item the listing did not give: not reached by a user
        above.resize(depth);
        if (depth >= 2) {
            std::string where;
            for (const std::string &text : above) where += (where.empty() ? "" : " / ") + text;
            notes.push_back({std::move(where), item.text});
        }
        above.push_back(item.text);
    }
    return notes;
}

}  // namespace kirohost
