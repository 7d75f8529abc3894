// The rollup page in the host's Utilities panel: "Run" and "Preferences".
#include "plugin/dialogs.h"

#include "plugin/plugin_entry.h"
#include "resources/resource.h"
#include "state/exporter_utility.h"
#include "state/module_handle.h"
#include "ui/preferences.h"

// Returns 1 for the messages it handles; 0 leaves the others to the dialog manager.
INT_PTR CALLBACK RollupDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: theExporterUtility.ResetExporter(window); return 1;
    case WM_DESTROY: return 1;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_RUN: theExporterUtility.RunExport(window); break;
        case IDC_PREFERENCES:
            // Loaded at each click, before the dialog opens on them.
            LoadPreferencesOrDefaults();
            ShowPreferencesDialog(GetModuleHandleOfPlugin(), window);
            break;
        default: break;
        }
        // Commands from other controls also count as handled.
        return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        // The host scrolls its panel when the page's background is dragged, so it needs these
        // messages. Without a host interface they are dropped.
        if (Interface *ip = theExporterUtility.GetHostInterface())
            ip->RollupMouseMessage(window, message, wParam, lParam);
        return 1;
    default: return 0;
    }
}
