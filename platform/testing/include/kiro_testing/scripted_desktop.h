// Scripting surface of the Win32 stand-in: tests and the test host drive the desktop that modules use.
#pragma once

#include <commctrl.h>
#include <commdlg.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Everything here lives in libkirowin32.so and acts on its one desktop, the same instance whose windows, registry,
// files and clock a loaded module (or code linked into the test) uses. Nothing waits on a real clock and nothing
// opens on screen: modal dialogs are driven by handlers registered per template id, message boxes and save
// dialogs answer from queues, and time moves only by AdvanceTime.
#pragma GCC visibility push(default)
namespace kiro::testing {

// ---- Desktop lifetime ----

// Forgets every window (without messages), timer, posted message, handler, queue, record and error; empties the
// registry and turns its persistence off; sets the clock to 0, the screen to 1024 by 768, the cursor to 0, 0,
// the drives to Z: = "/" alone, the current directory to the process's, and lifts any disk limit. Loaded
// modules, registered resource tables, window classes and the common controls stay.
void ResetDesktop();

// ---- Clock and message delivery ----

// Milliseconds of the virtual clock since the last reset.
uint64_t Now();
// Advances the clock by ms, delivering in time order every timer that falls due (each at its own time, so a
// 50 ms timer fires ten times in 500 ms) and the messages posted meanwhile.
void AdvanceTime(uint32_t ms);
// Delivers the posted messages (and those they post) without moving the clock.
void PumpMessages();

// ---- Screen, cursor ----

void SetScreenSize(int width, int height);
void SetCursorPosition(POINT screenPoint);

// ---- Modal dialogs ----

// The dialog that DialogBoxParamA runs, handed to the handler registered for its template id.
class ModalDialog {
public:
    explicit ModalDialog(HWND window, int templateId) : m_window(window), m_templateId(templateId) {}
    HWND Window() const { return m_window; }
    int TemplateId() const { return m_templateId; }
    HWND Item(int id) const;
    std::string ItemText(int id) const;
    bool IsChecked(int id) const;
    // A user's click on the control: check boxes and radio buttons change as their style says, then the parent
    // gets WM_COMMAND (BN_CLICKED). Disabled or hidden controls cannot be clicked (an error is recorded).
    void Click(int id) const;
    // WM_COMMAND with the id and notification code, as a menu, accelerator or control would send it.
    void Command(int id, WORD code = BN_CLICKED) const;
    // The user replaces an edit control's text (EN_UPDATE, EN_CHANGE).
    void Type(int id, const std::string &text) const;
    // The close box: WM_CLOSE.
    void Close() const;
    void AdvanceTime(uint32_t ms) const { kiro::testing::AdvanceTime(ms); }
    bool Ended() const;
    INT_PTR Result() const;

private:
    HWND m_window;
    int m_templateId;
};

using DialogHandler = std::function<void(ModalDialog &)>;

// Registers the handler that drives every modal dialog made from this template id (replacing any earlier one).
void OnDialog(int templateId, DialogHandler handler);
// The template ids of the modal dialogs run so far, in order.
std::vector<int> ModalDialogsRun();

// ---- Message boxes ----

struct MessageBoxCall {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
    int answer;
    bool expected;  // false: the queue was empty, or its answer is no button of this box (an error was recorded)
};

// The next message box answers with this button (IDOK, IDYES...); an answer the box's type does not offer is an
// error. Optional expected text and caption are checked against the box (an error when they differ).
void QueueMessageBoxAnswer(int answer, std::optional<std::string> expectedText = std::nullopt,
                           std::optional<std::string> expectedCaption = std::nullopt);
const std::vector<MessageBoxCall> &MessageBoxCalls();
// Answers queued for message boxes and not yet taken.
size_t QueuedMessageBoxAnswers();

// ---- Save-file dialog ----

struct SaveFileCall {
    DWORD structSize;
    HWND owner;
    std::string filter;  // every byte through the double terminator (both included)
    DWORD filterIndex;
    std::string defaultName;  // lpstrFile as given
    DWORD maxFile;
    std::string initialDir;  // empty when NULL
    std::string title;
    std::string defaultExtension;
    DWORD flags;
    std::optional<std::string> chosen;  // the full path handed back; nullopt when cancelled or failed
    bool expected = true;               // false: no answer was queued for it (an error was recorded)
};

// The next save dialog picks this name (see GetSaveFileNameA for how it is completed).
void QueueSaveFileAnswer(const std::string &path);
// The next save dialog is cancelled.
void QueueSaveFileCancel();
const std::vector<SaveFileCall> &SaveFileCalls();
// Answers (names and cancels) queued for save dialogs and not yet taken.
size_t QueuedSaveFileAnswers();
// Splits a recorded filter into its texts ("Files msh", "*.msh"); stops at the empty text.
std::vector<std::string> FilterParts(const std::string &filter);

// ---- Errors of the scripted desktop ----

// Unexpected boxes and dialogs, dialogs closed for their handler, impossible user actions, calls with handles
// that do not exist: one line each, in order.
const std::vector<std::string> &DesktopErrors();
void ClearDesktopErrors();

// ---- Window tree ----

struct WindowInfo {
    HWND window;
    HWND parent;  // for children
    HWND owner;   // for pop-ups
    std::string className;
    std::string text;
    DWORD style;
    DWORD exStyle;
    int id;
    RECT rect;        // outer rectangle on the screen
    RECT clientRect;  // client area on the screen
    bool visible;     // its own and its ancestors' WS_VISIBLE
    bool enabled;
    int dialogTemplate;  // the template id for dialogs, -1 otherwise
    HINSTANCE instance;
};

// Every live window, in creation order.
std::vector<WindowInfo> Windows();
std::optional<WindowInfo> WindowInfoOf(HWND window);
// The live dialog made from the template (the last one made), NULL when there is none.
HWND FindDialog(int templateId);
// A child (at any depth) with the id, NULL when none.
HWND FindControl(HWND ancestor, int id);
// Rectangles passed to InvalidateRect for the window, in order (the whole client area for NULL).
std::vector<RECT> Invalidations(HWND window);
// Window bitmaps and icons not deleted yet.
size_t LiveBitmapCount();

// ---- Message log ----

struct LoggedMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT notifyCode;  // NMHDR code of WM_NOTIFY, 0 otherwise
    bool posted;
};

