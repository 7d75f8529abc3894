// The Win32 stand-in's one desktop: every window, timer, queue, module, registry key and file handle.
#pragma once

#include <commctrl.h>
#include <commdlg.h>
#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kiro_dialog_template.h"
#include "kiro_testing/scripted_desktop.h"

namespace kiro::win32 {

using testing::CustomDrawRecord;
using testing::LoggedMessage;
using testing::MessageBoxCall;
using testing::RegistryValue;
using testing::SaveFileCall;

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    bool commonControl = false;  // exists only after InitCommonControls
};

struct TreeItem {
    HTREEITEM handle = nullptr;
    TreeItem *parent = nullptr;
    std::vector<TreeItem *> children;
    bool childrenSorted = true;  // children in sorted order, so a sorted insertion can search by halves
    std::string text;
    LPARAM param = 0;
    UINT state = 0;
    int image = 0;
    int selectedImage = 0;
};

struct TreeState {
    std::map<uintptr_t, std::unique_ptr<TreeItem>> items;
    std::vector<TreeItem *> roots;
    bool rootsSorted = true;  // as TreeItem::childrenSorted, for the top-level items
    TreeItem *caret = nullptr;
    TreeItem *dropHilite = nullptr;
    COLORREF background = 0xFFFFFFFF;  // CLR_NONE until set
    COLORREF textColor = 0xFFFFFFFF;
};

struct TrackbarState {
    LONG minimum = 0;
    LONG maximum = 100;
    LONG position = 0;
    LONG selStart = 0;
    LONG selEnd = 0;
    LONG lineSize = 1;
    LONG pageSize = 20;
    std::vector<LONG> tics;  // kept sorted
};

struct Window {
    HWND handle = nullptr;
    std::string className;
    UINT classStyle = 0;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;  // children only
    HWND owner = nullptr;   // pop-ups only
    RECT rect{};            // outer rectangle: parent's client coordinates for a child, screen otherwise
    WNDPROC proc = nullptr;
    LONG_PTR userData = 0;
    std::vector<HWND> children;
    bool destroying = false;

    // Dialogs.
    bool isDialog = false;
    DLGPROC dlgProc = nullptr;
    LONG_PTR msgResult = 0;
    LONG_PTR dlgUser = 0;
    int templateId = -1;
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;

    // Controls.
    HFONT font = nullptr;
    HICON smallIcon = nullptr;
    HICON bigIcon = nullptr;
    UINT check = BST_UNCHECKED;  // buttons
    bool pushed = false;
    HANDLE image = nullptr;  // buttons and statics
    int editLimit = 0;       // 0: the default 32767
    std::unique_ptr<TrackbarState> trackbar;
    std::unique_ptr<TreeState> tree;

    std::vector<RECT> invalidations;
    std::vector<CustomDrawRecord> lastPaint;

    // Drawing: the client area's 32-bit surface, made by the first device context (gdi.cpp).
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    std::vector<uint32_t> surface;
};

// Deleted tree items stay allocated until the desktop is reset, so a notification in flight never dangles.
inline std::vector<std::unique_ptr<TreeItem>> &TreeGraveyard() {
    static std::vector<std::unique_ptr<TreeItem>> graveyard;
    return graveyard;
}

struct Module {
    HINSTANCE handle = nullptr;
    std::string path;
    void *library = nullptr;  // dlopen handle; NULL for pseudo modules
    const ModuleResources *resources = nullptr;
    int references = 0;
};

struct Picture {  // a bitmap or icon object
    bool icon = false;
    int width = 0;
    int height = 0;
    WORD bitsPerPixel = 32;
    std::vector<uint32_t> pixels;
};

struct DeviceContext {
    HWND window = nullptr;  // a window's context; NULL for a memory context
    bool screen = false;    // GetDC(NULL): draws nowhere
    uintptr_t bitmap = 0;   // memory contexts: the selected bitmap (0: the stock one, nothing drawn)
    COLORREF textColor = 0x000000;
    COLORREF backColor = 0xFFFFFF;
};

struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    uint64_t due = 0;
    uint64_t order = 0;  // ties fire in the order the timers were set
};

struct PostedMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

struct RegistryKey {
    std::string name;
    std::map<std::string, std::shared_ptr<RegistryKey>> subkeys;          // by lower-case name
    std::map<std::string, std::pair<std::string, RegistryValue>> values;  // lower-case name -> (name, value)
    bool deleted = false;
};

struct RegistryHandle {
    std::shared_ptr<RegistryKey> key;
    REGSAM access = 0;
};

struct OpenFile {
    int fd = -1;
    DWORD access = 0;
    DWORD share = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    std::string path;
    uint64_t written = 0;  // bytes written through this handle
};

class Desktop {
public:
    static Desktop &Get();

    void Reset();
    void Error(const std::string &text);

    // Handles.
    Window *FindWindow(HWND handle);
    Window *CheckedWindow(HWND handle);  // sets ERROR_INVALID_WINDOW_HANDLE when absent
    HWND NewWindowHandle();
    uintptr_t NewObjectHandle();  // bitmaps, icons, files, keys, tree items: one counter, never reused

    // Messages.
    LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Notify(Window &control, UINT code, NMHDR *header);  // WM_NOTIFY to the parent
    void Command(Window &control, WORD code);                   // WM_COMMAND to the parent
    void Pump();
    void Advance(uint32_t ms);

    // Geometry.
    RECT FrameInsets(const Window &window) const;    // left, top, right, bottom widths of the frame
    POINT ClientOrigin(const Window &window) const;  // screen position of the client area's origin
    RECT ScreenRect(const Window &window) const;
    RECT ClientRect(const Window &window) const;  // (0, 0, w, h)
    bool Visible(const Window &window) const;

    // Windows.
    void DestroyTree(HWND window);
    void Activate(HWND window);

    // Modules and resources.
    Module *FindModule(HINSTANCE instance);
    const DialogTemplate *FindDialogTemplate(HINSTANCE instance, LPCSTR name);
    const BitmapResource *FindBitmap(HINSTANCE instance, LPCSTR name, bool icon);

    // State.
    std::map<uintptr_t, std::unique_ptr<Window>> windows;
    std::vector<std::unique_ptr<Window>> graveyard;  // destroyed windows, freed at reset (handlers may still hold them)
    std::vector<HWND> creationOrder;
    std::vector<WindowClass> classes;
    bool commonControls = false;
    uintptr_t nextWindow = 0x10010;
    uintptr_t nextObject = 0x4000010;

    uint64_t now = 0;
    uint64_t timerOrder = 0;
    std::vector<Timer> timers;
    std::deque<PostedMessage> posted;
    bool advancing = false;
    uint64_t resets = 0;  // counts Reset calls: records kept across a call are stale after one

    int screenWidth = 1024;
    int screenHeight = 768;
    POINT cursor{0, 0};
    WPARAM mouseButtons = 0;  // MK_* of the scripted buttons held
    HWND active = nullptr;
    HWND focus = nullptr;
    HWND capture = nullptr;
    HWND desktopWindow = nullptr;

    std::vector<std::string> errors;
    std::map<int, std::function<void(HWND, int)>> dialogHandlers;
    std::vector<int> modalRun;
    struct BoxAnswer {
        int answer;
        std::optional<std::string> text;
        std::optional<std::string> caption;
    };
    std::deque<BoxAnswer> boxAnswers;
    std::vector<MessageBoxCall> boxCalls;
    std::deque<std::optional<std::string>> saveAnswers;
    std::vector<SaveFileCall> saveCalls;
    DWORD commDlgError = 0;

    bool logging = false;
    std::vector<LoggedMessage> log;

    std::map<uintptr_t, std::unique_ptr<Module>> modules;
    HINSTANCE processModule = nullptr;
    std::vector<std::pair<HINSTANCE, DWORD>> dllMainCalls;
    std::map<uintptr_t, Picture> pictures;

