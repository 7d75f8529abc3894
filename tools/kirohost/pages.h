// What a user reads off the exporter window's pages, and the clicks it takes: the tab of a page, the tree of
// the page shown, the texts that lead to an item, the entries of an item's context menu, the notes of the Log
// page.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <commctrl.h>
#include <windows.h>

#include "exporter_ids.h"
#include "kiro_testing/scripted_desktop.h"
#include "log_note.h"

namespace kirohost {

// Texts equal but for the letter case of A to Z, as window classes and tab texts are compared.
bool SameTextNoCase(const std::string &a, const std::string &b);
// Whether window is ancestor or lies inside it.
bool IsInside(HWND window, HWND ancestor);

// The exporter window's page tabs, null when it has none.
HWND PageTabs(HWND exporterWindow);
// The index of the tab whose text is name (letter case ignored), -1 when there is none.
int TabIndex(HWND tabs, const std::string &name);
// The text of the tab shown, empty when none is.
std::string CurrentTabText(HWND tabs);

// The page the exporter window shows and its tree; false with why when there is none.
bool ShownPage(HWND exporterWindow, HWND &page, HWND &tree, std::string &why);

// The texts from the top of the tree down to the item ({"Meshes", "Box01"}).
std::vector<std::string> ItemTexts(HWND tree, HTREEITEM item);
// The same joined for messages: "Meshes / Box01".
std::string ItemPath(HWND tree, HTREEITEM item);

// A right click on the item, and the menu dismissed again as a user who only looks: the entries it offered,
// nullopt when no menu opened.
std::optional<std::vector<kiro::testing::MenuEntryInfo>> LookAtMenu(HWND tree, HTREEITEM item);

// The notes of the exporter window's Log page, as a user reads them after clicking its tab: every line under a
// record, in the page's order. Nothing when the window has no Log tab. One look at the tree, so the time grows
// with the notes alone (a skin may note each of its vertices).
std::vector<LogNote> ReadLogNotes(HWND exporterWindow);

}  // namespace kirohost
