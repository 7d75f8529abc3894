// The exporter window's 50 ms tick: one preview frame, then the slider, frame, synchro and in-view read-outs.
#include <commctrl.h>

#include <cstdio>

#include "state/exporter_utility.h"
#include "ui/exporter_dialog.h"
#include "ui/exporter_dialog_parts.h"
#include "ui/exporter_dialog_readouts.h"
#include "ui/exporter_dialog_services.h"

namespace {

// Playback confined to the loop range: a time outside From..To goes back to the start of From. A range whose
// From is not below To is ignored.
float KeepInLoopRange(HWND dialog, KfGroup *group, float t) {
    if (IsDlgButtonChecked(dialog, IDC_LOOP_RANGE) != BST_CHECKED) return t;
    const uint32_t from = GetDlgItemInt(dialog, IDC_FROM, nullptr, FALSE);
    const uint32_t to = GetDlgItemInt(dialog, IDC_TO, nullptr, FALSE);
    if (from >= to) return t;
    const uint32_t frame = FrameAtTime(t);
    if (frame >= from && frame <= to) return t;
    t = FrameStartTime(from);
    KfGroupSeek(group, t, KfSeekAbsolute);
    return t;
}

}  // namespace

void ExporterTimerTick(HWND dialog) {
    ExportContext *context = theExportContext;
    if (!context) return;
    theExporterDialogServices.renderPreviewFrame(theExporterDialog.currentTab == TAB_MATERIALS,
                                                 theExporterDialog.currentTab == TAB_BONES, theExporterDialog.spinMask);
    // The frame may have closed the window.
    if (!IsWindow(dialog) || !(context = theExportContext)) return;
    KfGroup *group = context->mainScene ? static_cast<KfGroup *>(context->mainScene->clientData) : nullptr;
    HWND slider = theExporterDialog.timeSlider;
    float t = theExporterDialog.currentTime;
    if (context->playState != PLAY_PAUSED) {
        if (group) {
            t = KfGroupGetCurrentTime(group);
            t = KeepInLoopRange(dialog, group, t);
        }
        SendMessageA(slider, TBM_SETPOS, TRUE, SliderPositionAt(t));
    } else {
        // A paused animation follows the slider: dragging it scrubs.
        t = static_cast<float>(SendMessageA(slider, TBM_GETPOS, 0, 0)) * 0.01f;
        if (group) KfGroupSeek(group, t, KfSeekAbsolute);
    }
    theExporterDialog.currentTime = t;
    SetDlgItemInt(dialog, IDC_FRAME, FrameAtTime(t), FALSE);

    char synchro[32];
    if (FormatSynchroReadout(t, synchro, sizeof synchro)) SetDlgItemTextA(dialog, IDC_SYNCHRO, synchro);

    if (theExporterDialog.statusBar) {
        char text[64];
        std::snprintf(text, sizeof text, "In View : %d",
                      context->mainScene ? context->mainScene->queuedPolygonCount : 0);
        SendMessageA(theExporterDialog.statusBar, SB_SETTEXT, 4, reinterpret_cast<LPARAM>(text));
    }
}
