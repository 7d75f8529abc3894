// The exporter window's procedure: it hands each message to the handler of its concern.
#include "ui/exporter_dialog.h"

#include <cstdio>

#include "state/exporter_utility.h"
#include "ui/exporter_dialog_parts.h"
#include "ui/exporter_dialog_services.h"
#include "ui/toolbar.h"

// Playback commands are carried out here, while closing, toolbar, tab, drawing, timer and mouse
// work goes to other functions. Commands and control notifications pass from the dialog procedure
// through Command and Notify. These share the control handles and play flags in theExporterDialog,
// which starts zeroed, and reach playback and number formatting through theExporterDialogServices.
// ShowPositionInfo stands apart from the message path and fills the status bar.
ExporterDialogState theExporterDialog = {};

namespace {

INT_PTR Command(HWND dialog, int id) {
    if (id >= IDC_SEEK_START && id <= IDC_SEEK_END) {
        struct Button {
            int command;
            int32_t playing;
            int32_t paused;
        };
        // Rows follow the button ids, which must run without gaps from IDC_SEEK_START: the id one
        // above it picks {2, 1, 0}, sending command 2 and setting playing. Only the third row sets
        // paused; the first, fourth and fifth clear both flags.
        static const Button kButtons[kPlaybackButtonCount] = {{4, 0, 0}, {2, 1, 0}, {1, 0, 1}, {0, 0, 0}, {8, 0, 0}};
        const Button &button = kButtons[id - IDC_SEEK_START];
        theExporterDialogServices.controlPlayback(button.command, 0);
        theExporterDialog.playing = button.playing;
        theExporterDialog.paused = button.paused;
        const RECT buttons{272, 479, 472, 509};
        InvalidateRect(dialog, &buttons, FALSE);
    } else if (id == ID_CLOSE) {
        CloseExporterDialog(dialog);
    } else if (id >= kFirstToolbarCommand && id <= kLastToolbarCommand) {
        RunToolbarCommand(dialog, id);
    }
    return 1;  // every other id does nothing
}

INT_PTR Notify(HWND dialog, const NMHDR &header) {
    if (header.hwndFrom == theExporterDialog.tabControl && header.code == TCN_SELCHANGE) {
        SwitchExporterTab(dialog);
        return 1;
    }
    if (header.hwndFrom == theExporterDialog.timeSlider && header.code == NM_CUSTOMDRAW) {
        // A dialog procedure's return value only tells that the notification was handled, so the
        // custom-draw result the slider acts on must be stored in DWLP_MSGRESULT before returning
        // 1.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, DrawTimeSlider(reinterpret_cast<const NMCUSTOMDRAW &>(header)));
        return 1;
    }
    return 0;
}

}  // namespace

INT_PTR CALLBACK ExporterDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: OpenExporterDialog(window); return 1;
    case WM_TIMER: ExporterTimerTick(window); return 0;
    case WM_COMMAND: return Command(window, LOWORD(wParam));
    case WM_NOTIFY: return lParam ? Notify(window, *reinterpret_cast<const NMHDR *>(lParam)) : 0;
    case WM_DRAWITEM:
        if (!lParam) return 0;
        DrawPlaybackButton(*reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
        return 1;
    case WM_PAINT: PaintPreviewPlaceholder(window); return DefWindowProcA(window, message, wParam, lParam);
    case WM_CLOSE: CloseExporterDialog(window); return 1;
    case WM_DESTROY: DeleteExporterBitmaps(); return 1;
    // Every message without a case above arrives here, not just mouse messages.
    default: return ExporterMouse(window, message, wParam, lParam);
    }
}

void ShowPositionInfo(float x, float y, float z) {
    HWND bar = theExporterDialog.statusBar;
    // Without a live status bar the position is dropped silently, so a call before the window
    // opens does nothing.
    if (!bar || !IsWindow(bar)) return;
    const float values[] = {x, y, z};
    const char *formats[] = {"X: %s", "Y: %s", "Z: %s"};
    for (int part = 0; part < 3; ++part) {
        char number[64], text[96];
        theExporterDialogServices.formatFloat(values[part], number, sizeof number, 2);
        std::snprintf(text, sizeof text, formats[part], number);
        SendMessageA(bar, SB_SETTEXT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
    }
}
