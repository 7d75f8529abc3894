// What the four tab pages share: the one page's tree and its state, tree helpers, the file writers the menus
// call, and the menu command ids.
#pragma once

#include <commctrl.h>
#include <windows.h>

#include <cstdint>

#include "scene/records.h"

// Commands of the pages' pop-up menus.
#define ID_EXPORT_NODE 40029
#define ID_SAVE_MESH 40031
#define ID_SAVE_MESH_AS 40032
#define ID_PREVIEW_TEXTURE 40033
#define ID_STORE_IN_FILE 40034
#define ID_DITHER_TEXTURE 40035
#define ID_SAVE_SKINNED_MESH 40036
#define ID_SAVE_SKINNED_MESH_AS 40037
#define ID_SAVE_BONE_MOTION 40038

// Longest text of a tree item, without the terminator; longer lines are cut.
constexpr int PAGE_TEXT_LENGTH = 255;

// The state of whichever page exists (one at a time); a new page starts it afresh.
struct PageState {
    HWND tree;
    HTREEITEM lastItem;  // the item last selected or clicked
    HMENU menu;          // the pop-up menu last built
    HFONT font;
    // Group items of the Nodes and Log pages, made when first needed.
    HTREEITEM meshes;
    HTREEITEM cameras;
    HTREEITEM lights;
    HTREEITEM synchro;
    HTREEITEM bones;
    HTREEITEM materials;
    HTREEITEM firstQuadrantItem;  // the Materials page's first item shown in the material-preview quadrants
    HWND positionWindow;          // the Bones page's position window, null while it is closed
    bool materialsPage;           // the page that exists is the Materials page
};
extern PageState thePageState;

// The single-object writers the menus call; a replaceable source, so that the pages can be driven without
// writing files.
struct PageFileWriters {
    int32_t (*saveMesh)(NodeRecord *record, const char *path);
    int32_t (*saveSkinnedMesh)(NodeRecord *record, const char *path);
    int32_t (*saveBoneMotion)();
};
extern PageFileWriters thePageFileWriters;
// The plug-in's own writers.
PageFileWriters DefaultPageFileWriters();

// The opening step every page shares: the tree taken, its font and background set and its items deleted, the
// page state started afresh.
void StartPage(HWND page);
// The closing step: every item deleted, the menu freed, the tree forgotten.
void EndPage(HWND page);

// Appends (or, sorted, inserts in alphabetical order) an item with the text cut to PAGE_TEXT_LENGTH characters;
// param is the record the item stands for (0 for none).
HTREEITEM AddTreeItem(HTREEITEM parent, const char *text, LPARAM param, bool sorted = false);
// A printf-formatted line under parent, without record.
HTREEITEM AddTreeLine(HTREEITEM parent, const char *format, ...) __attribute__((format(printf, 2, 3)));
// "%s.Target" of the record's name, cut to PAGE_TEXT_LENGTH characters (a shared buffer).
const char *TargetItemText(const NodeRecord *record);
// Whether a light record has a target: its engine light's target bits, or, without engine light, its host node's
// target.
bool LightHasTarget(const NodeRecord *record);
// The group item held in slot, appended at the root the first time.
HTREEITEM GroupItem(HTREEITEM &slot, const char *text);
// The record an item stands for (its item data), null for group items and property lines.
void *ItemRecord(HTREEITEM item);
HTREEITEM ParentItem(HTREEITEM item);
// The item's text (a shared buffer).
const char *ItemText(HTREEITEM item);
// The item a notification names: the new selection of a selection change, the item under the cursor for a
// click, which first becomes the selection on a right click.
HTREEITEM ItemUnderCursor();
// A number with decimals digits, as the exporter window formats it (shared 64-character buffer per slot).
const char *PageNumber(double value, int decimals, int slot = 0);
// Rounds a float colour component as the engine rounds.
int32_t RoundComponent(float value);

// The tree's selection.
HTREEITEM SelectedItem();
// A right click's first step: the item under the cursor becomes the selection.
void SelectItemUnderCursor();
// The answers to the tree's custom drawing: per-item notifications asked for at the pre-paint stage, and for
// each item CDRF_NEWFONT, with red text where red says so. Returns the dialog procedure's result.
using RedItemTest = bool (*)(HTREEITEM item, LPARAM record);
INT_PTR AnswerCustomDraw(HWND page, NMTVCUSTOMDRAW *draw, RedItemTest red);
// Red-item tests: a node record, or a material record, with at least one log entry.
bool NodeRecordHasLog(HTREEITEM item, LPARAM record);

// Builds a pop-up menu afresh (the last one is freed) and tracks it at a screen point for the page.
HMENU StartPageMenu();
void AddMenuEntry(UINT command, const char *text, bool checked = false);
void TrackPageMenu(HWND page, LPARAM screenPoint);

// The menu messages of a page: WM_CONTEXTMENU builds the page's menu at the cursor's screen point (1),
// WM_COMMAND runs a command of that menu (1), both only while there is a context; a command that comes
// from a control (a notification code other than 0) or without a context is not handled (0).
using PageMenuBuilder = void (*)(HWND page, LPARAM screenPoint);
using PageCommandRunner = void (*)(int command);
INT_PTR AnswerPageMenu(HWND page, UINT message, WPARAM wParam, LPARAM lParam, PageMenuBuilder build,
                       PageCommandRunner run);