    std::map<uintptr_t, std::shared_ptr<RegistryKey>> registryRoots;
    std::map<uintptr_t, RegistryHandle> registryHandles;
    std::optional<std::string> registryFile;

    std::map<char, std::string> drives;
    std::string currentDirectory;  // Win32 form
    std::optional<uint64_t> diskSpace;
    std::map<uintptr_t, OpenFile> files;
    std::vector<std::string> writtenFiles;  // POSIX paths whose content this desktop set, in order (files.cpp)
    std::vector<kiro::testing::FileFailure> fileFailures;  // opens, writes and moves that failed, in order

    // Drawing (gdi.cpp): live device contexts, the stock bitmap of new memory contexts, and the saving of
    // window blits as PNG frames.
    std::map<uintptr_t, DeviceContext> deviceContexts;
    uintptr_t stockBitmap = 0;
    std::string frameFolder;  // empty: frames are not saved
    uint32_t frameEvery = 0;
    uint64_t windowBlits = 0;
    void ResetDrawing();

private:
    Desktop();
};

// Built-in window procedures.
LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TrackbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TreeViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TabControlProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StatusBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ToolbarProc(HWND, UINT, WPARAM, LPARAM);

// Helpers shared by the sources.
bool SameText(const std::string &a, const std::string &b);  // letter case ignored (ASCII)
std::string Lower(const std::string &text);
std::string ResourceName(LPCSTR name);  // "#12" for an integer resource, the text otherwise
int ResourceId(LPCSTR name);            // the integer, or -1 for a named resource

}  // namespace kiro::win32

namespace kiro::win32 {
// The user's moves and clicks, as the scripting surface performs them.
void TrackbarDrag(Window &window, int position);
void TrackbarKey(Window &window, UINT key);
void TreeClick(Window &window, TreeItem *item, bool twice);
void TreeRightClick(Window &window, TreeItem *item);
RECT TreeRow(const Window &window, const TreeItem *item);
TreeItem *FindTreeItem(Window &window, HTREEITEM handle);
}  // namespace kiro::win32

namespace kiro::win32 {
// The POSIX path of a Win32 path (see CreateFileA); nullopt with *error set when it cannot be reached.
std::optional<std::string> ToPosixPath(const std::string &path, DWORD *error);
// The record of files written: content set at path (created, truncated, written or moved in), or the file at
// path gone (deleted, moved away); a move carries a written file's mark to its new name.
void NoteFileWritten(const std::string &posixPath);
void NoteFileGone(const std::string &posixPath);
void NoteFileMoved(const std::string &from, const std::string &to);
// Who is told of each write through WriteFile (WatchFileWrites); it stays through resets.
kiro::testing::FileWriteWatcher &WriteWatcher();
// Who is told around the making of a new file the watcher is told of (HoldAroundNewFiles); it stays through resets.
kiro::testing::NewFileHold &NewFileHold();
// A file operation that failed on posixPath, with the system's reason (an errno text, or the stand-in's own).
void NoteFileFailure(const std::string &posixPath, const std::string &reason);
// Who is told of new files made and of files gone (WatchNewFiles); it stays through resets.
kiro::testing::NewFileWatcher &Watcher();
}  // namespace kiro::win32

namespace kiro::win32 {
// The key at path below a predefined root or open key (created on the way when create); NULL when absent.
std::shared_ptr<RegistryKey> RegistryWalk(HKEY base, const std::string &path, bool create, bool *created = nullptr);
// Writes the persisted registry file, when persistence is on.
void RegistrySave();
// Replaces the registry with the persisted file's content (an absent or damaged line is skipped).
void RegistryLoad();
}  // namespace kiro::win32

namespace kiro::win32 {
// Forgets the shell's recorded calls and turns real program starts off (part of a desktop reset).
void ResetShell();
}  // namespace kiro::win32
