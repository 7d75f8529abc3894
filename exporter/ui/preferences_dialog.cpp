// Dialog 185: one check box per preference bit (two for the log bit), the bone sample rate on a
// trackbar with its number beside it. Only OK changes the preferences; closing the window drops every
// change.
#include <commctrl.h>

#include <winutil.h>

#include "resources/resource.h"
#include "state/export_context.h"
#include "ui/preferences.h"

namespace {

struct PreferenceBox {
    int control;
    uint32_t bit;
    const char *debugName;
};

// Both log boxes show and set PREF_LOGS; the hidden dummy and bounding-box boxes carry their bits
// through OK like the others.
const PreferenceBox kPreferenceBoxes[] = {
    {IDC_PREF_NODES_GRID, PREF_NODES_GRID, "nodes grid"},
    {IDC_PREF_BONES_GRID, PREF_BONES_GRID, "bones grid"},
    {IDC_PREF_SHOW_LIGHTS, PREF_SHOW_LIGHTS, "show lights"},
    {IDC_PREF_SHOW_CAMERAS, PREF_SHOW_CAMERAS, "show cameras"},
    {IDC_PREF_SHOW_DUMMIES, PREF_SHOW_DUMMIES, "show dummies"},
    {IDC_PREF_SHOW_BOUNDING_BOXES, PREF_SHOW_BOUNDING_BOXES, "show bounding boxes"},
    {IDC_PREF_NAME_LOG, PREF_LOGS, "name log"},
    {IDC_PREF_SYNCHRO_LOG, PREF_LOGS, "synchro log"},
    {IDC_PREF_DEPTH_BUFFER, PREF_DEPTH_BUFFER, "depth buffer"},
    {IDC_PREF_DEPTH_COMPLEXITY, PREF_DEPTH_COMPLEXITY, "depth complexity"},
    {IDC_PREF_ANTIALIASING, PREF_ANTIALIASING, "antialiasing"},
    {IDC_PREF_INSERT_TEXTURES, PREF_INSERT_TEXTURES, "insert textures"},
    {IDC_PREF_DITHER_TEXTURES, PREF_DITHER_TEXTURES, "dither textures"},
};

constexpr int kMinimumRate = 1;
constexpr int kMaximumRate = 5;

LRESULT TrackbarPosition(HWND window) { return SendDlgItemMessageA(window, IDC_PREF_SAMPLE_RATE, TBM_GETPOS, 0, 0); }

void ShowTrackbarPosition(HWND window) {
    SetDlgItemInt(window, IDC_PREF_SAMPLE_RATE_TEXT, static_cast<UINT>(TrackbarPosition(window)), FALSE);
}

INT_PTR InitDialog(HWND window, const ExportContext *context) {
    CenterWindow(window, GetWindow(window, GW_OWNER));
    for (const PreferenceBox &box : kPreferenceBoxes) {
        CheckDlgButton(window, box.control, (context->preferences & box.bit) ? BST_CHECKED : BST_UNCHECKED);
    }
    SendDlgItemMessageA(window, IDC_PREF_SAMPLE_RATE, TBM_SETRANGE, TRUE, MAKELPARAM(kMinimumRate, kMaximumRate));
    // The trackbar holds a stored rate outside 1..5 to its range; the rate itself changes only at OK.
    const uint32_t rate = context->boneSampleRate == 0 ? 1 : context->boneSampleRate;
    const LPARAM position = rate > uint32_t(kMaximumRate) ? kMaximumRate : static_cast<LPARAM>(rate);
    SendDlgItemMessageA(window, IDC_PREF_SAMPLE_RATE, TBM_SETPOS, TRUE, position);
    ShowTrackbarPosition(window);
    return 1;
}

INT_PTR AcceptDialog(HWND window, ExportContext *context) {
    uint32_t word = 0;
    for (const PreferenceBox &box : kPreferenceBoxes) {
        if (IsDlgButtonChecked(window, box.control) == BST_CHECKED) word |= box.bit;
    }
    context->preferences = word;
    context->boneSampleRate = static_cast<uint32_t>(TrackbarPosition(window));
    SavePreferences();
    EndDialog(window, 1);
    return 1;
}

}  // namespace

INT_PTR CALLBACK PreferencesDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // Without a context there is nothing to show or change: the dialog closes at once.
        if (theExportContext == nullptr) {
            EndDialog(window, 0);
            return 1;
        }
        return InitDialog(window, theExportContext);
    case WM_NOTIFY: {
        const auto *header = reinterpret_cast<const NMHDR *>(lParam);
        if (header != nullptr && header->idFrom == IDC_PREF_SAMPLE_RATE && header->code == NM_RELEASEDCAPTURE) {
            ShowTrackbarPosition(window);
            return 1;
        }
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_PREF_OK && theExportContext != nullptr) return AcceptDialog(window, theExportContext);
        return 0;
    case WM_CLOSE: EndDialog(window, 0); return 1;
    default: return 0;
    }
}

INT_PTR ShowPreferencesDialog(HINSTANCE module, HWND owner) {
    return DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_PREFERENCES), owner, PreferencesDlgProc, 0);
}
