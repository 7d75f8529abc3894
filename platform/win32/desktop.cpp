// The desktop's core: handles, message delivery, the virtual clock's timers, frame geometry and errors.
#include "desktop.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

namespace kiro::win32 {

namespace {
// Win32 keeps the last error per thread, so a failure on one thread does not overwrite another's
// code.
thread_local DWORD lastError = 0;
}

Desktop &Desktop::Get() {
    // Never destroyed: modules unloaded at exit may still call in from their own destructors.
    static Desktop *desktop = new Desktop;
    return *desktop;
}

Desktop::Desktop() {
    // The built-in classes are entered here once, since the body of Reset leaves this list alone.
    classes.push_back({"BUTTON", CS_DBLCLKS, ButtonProc, nullptr, false});
    classes.push_back({"STATIC", 0, StaticProc, nullptr, false});
    classes.push_back({"EDIT", CS_DBLCLKS, EditProc, nullptr, false});
    classes.push_back({"#32770", CS_DBLCLKS | CS_SAVEBITS, DefDlgProcA, nullptr, false});
    classes.push_back({TRACKBAR_CLASSA, 0, TrackbarProc, nullptr, true});
    classes.push_back({WC_TREEVIEWA, CS_DBLCLKS, TreeViewProc, nullptr, true});
    classes.push_back({WC_TABCONTROLA, CS_DBLCLKS, TabControlProc, nullptr, true});
    classes.push_back({STATUSCLASSNAMEA, CS_DBLCLKS, StatusBarProc, nullptr, true});
    classes.push_back({TOOLBARCLASSNAMEA, CS_DBLCLKS, ToolbarProc, nullptr, true});
    Reset();
}

void Desktop::Reset() {
    ++resets;
    // Windows go without messages: their procedures may belong to a module's state that a test already tore down.
    for (auto &entry : windows) graveyard.push_back(std::move(entry.second));
    windows.clear();
    graveyard.clear();
    TreeGraveyard().clear();
    creationOrder.clear();
    timers.clear();
    posted.clear();
    // Timer due times are absolute values on this clock, so turning it back goes together with
    // emptying the timer list above.
    now = 0;
    screenWidth = 1024;
    screenHeight = 768;
    cursor = {0, 0};
    mouseButtons = 0;
    active = focus = capture = nullptr;
    // Made once and kept over resets. The handle counters are not turned back either, so a handle
    // kept from before a reset does not match a window created later.
    if (!desktopWindow) desktopWindow = NewWindowHandle();
    errors.clear();
    dialogHandlers.clear();
    modalRun.clear();
    boxAnswers.clear();
    boxCalls.clear();
    saveAnswers.clear();
    saveCalls.clear();
    commDlgError = 0;
    logging = false;
    log.clear();
    dllMainCalls.clear();
    pictures.clear();
    ResetDrawing();
    registryRoots.clear();
    registryHandles.clear();
    registryFile.reset();
    drives.clear();
    drives['Z'] = "/";
    char cwd[4096];
    std::string posix = getcwd(cwd, sizeof cwd) ? cwd : "/";
    std::replace(posix.begin(), posix.end(), '/', '\\');
    currentDirectory = "Z:" + posix;
    // A trailing backslash goes, except in "Z:\", where it is what makes the path the root.
    if (currentDirectory.size() > 3 && currentDirectory.back() == '\\') currentDirectory.pop_back();
    diskSpace.reset();
    // The descriptors are closed before the table is cleared, as their numbers are gone
    // afterwards.
    for (auto &entry : files) close(entry.second.fd);
    files.clear();
    writtenFiles.clear();
    fileFailures.clear();
    ResetShell();
}

void Desktop::Error(const std::string &text) { errors.push_back(text); }

// Gives null for an unknown or destroyed window and leaves the last error alone, for lookups where
// a missing window is no failure. CheckedWindow is the variant that sets the error.
Window *Desktop::FindWindow(HWND handle) {
    auto found = windows.find(reinterpret_cast<uintptr_t>(handle));
    return found == windows.end() ? nullptr : found->second.get();
}

Window *Desktop::CheckedWindow(HWND handle) {
    Window *window = FindWindow(handle);
    if (!window) lastError = ERROR_INVALID_WINDOW_HANDLE;
    return window;
}

HWND Desktop::NewWindowHandle() {
    // The counter only moves forward, in steps of 16, so the handle of a destroyed window is not
    // given out again.
    uintptr_t value = nextWindow;
    nextWindow += 0x10;
    return reinterpret_cast<HWND>(value);
}

uintptr_t Desktop::NewObjectHandle() {
    uintptr_t value = nextObject;
    nextObject += 0x10;
    return value;
}

// Delivery is direct: the procedure runs and returns before Send does, ahead of anything waiting
// in the posted queue. An unknown handle gives 0 and sets the last error.
LRESULT Desktop::Send(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window *window = CheckedWindow(handle);
    if (!window) return 0;
    if (logging) {
        // Only WM_NOTIFY carries a pointer to a header with a code. For other messages lParam may
        // be any number and must not be dereferenced.
        UINT code = message == WM_NOTIFY && lParam ? reinterpret_cast<NMHDR *>(lParam)->code : 0;
        log.push_back({handle, message, wParam, lParam, code, false});
    }
    WNDPROC proc = window->proc;
    return proc ? proc(handle, message, wParam, lParam) : 0;
}

LRESULT Desktop::Notify(Window &control, UINT code, NMHDR *header) {
    // The header may be the start of a larger notification structure. Its three common fields are
    // filled in here, so the caller sets only what follows them.
    header->hwndFrom = control.handle;
    header->idFrom = static_cast<UINT_PTR>(control.id);
    header->code = code;
    if (!control.parent) return 0;
    return Send(control.parent, WM_NOTIFY, static_cast<WPARAM>(control.id), reinterpret_cast<LPARAM>(header));
}

void Desktop::Command(Window &control, WORD code) {
    if (!control.parent) return;
    // The id goes into the low word and the code into the high word: id 5 with EN_CHANGE (0x300)
    // gives 0x03000005.
    Send(control.parent, WM_COMMAND, MAKEWPARAM(control.id, code), reinterpret_cast<LPARAM>(control.handle));
}

void Desktop::Pump() {
    while (!posted.empty()) {
        // Copied and removed before delivery, because the procedure may post more messages or
        // destroy windows, and both change the queue. Messages posted meanwhile are delivered in
        // this same loop.
        PostedMessage message = posted.front();
        posted.pop_front();
        Window *window = FindWindow(message.window);
        if (!window) continue;  // thread messages and messages of destroyed windows
        if (logging) log.push_back({message.window, message.message, message.wParam, message.lParam, 0, true});
        if (window->proc) window->proc(message.window, message.message, message.wParam, message.lParam);
    }
}

void Desktop::Advance(uint32_t ms) {
    const uint64_t target = now + ms;
    for (;;) {
        // Runs before each timer is chosen, so messages posted by one timer's handler arrive
        // before the clock moves to the next.
        Pump();
        auto next = timers.end();
        // Picks the earliest due timer, and among equals the one set first. With A every 10 ms and
        // B every 25 ms, both set at 0 and A first, advancing by 50 fires A at 10 and 20, B at 25,
        // A at 30, 40 and 50, then B at 50.
        for (auto it = timers.begin(); it != timers.end(); ++it) {
            if (it->due > target) continue;
            if (next == timers.end() || it->due < next->due || (it->due == next->due && it->order < next->order))
                next = it;
        }
        if (next == timers.end()) break;
        // A handler may itself call Advance and move the clock past this timer's due time; the
        // maximum keeps time from running backwards.
        now = std::max(now, next->due);
        // Set anew before the handler runs, so a handler that kills the timer or changes its
        // interval has the last word.
        next->due = now + next->elapse;
        // A copy, because the handler may add or erase timers and so invalidate the iterator.
        Timer fired = *next;
        if (fired.proc) {
            fired.proc(fired.window, WM_TIMER, fired.id, static_cast<DWORD>(now));
        } else if (Window *window = FindWindow(fired.window)) {
            if (logging) log.push_back({fired.window, WM_TIMER, fired.id, 0, 0, true});
            if (window->proc) window->proc(fired.window, WM_TIMER, fired.id, 0);
        }
    }
    now = std::max(now, target);
}

RECT Desktop::FrameInsets(const Window &window) const {
    LONG edge = 0;
    // The frame styles exclude one another, the widest first, while the two extended edges below
    // add to whichever applies.
    if (window.style & WS_THICKFRAME) edge = 4;
    else if ((window.style & WS_DLGFRAME) || (window.exStyle & WS_EX_DLGMODALFRAME) ||
             (window.isDialog && (window.style & DS_MODALFRAME)))
        edge = 3;
    else if (window.style & WS_BORDER) edge = 1;
    if (window.exStyle & WS_EX_CLIENTEDGE) edge += 2;
    if (window.exStyle & WS_EX_STATICEDGE) edge += 1;
    // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME, and a title bar needs both. With
    // WS_THICKFRAME as well, the insets are 4 at the left, right and bottom and 23 at the top.
    LONG caption = (window.style & WS_CAPTION) == WS_CAPTION ? 19 : 0;
    return {edge, edge + caption, edge, edge};
}

RECT Desktop::ScreenRect(const Window &window) const {
    RECT rect = window.rect;
    if (window.parent) {
        auto parent = windows.find(reinterpret_cast<uintptr_t>(window.parent));
        if (parent != windows.end()) {
            // A child's rectangle is relative to its parent's client area, so this function and
            // ClientOrigin call each other up to the top-level window. A parent at (100, 100) with
            // insets of 4 and 23 puts a child at (10, 10) on screen at (114, 133).
            POINT origin = ClientOrigin(*parent->second);
            rect.left += origin.x;
            rect.right += origin.x;
            rect.top += origin.y;
            rect.bottom += origin.y;
        }
    }
    return rect;
}

POINT Desktop::ClientOrigin(const Window &window) const {
    RECT outer = ScreenRect(window);
    RECT insets = FrameInsets(window);
    return {outer.left + insets.left, outer.top + insets.top};
}

RECT Desktop::ClientRect(const Window &window) const {
    RECT insets = FrameInsets(window);
    // A window smaller than its own frame has an empty client area, not a negative one.
    LONG width = std::max<LONG>(0, window.rect.right - window.rect.left - insets.left - insets.right);
    LONG height = std::max<LONG>(0, window.rect.bottom - window.rect.top - insets.top - insets.bottom);
    return {0, 0, width, height};
}

bool Desktop::Visible(const Window &window) const {
    const Window *current = &window;
    while (current) {
        // One hidden ancestor hides the window, whatever its own style says. A parent that is no
        // longer known counts as hidden too.
        if (!(current->style & WS_VISIBLE)) return false;
        if (!current->parent) return true;
        auto parent = windows.find(reinterpret_cast<uintptr_t>(current->parent));
        current = parent == windows.end() ? nullptr : parent->second.get();
    }
    return false;
}

void Desktop::Activate(HWND handle) {
    HWND previous = active;
    if (previous == handle) return;
    // Changed before the messages go out, so handlers already see the new active window, and one
    // that activates the same window again returns at once.
    active = handle;
    if (previous && FindWindow(previous))
        Send(previous, WM_ACTIVATE, 0 /* WA_INACTIVE */, reinterpret_cast<LPARAM>(handle));
    // The deactivation handler may have destroyed the new window, so it is looked up only now.
    if (handle && FindWindow(handle)) Send(handle, WM_ACTIVATE, 1 /* WA_ACTIVE */, reinterpret_cast<LPARAM>(previous));
}

void Desktop::DestroyTree(HWND handle) {
    Window *window = FindWindow(handle);
    // The flag stops a second pass when a handler of WM_DESTROY destroys the same window again.
    if (!window || window->destroying) return;
    window->destroying = true;
    // Owned pop-ups go first, then the window gets WM_DESTROY before its children do.
    std::vector<HWND> owned;
    // Collected first and destroyed afterwards, because each destruction removes entries from
    // creationOrder.
    for (HWND other : creationOrder) {
        Window *candidate = FindWindow(other);
        if (candidate && candidate->owner == handle) owned.push_back(other);
    }
    for (HWND other : owned) DestroyTree(other);
    window->style &= ~WS_VISIBLE;
    Send(handle, WM_DESTROY, 0, 0);
    // A copy, since each child takes itself out of its parent's list as it goes.
    std::vector<HWND> children = window->children;
    for (HWND child : children) DestroyTree(child);
    Send(handle, WM_NCDESTROY, 0, 0);

    // Done after the last message to the window, so timers set and messages posted by its own
    // destroy handlers are removed too.
    timers.erase(
        std::remove_if(timers.begin(), timers.end(), [&](const Timer &timer) { return timer.window == handle; }),
        timers.end());
    posted.erase(std::remove_if(posted.begin(), posted.end(),
                                [&](const PostedMessage &message) { return message.window == handle; }),
                 posted.end());
    if (Window *parent = FindWindow(window->parent)) {
        auto &siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
    }
    if (capture == handle) capture = nullptr;
    if (focus == handle) focus = nullptr;
    // The owner becomes active directly, without a WM_ACTIVATE; if it is gone, no window is
    // active.
    if (active == handle) active = FindWindow(window->owner) ? window->owner : nullptr;
    creationOrder.erase(std::remove(creationOrder.begin(), creationOrder.end(), handle), creationOrder.end());
    auto entry = windows.find(reinterpret_cast<uintptr_t>(handle));
    // The object outlives its handle until the next Reset. Callers further up the stack, such as a
    // control whose parent destroyed it during a notification, may still hold a reference to it.
    graveyard.push_back(std::move(entry->second));
    windows.erase(entry);
}

bool SameText(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string Lower(const std::string &text) {
    std::string lower = text;
    for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string ResourceName(LPCSTR name) {
    // Pointer values below 0x10000 are numbers and must not be read as text: 101 becomes "#101".
    // Null falls in this range and gives "#0".
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    return name ? name : "";
}

int ResourceId(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return static_cast<int>(reinterpret_cast<uintptr_t>(name));
    if (name && name[0] == '#') {
        char *end = nullptr;
        long value = std::strtol(name + 1, &end, 10);
        // The whole rest must be a number that fits 16 bits, so "#12a" and "#70000" give -1 and
        // callers treat them as names.
        if (end && *end == 0 && value >= 0 && value <= 0xFFFF) return static_cast<int>(value);
    }
    return -1;
}

}  // namespace kiro::win32

using kiro::win32::Desktop;

extern "C" {

DWORD WINAPI GetLastError(void) { return kiro::win32::lastError; }
void WINAPI SetLastError(DWORD dwErrCode) { kiro::win32::lastError = dwErrCode; }

// The virtual clock's milliseconds, cut to 32 bits as in Win32, so the value wraps after about
// 49.7 days. It stands still unless the clock is advanced.
DWORD WINAPI GetTickCount(void) { return static_cast<DWORD>(Desktop::Get().now); }
DWORD WINAPI timeGetTime(void) { return static_cast<DWORD>(Desktop::Get().now); }

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER *lpPerformanceCount) {
    if (!lpPerformanceCount) return FALSE;
    // The clock counts milliseconds and the frequency below is a million per second, hence the
    // factor. At 2500 ms the counter is 2500000, which is 2.5 seconds.
    lpPerformanceCount->QuadPart = static_cast<LONGLONG>(Desktop::Get().now * 1000);
    return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER *lpFrequency) {
    if (!lpFrequency) return FALSE;
    lpFrequency->QuadPart = 1000000;
    return TRUE;
}

int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator) {
    if (nDenominator == 0) return -1;
    long long product = static_cast<long long>(nNumber) * nNumerator;
    // Integer division drops the fraction, so half the divisor is first added in the direction of
    // the result's sign. For 5 * 1 / 2 that is (5 + 1) / 2 = 3, and for -5 it is (-5 - 1) / 2 =
    // -3.
    long long half = (nDenominator < 0 ? -nDenominator : nDenominator) / 2;
    // Rounds half away from zero.
    long long result = ((product < 0) != (nDenominator < 0))
                           ? (product - ((product < 0) ? half : -half)) / nDenominator
                           : (product + ((product < 0) ? -half : half)) / nDenominator;
    // Overflow gives the same -1 as a zero divisor, so a caller cannot tell either from a true
    // result of -1.
    if (result > INT_MAX || result < INT_MIN) return -1;
    return static_cast<int>(result);
}

UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    Desktop &desktop = Desktop::Get();
    if (hWnd && !desktop.CheckedWindow(hWnd)) return 0;
    // The minimum also keeps Advance finite: with an interval of 0 a timer would stay due at the
    // same instant and fire without end.
    UINT elapse = uElapse < 10 ? 10 : uElapse;
    if (!hWnd) {
        // A thread timer gets a fresh id unless an existing one is named.
        bool known = false;
        for (const auto &timer : desktop.timers) known |= !timer.window && timer.id == nIDEvent;
        // The id asked for is replaced, so a caller without a window has to keep the returned one
        // for KillTimer.
        if (!known) nIDEvent = desktop.NewObjectHandle();
    }
    for (auto &timer : desktop.timers) {
        if (timer.window == hWnd && timer.id == nIDEvent) {
            // Setting an existing timer again restarts its interval from now and replaces its
            // procedure. It keeps its place in the order for equal due times.
            timer.elapse = elapse;
            timer.proc = lpTimerFunc;
            timer.due = desktop.now + elapse;
            return hWnd ? 1 : nIDEvent;
        }
    }
    desktop.timers.push_back({hWnd, nIDEvent, elapse, lpTimerFunc, desktop.now + elapse, desktop.timerOrder++});
    // A window's timer returns just 1 for success. KillTimer needs the id that was passed in, not
    // this value.
    return hWnd ? 1 : nIDEvent;
}

BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    Desktop &desktop = Desktop::Get();
    auto &timers = desktop.timers;
    // Window and id must both match, as two windows may use the same id for separate timers.
    auto found = std::find_if(timers.begin(), timers.end(),
                              [&](const auto &timer) { return timer.window == hWnd && timer.id == uIDEvent; });
    if (found == timers.end()) {
        // A window that does not exist is reported as such; a live window or a thread without this
        // timer gets the parameter error.
        SetLastError(hWnd && !desktop.FindWindow(hWnd) ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    timers.erase(found);
    return TRUE;
}

}  // extern "C"