// Starts (and empties) the log of messages delivered to window procedures, sent or posted.
void StartMessageLog();
void StopMessageLog();
std::vector<LoggedMessage> MessageLog();
// The logged messages of one window, optionally of one message only.
std::vector<LoggedMessage> MessagesTo(HWND window, std::optional<UINT> message = std::nullopt);

// ---- User actions on controls ----

// A click on a button (see ModalDialog::Click).
void ClickButton(HWND button);
// The user replaces the text of an edit control; read-only edits refuse (an error is recorded).
void TypeText(HWND edit, const std::string &text);
// The user drags a trackbar's thumb to pos (clamped to the range): TB_THUMBTRACK, then on release
// TB_THUMBPOSITION, TB_ENDTRACK and NM_RELEASEDCAPTURE.
void DragTrackbar(HWND trackbar, int pos);
// A key on a focused trackbar (VK_LEFT/RIGHT/UP/DOWN, PRIOR/NEXT, HOME/END): the move's code, then TB_ENDTRACK;
// no NM_RELEASEDCAPTURE, as no mouse was captured.
void PressTrackbarKey(HWND trackbar, UINT virtualKey);

// Mouse buttons: 0 left, 1 right, 2 middle. Points are client coordinates of the window; the message goes to the
// window with the capture when there is one (in its coordinates), and the cursor follows.
void MouseDown(HWND window, int button, POINT client);
void MouseUp(HWND window, int button, POINT client);
void MouseMove(HWND window, POINT client);
void MouseDoubleClick(HWND window, int button, POINT client);
void MouseWheel(HWND window, int delta, POINT client);

// A repaint of a control: trackbars and tree views run their custom-draw notifications to the parent and
// record what they then drew by default.
void PaintWindow(HWND window);
struct CustomDrawRecord {
    DWORD_PTR itemSpec;   // TBCD_* part or HTREEITEM
    bool drawnByDefault;  // false when the parent answered CDRF_SKIPDEFAULT
    COLORREF textColor;   // tree items: the text colour used
};
// What the last PaintWindow of the control drew, in order.
std::vector<CustomDrawRecord> LastPaint(HWND control);

// ---- Tree views ----

struct TreeItemInfo {
    HTREEITEM item;
    HTREEITEM parent;  // NULL at the root
    int depth;         // 0 at the root
    std::string text;
    LPARAM param;
    UINT state;
};

