// The scripting surface: tests and the test host read and drive the one desktop.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "desktop.h"
#include "kiro_testing/scripted_desktop.h"

using kiro::win32::Desktop;
using kiro::win32::Window;

namespace kiro::testing {

namespace {

// A missing window is recorded as a desktop error under the action's name, for example "click: no
// such window", and null comes back. Callers stop on null, so a wrong handle in a script shows up
// in DesktopErrors rather than as a crash.
Window *Live(HWND handle, const char *action) {
    Window *window = Desktop::Get().FindWindow(handle);
    if (!window) Desktop::Get().Error(std::string(action) + ": no such window");
    return window;
}

// Refuses input that a user could not give. Visibility is asked of the desktop, while the disabled
// test reads the control's own WS_DISABLED bit. The error is recorded here, so a caller just
// returns on false.
bool Usable(const Window &window, const char *action) {
    Desktop &desktop = Desktop::Get();
    if (!desktop.Visible(window) || (window.style & WS_DISABLED)) {
        desktop.Error(std::string(action) + ": control " + std::to_string(window.id) + " is hidden or disabled");
        return false;
    }
    return true;
}

bool IsClass(const Window &window, const char *name) { return kiro::win32::SameText(window.className, name); }

}  // namespace

void ResetDesktop() { Desktop::Get().Reset(); }
uint64_t Now() { return Desktop::Get().now; }
void AdvanceTime(uint32_t ms) { Desktop::Get().Advance(ms); }
void PumpMessages() { Desktop::Get().Pump(); }

void SetScreenSize(int width, int height) {
    Desktop::Get().screenWidth = width;
    Desktop::Get().screenHeight = height;
}

void SetCursorPosition(POINT screenPoint) { Desktop::Get().cursor = screenPoint; }

HWND ModalDialog::Item(int id) const { return GetDlgItem(m_window, id); }

// Reads the text from the window record without sending WM_GETTEXT, so the dialog procedure is not
// run. An absent control and a control with no text both give an empty string.
std::string ModalDialog::ItemText(int id) const {
    kiro::win32::Window *control = Desktop::Get().FindWindow(Item(id));
    return control ? control->text : std::string();
}

// The indeterminate state of a three-state box differs from BST_CHECKED and so counts as not
// checked.
bool ModalDialog::IsChecked(int id) const { return IsDlgButtonChecked(m_window, id) == BST_CHECKED; }

// The control is looked up first so that the error can name the template and the control id;
// ClickButton knows nothing but a handle. The visibility and class checks are left to ClickButton.
void ModalDialog::Click(int id) const {
    HWND control = Item(id);
    if (!control) {
        Desktop::Get().Error("dialog " + std::to_string(m_templateId) + " has no control " + std::to_string(id));
        return;
    }
    ClickButton(control);
}

// Sends the notification straight to the dialog without asking whether the control is visible or
// enabled. The id goes in the low word and the code in the high word: id 1001 with code 0x300
// gives 0x030003E9. The first pump delivers what was already queued, the second what the handler
// posted.
void ModalDialog::Command(int id, WORD code) const {
    Desktop &desktop = Desktop::Get();
    desktop.Pump();
    desktop.Send(m_window, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(Item(id)));
    desktop.Pump();
}

void ModalDialog::Type(int id, const std::string &text) const {
    HWND control = Item(id);
    if (!control) {
        Desktop::Get().Error("dialog " + std::to_string(m_templateId) + " has no control " + std::to_string(id));
        return;
    }
    TypeText(control, text);
}

// Asks the dialog to close and leaves the decision to its procedure, which may ignore WM_CLOSE.
// Call Ended afterwards to learn whether it did close.
void ModalDialog::Close() const {
    Desktop &desktop = Desktop::Get();
    desktop.Pump();
    desktop.Send(m_window, WM_CLOSE, 0, 0);
    desktop.Pump();
}

// A window that no longer exists counts as ended, so this stays true after the dialog has been
// destroyed.
bool ModalDialog::Ended() const {
    kiro::win32::Window *window = Desktop::Get().FindWindow(m_window);
    return !window || window->ended;
}

// Once the window is gone the answer is 0, which looks the same as a dialog that ended with 0.
// Read the result while the window still exists.
INT_PTR ModalDialog::Result() const {
    kiro::win32::Window *window = Desktop::Get().FindWindow(m_window);
    return window ? window->result : 0;
}

// Holds one handler per template id, so a second registration for the same id replaces the first.
// The lambda keeps its own copy of the handler, and the ModalDialog it builds lives just for that
// call.
void OnDialog(int templateId, DialogHandler handler) {
    Desktop::Get().dialogHandlers[templateId] = [handler](HWND window, int id) {
        ModalDialog dialog(window, id);
        handler(dialog);
    };
}

std::vector<int> ModalDialogsRun() { return Desktop::Get().modalRun; }

// Appended at the back, so answers stand in the order the script queued them, each together with
// the text and caption expected of its box.
void QueueMessageBoxAnswer(int answer, std::optional<std::string> expectedText,
                           std::optional<std::string> expectedCaption) {
    Desktop::Get().boxAnswers.push_back({answer, std::move(expectedText), std::move(expectedCaption)});
}

// The reference is to the desktop's own list, not a snapshot. Copy it when a test has to compare
// the state before and after a step.
const std::vector<MessageBoxCall> &MessageBoxCalls() { return Desktop::Get().boxCalls; }
size_t QueuedMessageBoxAnswers() { return Desktop::Get().boxAnswers.size(); }

void QueueSaveFileAnswer(const std::string &path) { Desktop::Get().saveAnswers.push_back(path); }
// A cancel is an empty entry in the same queue as the paths, so cancels and paths keep their
// relative order and both count in QueuedSaveFileAnswers.
void QueueSaveFileCancel() { Desktop::Get().saveAnswers.push_back(std::nullopt); }
const std::vector<SaveFileCall> &SaveFileCalls() { return Desktop::Get().saveCalls; }
size_t QueuedSaveFileAnswers() { return Desktop::Get().saveAnswers.size(); }

// Splits a file dialog filter at its null characters: "Scenes\0*.scn\0\0" gives "Scenes" and
// "*.scn". The string must have been built with its full length, because a conversion from a plain
// C string would stop at the first null.
std::vector<std::string> FilterParts(const std::string &filter) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < filter.size()) {
        size_t end = filter.find('\0', start);
        // A last part without a closing null still counts: "A\0B" gives both "A" and "B".
        if (end == std::string::npos) end = filter.size();
        // An empty part is the double null that ends the list, so whatever follows it is ignored.
        if (end == start) break;
        parts.push_back(filter.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

const std::vector<std::string> &DesktopErrors() { return Desktop::Get().errors; }
void ClearDesktopErrors() { Desktop::Get().errors.clear(); }

// Takes a snapshot that later changes to the window do not reach. An unknown handle gives nullopt
// and records no error, so a test may ask about a window it expects to be gone.
std::optional<WindowInfo> WindowInfoOf(HWND handle) {
    Desktop &desktop = Desktop::Get();
    Window *window = desktop.FindWindow(handle);
    if (!window) return std::nullopt;
    WindowInfo info{};
    info.window = handle;
    info.parent = window->parent;
    info.owner = window->owner;
    info.className = window->className;
    info.text = window->text;
    info.style = window->style;
    info.exStyle = window->exStyle;
    info.id = window->id;
    info.rect = desktop.ScreenRect(*window);
    POINT origin = desktop.ClientOrigin(*window);
    RECT client = desktop.ClientRect(*window);
    // The client rectangle starts at 0,0, so its right and bottom are the width and height. With
    // the origin at (10, 30) and a client area of 200 by 100 the result is {10, 30, 210, 130} in
    // screen coordinates.
    info.clientRect = {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    info.visible = desktop.Visible(*window);
    info.enabled = !(window->style & WS_DISABLED);
    // A template id has meaning for dialogs alone; other windows report -1.
    info.dialogTemplate = window->isDialog ? window->templateId : -1;
    info.instance = window->instance;
    return info;
}

// Lists windows in the order they were created. A handle in that order whose window can no longer
// be found is skipped.
std::vector<WindowInfo> Windows() {
    std::vector<WindowInfo> all;
    for (HWND handle : Desktop::Get().creationOrder)
        if (auto info = WindowInfoOf(handle)) all.push_back(*info);
    return all;
}

// The loop runs to the end on purpose: when several dialogs of one template are open, the one
// created last wins.
HWND FindDialog(int templateId) {
    Desktop &desktop = Desktop::Get();
    HWND found = nullptr;
    for (HWND handle : desktop.creationOrder) {
        Window *window = desktop.FindWindow(handle);
        if (window && window->isDialog && window->templateId == templateId) found = handle;
    }
    return found;
}

// Looks through the direct children before it goes deeper, so a direct child with the id wins over
// a nested one even if the nested one's parent comes earlier. The ancestor itself is not compared,
// and the first match in child order is returned.
HWND FindControl(HWND ancestor, int id) {
    Desktop &desktop = Desktop::Get();
    Window *window = desktop.FindWindow(ancestor);
    if (!window) return nullptr;
    for (HWND child : window->children) {
        Window *control = desktop.FindWindow(child);
        if (control && control->id == id) return child;
    }
    for (HWND child : window->children)
        if (HWND found = FindControl(child, id)) return found;
    return nullptr;
}

std::vector<RECT> Invalidations(HWND handle) {
    Window *window = Desktop::Get().FindWindow(handle);
    return window ? window->invalidations : std::vector<RECT>{};
}

size_t LiveBitmapCount() { return Desktop::Get().pictures.size(); }

// Clears the old entries, so the log starts at this call. StopMessageLog leaves the entries in
// place to be read afterwards.
void StartMessageLog() {
    Desktop::Get().log.clear();
    Desktop::Get().logging = true;
}
void StopMessageLog() { Desktop::Get().logging = false; }
std::vector<LoggedMessage> MessageLog() { return Desktop::Get().log; }

// Without a message the filter is on the window alone; the entries keep the order of the log.
std::vector<LoggedMessage> MessagesTo(HWND window, std::optional<UINT> message) {
    std::vector<LoggedMessage> out;
    for (const LoggedMessage &entry : Desktop::Get().log)
        if (entry.window == window && (!message || entry.message == *message)) out.push_back(entry);
    return out;
}

// The checks come before the first pump, so a refused click changes nothing but the error list.
void ClickButton(HWND button) {
    Desktop &desktop = Desktop::Get();
    Window *window = Live(button, "click");
    if (!window || !Usable(*window, "click")) return;
    if (!IsClass(*window, "BUTTON")) {
        desktop.Error("click: control " + std::to_string(window->id) + " is no button");
        return;
    }
    desktop.Pump();
    // Focus is set directly, with no focus message sent from here, and before BM_CLICK so that a
    // click handler asking for the focus finds the button.
    desktop.focus = button;
    desktop.Send(button, BM_CLICK, 0, 0);
    desktop.Pump();
}

// Replaces the whole text with one WM_SETTEXT rather than sending keystrokes: typing "12" into a
// field that holds "5" leaves "12", not "512".
void TypeText(HWND edit, const std::string &text) {
    Desktop &desktop = Desktop::Get();
    Window *window = Live(edit, "type");
    if (!window || !Usable(*window, "type")) return;
    if (!IsClass(*window, "EDIT") || (window->style & ES_READONLY)) {
        desktop.Error("type: control " + std::to_string(window->id) + " takes no typing");
        return;
    }
    // The whole text is checked before anything is sent, so "12a" or "-5" leaves the field as it
    // was. An empty text passes and clears the field.
    if (window->style & ES_NUMBER) {
        for (char c : text) {
            if (c < '0' || c > '9') {
                desktop.Error("type: control " + std::to_string(window->id) + " takes digits only");
                return;
            }
        }
    }
    desktop.Pump();
    desktop.focus = edit;
    desktop.Send(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    desktop.Pump();
}

// The control is recognised by its trackbar state, not by its class name. The position is passed
// on as given; no range is checked here.
void DragTrackbar(HWND trackbar, int pos) {
    Desktop &desktop = Desktop::Get();
    Window *window = Live(trackbar, "drag");
    if (!window || !Usable(*window, "drag")) return;
    if (!window->trackbar) {
        desktop.Error("drag: control " + std::to_string(window->id) + " is no trackbar");
        return;
    }
    desktop.Pump();
    kiro::win32::TrackbarDrag(*window, pos);
    desktop.Pump();
}

void PressTrackbarKey(HWND trackbar, UINT virtualKey) {
    Desktop &desktop = Desktop::Get();
    Window *window = Live(trackbar, "key");
    if (!window || !Usable(*window, "key")) return;
    if (!window->trackbar) {
        desktop.Error("key: control " + std::to_string(window->id) + " is no trackbar");
        return;
    }
    desktop.Pump();
    kiro::win32::TrackbarKey(*window, virtualKey);
    desktop.Pump();
}

namespace {

// These four tables are indexed by the same button number, 0 left, 1 right, 2 middle, and must
// keep that order. The callers reject other numbers before indexing.
const UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
const UINT kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
const UINT kDouble[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
const WPARAM kKeys[] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};

// Moves the cursor and delivers one mouse message. The point is in the client area of the given
// window; if another window holds the capture, that window gets the message with the point
// converted. From origin (100, 100), point (5, 5) puts the cursor at (105, 105), and a capturing
// window with origin (90, 80) receives (15, 25).
void Mouse(HWND handle, UINT message, WPARAM keys, POINT client, WPARAM extra = 0) {
    Desktop &desktop = Desktop::Get();
    Window *window = Live(handle, "mouse");
    if (!window) return;
    POINT origin = desktop.ClientOrigin(*window);
    desktop.cursor = {origin.x + client.x, origin.y + client.y};
    HWND target = handle;
    POINT point = client;
    // The wheel stays with the window the script named, whoever holds the capture.
    if (desktop.capture && desktop.capture != handle && message != WM_MOUSEWHEEL) {
        if (Window *captured = desktop.FindWindow(desktop.capture)) {
            POINT capturedOrigin = desktop.ClientOrigin(*captured);
            target = desktop.capture;
            point = {desktop.cursor.x - capturedOrigin.x, desktop.cursor.y - capturedOrigin.y};
        }
    }
    if (message == WM_MOUSEWHEEL) point = desktop.cursor;  // the wheel reports screen coordinates
    desktop.Pump();
    // Each coordinate is cut to 16 bits, so -3 travels as 0xFFFD and the receiver must read it
    // back as signed, as GET_X_LPARAM does. Points left of or above the window occur during a
    // captured drag.
    desktop.Send(target, message, keys | extra, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
    desktop.Pump();
}

}  // namespace

void MouseDown(HWND window, int button, POINT client) {
    if (button < 0 || button > 2) return;
    // The button is marked as held before the message goes out, because Windows includes the
    // pressed button in the key state of its own down message.
    Desktop::Get().mouseButtons |= kKeys[button];
    Mouse(window, kDown[button], Desktop::Get().mouseButtons, client);
}

void MouseUp(HWND window, int button, POINT client) {
    if (button < 0 || button > 2) return;
    // Cleared before sending, so the up message no longer lists the released button but still
    // lists others that are held.
    Desktop::Get().mouseButtons &= ~kKeys[button];
    Mouse(window, kUp[button], Desktop::Get().mouseButtons, client);
}

void MouseMove(HWND window, POINT client) { Mouse(window, WM_MOUSEMOVE, Desktop::Get().mouseButtons, client); }

// Sends just the second press and its release. A script that needs the full sequence makes the
// first click itself with MouseDown and MouseUp.
void MouseDoubleClick(HWND window, int button, POINT client) {
    if (button < 0 || button > 2) return;
    Window *target = Desktop::Get().FindWindow(window);
    if (target && !(target->classStyle & CS_DBLCLKS)) {
        MouseDown(window, button, client);  // a class without CS_DBLCLKS sees a second press
    } else {
        Desktop::Get().mouseButtons |= kKeys[button];
        Mouse(window, kDouble[button], Desktop::Get().mouseButtons, client);
    }
    MouseUp(window, button, client);
}

// The delta goes in the high word as a signed 16-bit value, -120 as 0xFF88, which leaves the low
// word free for the held buttons.
void MouseWheel(HWND window, int delta, POINT client) {
    Mouse(window, WM_MOUSEWHEEL, Desktop::Get().mouseButtons, client,
          MAKEWPARAM(0, static_cast<WORD>(static_cast<SHORT>(delta))));
}

// Sends WM_PAINT whether or not anything was invalidated, and to this window alone;
// PaintWindowTree also covers the children.
void PaintWindow(HWND handle) {
    Desktop &desktop = Desktop::Get();
    if (!Live(handle, "paint")) return;
    desktop.Pump();
    desktop.Send(handle, WM_PAINT, 0, 0);
    desktop.Pump();
}

namespace {
// Paints a parent before its children. A hidden window ends the walk there, so nothing below it is
// painted.
void PaintTree(HWND handle) {
    Desktop &desktop = Desktop::Get();
    Window *window = desktop.FindWindow(handle);
    if (!window || !desktop.Visible(*window)) return;
    desktop.Send(handle, WM_PAINT, 0, 0);
    // The paint handler may have destroyed the window, so the old pointer is not used again before
    // a fresh lookup.
    window = desktop.FindWindow(handle);
    if (!window) return;
    // Walks a copy, because a child's paint handler may create or destroy siblings and so change
    // the list under the loop.
    std::vector<HWND> children = window->children;
    for (HWND child : children) PaintTree(child);
}
}  // namespace

void PaintWindowTree(HWND handle) {
    if (!Live(handle, "paint")) return;
    // Messages are pumped before and after the whole walk, not between windows, so what a paint
    // handler posts waits until the last child is done.
    Desktop::Get().Pump();
    PaintTree(handle);
    Desktop::Get().Pump();
}

std::vector<CustomDrawRecord> LastPaint(HWND control) {
    Window *window = Desktop::Get().FindWindow(control);
    return window ? window->lastPaint : std::vector<CustomDrawRecord>{};
}

namespace {

// Every item from the top, each before the items below it, with its depth; the lists on the way down are
// kept on the heap, so that a tree of any depth is walked.
void Collect(const std::vector<kiro::win32::TreeItem *> &roots, std::vector<TreeItemInfo> &out) {
    // One list on the way down and the index of the item to visit next in it.
    struct Level {
        const std::vector<kiro::win32::TreeItem *> *items;
        size_t next;
    };
    std::vector<Level> path{{&roots, 0}};
    while (!path.empty()) {
        Level &level = path.back();
        if (level.next >= level.items->size()) {
            path.pop_back();
            continue;
        }
        // The index moves on before the descent, so the walk resumes at the next sibling when the
        // children are done.
        const kiro::win32::TreeItem *item = (*level.items)[level.next++];
        // The path holds the root list too, hence the minus one: roots have depth 0, their
        // children 1.
        const int depth = static_cast<int>(path.size()) - 1;
        out.push_back(
            {item->handle, item->parent ? item->parent->handle : nullptr, depth, item->text, item->param, item->state});
        // This may move the path's storage, after which the level reference above is dangling; it
        // must stay the last step of the round. An item without children adds an empty level that
        // the next round removes.
        path.push_back({&item->children, 0});
    }
}

// Like Live, but also demands a tree view; both failures are recorded and give null.
Window *Tree(HWND tree, const char *action) {
    Window *window = Live(tree, action);
    if (window && !window->tree) {
        Desktop::Get().Error(std::string(action) + ": control " + std::to_string(window->id) + " is no tree view");
        return nullptr;
    }
    return window;
}

}  // namespace

std::vector<TreeItemInfo> TreeItems(HWND tree) {
    std::vector<TreeItemInfo> out;
    Window *window = Desktop::Get().FindWindow(tree);
    if (!window || !window->tree) return out;
    Collect(window->tree->roots, out);
    return out;
}

// Takes one text per level, compared exactly, so {"Lights", "Spot"} finds "Spot" below the root
// "Lights". Among siblings with equal text the first wins. An empty path or a missing step gives
// null without an error.
HTREEITEM FindTreeItem(HWND tree, const std::vector<std::string> &path) {
    Window *window = Desktop::Get().FindWindow(tree);
    if (!window || !window->tree || path.empty()) return nullptr;
    const std::vector<kiro::win32::TreeItem *> *level = &window->tree->roots;
    kiro::win32::TreeItem *found = nullptr;
    for (const std::string &text : path) {
        auto at = std::find_if(level->begin(), level->end(), [&](const auto *item) { return item->text == text; });
        if (at == level->end()) return nullptr;
        found = *at;
        level = &found->children;
    }
    return found->handle;
}

void ClickTreeItem(HWND tree, HTREEITEM item) {
    Window *window = Tree(tree, "tree click");
    if (!window || !Usable(*window, "tree click")) return;
    Desktop::Get().Pump();
    kiro::win32::TreeClick(*window, kiro::win32::FindTreeItem(*window, item), false);
    Desktop::Get().Pump();
}

void DoubleClickTreeItem(HWND tree, HTREEITEM item) {
    Window *window = Tree(tree, "tree double click");
    if (!window || !Usable(*window, "tree double click")) return;
    Desktop::Get().Pump();
    kiro::win32::TreeClick(*window, kiro::win32::FindTreeItem(*window, item), true);
    Desktop::Get().Pump();
}

void RightClickTreeItem(HWND tree, HTREEITEM item) {
    Window *window = Tree(tree, "tree right click");
    if (!window || !Usable(*window, "tree right click")) return;
    Desktop::Get().Pump();
    kiro::win32::TreeRightClick(*window, kiro::win32::FindTreeItem(*window, item));
    Desktop::Get().Pump();
}

// An unknown window or item gives an all-zero rectangle.
RECT TreeItemRow(HWND tree, HTREEITEM item) {
    Window *window = Desktop::Get().FindWindow(tree);
    kiro::win32::TreeItem *found = window ? kiro::win32::FindTreeItem(*window, item) : nullptr;
    return found ? kiro::win32::TreeRow(*window, found) : RECT{0, 0, 0, 0};
}

// Values are keyed by their lowered name, so "Width" and "width" are the same value. Each entry
// pairs the name as written with the data, hence the two seconds.
std::optional<RegistryValue> ReadRegistryValue(HKEY root, const std::string &key, const std::string &name) {
    auto found = kiro::win32::RegistryWalk(root, key, false);
    if (!found) return std::nullopt;
    auto value = found->values.find(kiro::win32::Lower(name));
    if (value == found->values.end()) return std::nullopt;
    return value->second.second;
}

void WriteRegistryValue(HKEY root, const std::string &key, const std::string &name, const RegistryValue &value) {
    auto found = kiro::win32::RegistryWalk(root, key, true);
    if (!found) return;
    // Overwriting a value also takes over the new spelling of its name, while the lowered key
    // keeps it a single entry.
    found->values[kiro::win32::Lower(name)] = {name, value};
    kiro::win32::RegistrySave();
}

void WriteRegistryDword(HKEY root, const std::string &key, const std::string &name, DWORD value) {
    RegistryValue stored{REG_DWORD, std::vector<uint8_t>(4)};
    // Stored lowest byte first, as Windows keeps a REG_DWORD: 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; ++i) stored.data[i] = static_cast<uint8_t>(value >> (8 * i));
    WriteRegistryValue(root, key, name, stored);
}

void WriteRegistryString(HKEY root, const std::string &key, const std::string &name, const std::string &value) {
    RegistryValue stored{REG_SZ, std::vector<uint8_t>(value.begin(), value.end())};
    // String data includes its closing null, so "abc" takes four bytes.
    stored.data.push_back(0);
    WriteRegistryValue(root, key, name, stored);
}

bool RegistryKeyExists(HKEY root, const std::string &key) {
    return kiro::win32::RegistryWalk(root, key, false) != nullptr;
}
size_t OpenRegistryKeyCount() { return Desktop::Get().registryHandles.size(); }

// An explicit folder wins, then XDG_CONFIG_HOME, then .config below HOME, then .config below the
// current folder. A variable that is set but empty counts as unset.
std::string RegistryFilePath(const std::string &folder) {
    std::string base = folder;
    if (base.empty()) {
        const char *config = std::getenv("XDG_CONFIG_HOME");
        const char *home = std::getenv("HOME");
        if (config && *config) base = config;
        else base = std::string(home && *home ? home : ".") + "/.config";
    }
    return base + "/kiro/registry";
}

void PersistRegistry(const std::string &folder) {
    Desktop &desktop = Desktop::Get();
    std::string path = RegistryFilePath(folder);
    std::string directory = path.substr(0, path.find_last_of('/'));
    // mkdir makes one level at a time, so the parent comes first: for
    // "/home/u/.config/kiro/registry" that is ".config", then "kiro". A folder that already exists
    // makes the call fail harmlessly. Higher levels are not created.
    mkdir(directory.substr(0, directory.find_last_of('/')).c_str(), 0700);
    mkdir(directory.c_str(), 0700);
    // Set before the load, which is given no path of its own.
    desktop.registryFile = path;
    kiro::win32::RegistryLoad();
}

void MapDrive(char letter, const std::string &posixFolder) {
    // toupper is undefined for negative values, which a plain char can hold, hence the cast.
    char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (drive < 'A' || drive > 'Z') return;
    // An empty folder removes the mapping; otherwise a new folder replaces the old one for that
    // letter.
    if (posixFolder.empty()) Desktop::Get().drives.erase(drive);
    else Desktop::Get().drives[drive] = posixFolder;
}

// The reason for a failure is dropped; the caller learns just that the path has no translation.
std::optional<std::string> TranslatePath(const std::string &win32Path) {
    DWORD error = 0;
    return kiro::win32::ToPosixPath(win32Path, &error);
}

void SetDiskSpaceLimit(std::optional<uint64_t> bytes) { Desktop::Get().diskSpace = bytes; }
size_t OpenFileCount() { return Desktop::Get().files.size(); }
std::vector<std::string> FilesWritten() { return Desktop::Get().writtenFiles; }
std::vector<FileFailure> FileFailures() { return Desktop::Get().fileFailures; }

void WatchNewFiles(NewFileWatcher watcher) { kiro::win32::Watcher() = watcher; }
void HoldAroundNewFiles(NewFileHold hold) { kiro::win32::NewFileHold() = hold; }
void WatchFileWrites(FileWriteWatcher watcher) { kiro::win32::WriteWatcher() = watcher; }

size_t LoadedModuleCount() {
    size_t count = 0;
    // Adds 1 for an entry that has a library and 0 for one without, so the count can be lower than
    // the number of entries.
    for (const auto &entry : Desktop::Get().modules) count += entry.second->library != nullptr;
    return count;
}

std::vector<std::pair<HINSTANCE, DWORD>> DllMainCalls() { return Desktop::Get().dllMainCalls; }
bool CommonControlsInitialised() { return Desktop::Get().commonControls; }

}  // namespace kiro::testing
