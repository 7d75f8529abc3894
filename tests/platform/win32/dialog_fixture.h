// A small resource table and a recording dialog procedure shared by the stand-in's tests.
#pragma once

#include <commctrl.h>
#include <windows.h>

#include <kiro_dialog_template.h>

#include <functional>
#include <string>
#include <vector>

namespace fixture {

// Builds dialogs from an in-memory resource table and records what their procedures receive, so
// that tests can check message traffic and results. OpenOptions and RunOptions point current at
// the caller's Recorder, then create the options dialog from the table that Module registers.
// OptionsProc logs each message into that Recorder and reads its flags to decide how to react. The
// More button runs the nested dialog from inside OptionsProc, and NestedProc reports back through
// the same pointer. The Recorder must therefore outlive the dialog.
constexpr int kOptionsDialog = 100;
constexpr int kNestedDialog = 101;
constexpr int kChildPage = 102;
constexpr int kMissingDialog = 199;
constexpr int kCheck = 1001;
constexpr int kNumber = 1002;
constexpr int kSlider = 1003;
constexpr int kTree = 1004;
constexpr int kLogo = 1005;
constexpr int kOpenNested = 1006;
constexpr int kLogoBitmap = 50;
constexpr UINT_PTR kTimer = 77;

// Gives every pixel its own value, so a swapped or shifted pixel shows up. The 4 by 3 logo runs
// from 0x00102030 to 0x0010203B.
inline void PaintLogo(uint32_t *pixels, int width, int height) {
    for (int i = 0; i < width * height; ++i) pixels[i] = 0x00102030u + static_cast<uint32_t>(i);
}

// The "#50" text names a bitmap by number and must stay equal to kLogoBitmap.
inline const DialogItemTemplate kOptionsItems[] = {
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 7, 61, 94, 16},
    {"BUTTON", "Show", kCheck, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 7, 10, 60, 10},
    {"EDIT", "", kNumber, ES_NUMBER | ES_RIGHT | WS_BORDER | WS_VISIBLE, 0, 7, 25, 30, 12},
    {TRACKBAR_CLASSA, "", kSlider, TBS_AUTOTICKS | WS_VISIBLE, 0, 40, 25, 60, 14},
    {WC_TREEVIEWA, "", kTree, TVS_HASBUTTONS | TVS_HASLINES | WS_BORDER | WS_VISIBLE, 0, 110, 5, 100, 90},
    {"STATIC", "#50", kLogo, SS_BITMAP | WS_VISIBLE, 0, 2, 80, 20, 10},
    {"BUTTON", "More", kOpenNested, BS_PUSHBUTTON | WS_VISIBLE, 0, 60, 80, 40, 14},
};
inline const DialogItemTemplate kNestedItems[] = {
    {"BUTTON", "Close", IDOK, BS_DEFPUSHBUTTON | WS_VISIBLE, 0, 5, 5, 40, 14},
};
// kMissingDialog (199) has no entry here, so a lookup of it finds nothing. The child page borrows
// the nested dialog's single button.
inline const DialogTemplate kDialogs[] = {
    {kOptionsDialog, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 108, 103, "Options", "MS Sans Serif",
     8, kOptionsItems, sizeof kOptionsItems / sizeof kOptionsItems[0]},
    {kNestedDialog, WS_POPUP | WS_CAPTION | DS_CENTER, 0, 0, 0, 50, 30, "Nested", "MS Sans Serif", 8, kNestedItems, 1},
    {kChildPage, WS_CHILD | DS_CONTROL, 0, 0, 0, 80, 60, nullptr, "MS Sans Serif", 8, kNestedItems, 1},
};
// Number 2 is left out, which gives a gap between two present strings.
inline const StringTableEntry kStrings[] = {{1, "Kiro test strings"}, {3, "Vendrel Exporter"}};
inline const BitmapResource kBitmaps[] = {{kLogoBitmap, 4, 3, 8, nullptr, PaintLogo}};
// The counts 3, 2 and 1 are written by hand and must change with the arrays above.
inline const ModuleResources kResources = {kDialogs, 3, kStrings, 2, kBitmaps, 1, nullptr, 0};

// The pseudo module that carries the table (registered once per process).
inline HINSTANCE Module() {
    static HINSTANCE module = RegisterModuleResources(nullptr, &kResources);
    return module;
}