// Every item in tree order (depth first, children in order).
std::vector<TreeItemInfo> TreeItems(HWND tree);
// The item reached by texts from the root ({"Meshes", "Box01"}); NULL when none.
HTREEITEM FindTreeItem(HWND tree, const std::vector<std::string> &path);
// A left click on the item: selection change (TVC_BYMOUSE), then NM_CLICK.
void ClickTreeItem(HWND tree, HTREEITEM item);
// A double click: the click's notifications, then NM_DBLCLK; when the parent answers 0 the item's expansion
// toggles (items with children).
void DoubleClickTreeItem(HWND tree, HTREEITEM item);
// A right click: NM_RCLICK with the cursor over the item, then, when the parent answers 0, WM_CONTEXTMENU to the
// parent at the cursor's screen point (wParam the tree).
void RightClickTreeItem(HWND tree, HTREEITEM item);
// The item's row in the tree's client coordinates.
RECT TreeItemRow(HWND tree, HTREEITEM item);

// ---- Registry ----

struct RegistryValue {
    DWORD type;
    std::vector<uint8_t> data;
};

// Keys are given as "Software\Vendor\Product" under a predefined root.
std::optional<RegistryValue> ReadRegistryValue(HKEY root, const std::string &key, const std::string &name);
void WriteRegistryValue(HKEY root, const std::string &key, const std::string &name, const RegistryValue &value);
void WriteRegistryDword(HKEY root, const std::string &key, const std::string &name, DWORD value);
// A string value stored with its terminator, as installers write them.
void WriteRegistryString(HKEY root, const std::string &key, const std::string &name, const std::string &value);
bool RegistryKeyExists(HKEY root, const std::string &key);
// Number of registry handles opened and not closed.
size_t OpenRegistryKeyCount();
// Keeps the registry in a file: folder/kiro/registry (folder empty: $XDG_CONFIG_HOME, else ~/.config), loaded
// now and written after every change. For the test host program; tests pass a temporary folder.
void PersistRegistry(const std::string &folder = std::string());
// The file that PersistRegistry uses for folder.
std::string RegistryFilePath(const std::string &folder = std::string());

// ---- Files ----

// Maps drive letter (A to Z) to a POSIX folder; an empty folder unmaps it.
void MapDrive(char letter, const std::string &posixFolder);
// The POSIX path a Win32 path reaches (relative to the current directory), nullopt when it cannot (unmapped
// drive, invalid name).
std::optional<std::string> TranslatePath(const std::string &win32Path);
// From now on at most bytes more may be written through WriteFile; a write past it is cut short (disk full).
// nullopt lifts the limit.
void SetDiskSpaceLimit(std::optional<uint64_t> bytes);
// File handles opened and not closed.
size_t OpenFileCount();
// The POSIX paths of the files whose content this desktop set since the last reset: created or truncated by
// CreateFileA, written by WriteFile or SetEndOfFile, or put in place by MoveFileExA (which takes the old name off
// the list and puts the new one last); otherwise in the order each was first set. A file deleted, or moved
// away, since is not listed.
std::vector<std::string> FilesWritten();
// The opens, writes and moves of files through the stand-in that failed since the last reset, in order: the
// POSIX path and the system's reason as a user reads it ("Permission denied", "No space left on device").
struct FileFailure {
    std::string path;
    std::string reason;
};
std::vector<FileFailure> FileFailures();
// Told by POSIX path, as it happens, of each file CreateFileA makes with CREATE_NEW (made true: a new file, so
// none of anybody else's) and of each file deleted or moved away through the stand-in since (made false); null
// tells nobody. It stays through desktop resets. For a host program that removes, when it is interrupted, the
// files a plug-in was still making.
using NewFileWatcher = void (*)(const std::string &posixPath, bool made);
void WatchNewFiles(NewFileWatcher watcher);
// Told around the making of each file the NewFileWatcher is told of: holding true before the file is made,
// false once the watcher knows of it or the file could not be made; null tells nobody. For a host program
// whose signal handler must not take the new file for none of its own while it is not told yet.
using NewFileHold = void (*)(bool holding);
void HoldAroundNewFiles(NewFileHold hold);
// Told, as it happens, of each WriteFile that wrote something: the file's POSIX path and the bytes written
// through that handle so far; null tells nobody. It stays through desktop resets. For a host program that shows
// how far a long save has come.
using FileWriteWatcher = void (*)(const std::string &posixPath, uint64_t bytesWritten);
void WatchFileWrites(FileWriteWatcher watcher);

// ---- Modules ----

