// The position window: seven read-only fields filled from a bone record as it stands; it does not follow the
// animation.
#include "ui/pages/position_window.h"

#include "resources/position_info_template.h"
#include "state/exporter_utility.h"
#include "state/module_handle.h"
#include "ui/pages/page_state.h"

namespace {

// Shows a bone record's position and rotation in one modeless dialog whose handle lives in
// thePageState.positionWindow. ShowBonePosition refills that window or creates it, and creation
// fills the fields through WM_INITDIALOG. Closing and destruction both clear the handle, so the
// next call creates a new window.
void FillFields(HWND window, HTREEITEM item) {
    const auto *record = static_cast<const NodeRecord *>(ItemRecord(item));
    if (!record) return;  // an item without record leaves the fields as they are
    const struct {
        int id;
        float value;
    } fields[] = {
        {IDC_POSITION_X, record->position.x},        {IDC_POSITION_Y, record->position.y},
        {IDC_POSITION_Z, record->position.z},        {IDC_ORIENTATION_X, record->rotation.x},
        {IDC_ORIENTATION_Y, record->rotation.y},     {IDC_ORIENTATION_Z, record->rotation.z},
        {IDC_ORIENTATION_ANGLE, record->rotation.w},
    };
    // One number slot is enough, as each text is handed to its control before the next is
    // formatted.
    for (const auto &field : fields) SetDlgItemTextA(window, field.id, PageNumber(field.value, 3));
}

}  // namespace

void ShowBonePosition(HWND page, HTREEITEM item) {
    if (thePageState.positionWindow && IsWindow(thePageState.positionWindow)) {
        FillFields(thePageState.positionWindow, item);
        return;
    }
    // WM_INITDIALOG runs inside this call, before the handle is stored, which is why FillFields
    // takes the window as a parameter.
    thePageState.positionWindow = CreateDialogParamA(GetModuleHandleOfPlugin(), MAKEINTRESOURCEA(IDD_POSITION_INFO),
                                                     page, PositionInfoDlgProc, reinterpret_cast<LPARAM>(item));
    if (thePageState.positionWindow) ShowWindow(thePageState.positionWindow, SW_SHOW);
}

void ClosePositionInfo() {
    HWND window = thePageState.positionWindow;
    // Cleared before DestroyWindow, which sends WM_DESTROY while it runs; the handler then finds
    // nothing left to clear.
    thePageState.positionWindow = nullptr;
    if (window && IsWindow(window)) DestroyWindow(window);
}

INT_PTR CALLBACK PositionInfoDlgProc(HWND window, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: FillFields(window, reinterpret_cast<HTREEITEM>(lParam)); return 1;
    case WM_CLOSE: ClosePositionInfo(); return 1;
    case WM_DESTROY:
        // Covers a window destroyed without ClosePositionInfo, for instance along with its owner.
        if (thePageState.positionWindow == window) thePageState.positionWindow = nullptr;
        return 1;
    default: return 0;
    }
}
