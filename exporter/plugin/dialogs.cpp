// The rollup page and the About box.
#include "plugin/dialogs.h"

#include "state/exporter_utility.h"

#include "plugin/plugin_entry.h"
#include "plugin/resource.h"
#include "state/module_handle.h"
#include "ui/preferences.h"

INT_PTR CALLBACK RollupDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        theExporterUtility.ResetExporter(window);
        return 1;
    case WM_DESTROY:
        return 1;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_RUN:
            theExporterUtility.RunExport(window);
            break;
        case IDC_PREFERENCES:
            LoadPreferencesOrDefaults();
            ShowPreferencesDialog(GetModuleHandleOfPlugin(), window);
            break;
        default:
            break;
        }
        return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        if (Interface *ip = theExporterUtility.GetHostInterface()) ip->RollupMouseMessage(window, message, wParam, lParam);
        return 1;
    default:
        return 0;
    }
}

INT_PTR CALLBACK AboutDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        SetWindowPos(window, nullptr, GetSystemMetrics(SM_CXSCREEN) / 2 - 200, GetSystemMetrics(SM_CYSCREEN) / 2 - 50, 0,
                     0, SWP_NOSIZE | SWP_NOZORDER);
        return 1;
    case WM_CLOSE:
        EndDialog(window, 0);
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            EndDialog(window, 1);
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}