// Modules loaded by LoadLibraryA and not freed.
size_t LoadedModuleCount();
// Calls of DllMain made by the stand-in: (module handle, reason), in order.
std::vector<std::pair<HINSTANCE, DWORD>> DllMainCalls();
// Whether InitCommonControls(Ex) has been called in this process.
bool CommonControlsInitialised();

// ---- Drawing ----

// A copy of a window's client surface (see wingdi.h): 0x00RRGGBB pixels, rows top-down.
struct SurfaceImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};
// The window's surface at its client size (empty for a window that does not exist).
SurfaceImage WindowSurface(HWND window);
// Fills the window's surface, as a test's backdrop that shows where nothing was drawn.
void FillWindowSurface(HWND window, uint32_t pixel);
// Saves the window's surface, or the area of it, as an RGB PNG file; false when nothing could be written.
bool SaveWindowSurfacePng(HWND window, const std::string &path, std::optional<RECT> area = std::nullopt);
// Saves width by height 0x00RRGGBB pixels (rows top-down) as an RGB PNG file.
bool SavePixelsPng(const std::string &path, const uint32_t *pixels, int width, int height);
// From now on every n-th frame, a StretchDIBits into a window (counted from the last reset; BitBlt, which
// draws buttons and pictures, does not count), saves the area it drew as folder/frame_NNNNNN.png, NNNNNN the
// frame's number; every 0 or an empty folder stops it. The
// test host program sets it through the environment instead: KIRO_FRAME_FOLDER (the folder) and
// KIRO_FRAME_EVERY (n, 1 when absent), read at every reset.
void SaveWindowFrames(const std::string &folder, uint32_t every);
// Frames (StretchDIBits into windows) since the last reset.
uint64_t WindowFrameCount();
// Device contexts not released or deleted.
size_t LiveDeviceContextCount();
// Device contexts, bitmaps and icons not released or deleted.
size_t LiveGdiObjectCount();
// ---- Tab controls, status bars, toolbars, painting ----

// A user's click on tab index: TCN_SELCHANGING (a nonzero answer keeps the old tab), then TCN_SELCHANGE; a click
// on the current tab sends nothing. A missing tab or a hidden control is an error.
void SelectTab(HWND tab, int index);
// The tabs' texts, in order.
std::vector<std::string> TabTexts(HWND tab);
// The text of a status bar part (SB_SIMPLEID: the simple-mode text); empty when there is none.
std::string StatusText(HWND bar, int part);

struct ToolbarButtonInfo {
    int command;
    int image;
    BYTE style;  // TBSTYLE_*
    BYTE state;  // TBSTATE_*
};
// The toolbar's buttons and separators, in order.
std::vector<ToolbarButtonInfo> ToolbarButtons(HWND toolbar);
// A user's click on the button with this command id (see commctrl.h); a missing, disabled or hidden button is an
// error.
void ClickToolbarButton(HWND toolbar, int command);
// A repaint of a window and of everything on it, as the system orders it: WM_PAINT to the window first, then
// to each visible child (in creation order, each before its own children), so a child draws over its parent.
void PaintWindowTree(HWND window);

// ---- Pop-up menus ----

struct MenuEntryInfo {
    UINT id;
    std::string text;  // empty for a separator
    bool checked;
    bool grayed;
    bool separator;
};
struct PopupMenuCall {
    HWND owner;
    POINT at;  // screen point
    UINT flags;
    std::vector<MenuEntryInfo> entries;
    UINT chosen;    // the command chosen, 0 when dismissed
    bool expected;  // false: the queue was empty (an error was recorded)
};
// The next pop-up menu shown picks the entry with this command id; an id the menu lacks, or a greyed entry or a
// separator, is an error and dismisses the menu. The choice reaches the owner as TrackPopupMenu says.
void QueuePopupMenuAnswer(UINT command);
// The same, for the entry with exactly this text, as a user reads it; an error names the entries offered.
void QueuePopupMenuChoice(const std::string &text);
// The next pop-up menu shown is dismissed (the user clicks beside it).
void QueuePopupMenuDismiss();
// Answers queued for pop-up menus and not yet taken.
size_t QueuedPopupMenuAnswers();
// Forgets them: a right click that opened no menu leaves its answer to no later menu.
void DropPopupMenuAnswers();
// Every menu TrackPopupMenu showed, in order (empty menus are not shown and not recorded).
const std::vector<PopupMenuCall> &PopupMenuCalls();
// Menus created and not yet destroyed.
size_t LiveMenuCount();

}  // namespace kiro::testing
#pragma GCC visibility pop