// What the options dialog's procedure saw and does.
struct Recorder {
    std::vector<UINT> messages;
    LPARAM initParam = 0;
    std::vector<DWORD> tickTimes;   // GetTickCount at each WM_TIMER
    std::vector<UINT> notifyCodes;  // WM_NOTIFY codes in order
    std::vector<WPARAM> scrolls;    // WM_HSCROLL wParams
    // When false, WM_CLOSE leaves the dialog open and at most stops the timer.
    bool endOnClose = true;
    bool startTimer = false;
    bool postOnInit = false;
    bool endInInit = false;
    LRESULT notifyAnswer = 0;                  // put in DWLP_MSGRESULT for every WM_NOTIFY
    std::function<LRESULT(NMHDR *)> onNotify;  // when set, gives that answer instead
    HWND contextMenuFrom = nullptr;
    struct Mouse {
        UINT message;
        WPARAM keys;
        int x, y;
    };
    std::vector<Mouse> mouse;  // client-area mouse messages; a left press captures the mouse until release
    INT_PTR nestedResult = 0;
    // Starts as true, so a false value proves that NestedProc ran and found its owner disabled.
    bool ownerEnabledInNested = true;
};

// Must be set before an options dialog is created, because OptionsProc dereferences it without a
// check from its first message on.
inline Recorder *current = nullptr;

// Ends with 42 for the button and 0 for a close, so nestedResult tells which way the dialog went.
inline INT_PTR CALLBACK NestedProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        if (current) current->ownerEnabledInNested = IsWindowEnabled(GetParent(window));
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        EndDialog(window, 42);
        return TRUE;
    }
    if (message == WM_CLOSE) {
        EndDialog(window, 0);
        return TRUE;
    }
    return FALSE;
}

inline INT_PTR CALLBACK OptionsProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Recorder &record = *current;
    // Logged before the switch, so messages that fall through to the default case are recorded
    // too.
    record.messages.push_back(message);
    switch (message) {
    case WM_INITDIALOG:
        record.initParam = lParam;
        if (record.startTimer) SetTimer(window, kTimer, 50, nullptr);
        // Posted rather than sent, so it is handled after WM_INITDIALOG has returned; it leaves
        // its trace in messages alone.
        if (record.postOnInit) PostMessageA(window, WM_APP + 1, 0, 0);
        if (record.endInInit) EndDialog(window, 5);
        return TRUE;
    case WM_TIMER:
        if (wParam == kTimer) record.tickTimes.push_back(GetTickCount());
        return FALSE;
    case WM_NOTIFY:
        record.notifyCodes.push_back(reinterpret_cast<NMHDR *>(lParam)->code);
        // A dialog procedure's return value just says that the message was handled; the answer for
        // the control travels in DWLP_MSGRESULT. onNotify, when set, takes precedence over
        // notifyAnswer.
        SetWindowLongPtrA(window, DWLP_MSGRESULT,
                          record.onNotify ? record.onNotify(reinterpret_cast<NMHDR *>(lParam)) : record.notifyAnswer);
        return TRUE;
    case WM_HSCROLL: record.scrolls.push_back(wParam); return TRUE;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        // The macros keep the sign, so a captured drag past the left or top edge records negative
        // coordinates.
        record.mouse.push_back({message, wParam, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (message == WM_LBUTTONDOWN) SetCapture(window);
        if (message == WM_LBUTTONUP) ReleaseCapture();
        return TRUE;
    case WM_CONTEXTMENU: record.contextMenuFrom = reinterpret_cast<HWND>(wParam); return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            EndDialog(window, 1);
        } else if (LOWORD(wParam) == kOpenNested) {
            // Blocks until the nested dialog ends, while its own message loop keeps delivering
            // messages to this procedure.
            record.nestedResult = DialogBoxParamA(Module(), MAKEINTRESOURCEA(kNestedDialog), window, NestedProc, 0);
        }
        return TRUE;
    case WM_CLOSE:
        if (record.startTimer) KillTimer(window, kTimer);
        if (record.endOnClose) EndDialog(window, 0);
        return TRUE;
    default: return FALSE;
    }
}

// The options dialog made modeless, for tests that only use its controls.
inline HWND OpenOptions(Recorder &record) {
    // Set first, since WM_INITDIALOG arrives inside the create call.
    current = &record;
    InitCommonControls();
    HWND dialog = CreateDialogParamA(Module(), MAKEINTRESOURCEA(kOptionsDialog), nullptr, OptionsProc, 0);
    ShowWindow(dialog, SW_SHOW);  // its template has no WS_VISIBLE; a hidden dialog cannot be clicked
    return dialog;
}

// Runs the dialog modally and returns the EndDialog value: 1 for OK, 0 for a close, 5 when
// endInInit is set. param reaches initParam through WM_INITDIALOG.
inline INT_PTR RunOptions(Recorder &record, LPARAM param = 0, HWND owner = nullptr) {
    current = &record;
    InitCommonControls();
    return DialogBoxParamA(Module(), MAKEINTRESOURCEA(kOptionsDialog), owner, OptionsProc, param);
}

}  // namespace fixture
