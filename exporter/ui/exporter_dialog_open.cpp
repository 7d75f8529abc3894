// The exporter window opening: keyframer, preferences, preview, timer, toolbar, tabs, status bar, playback
// buttons, caption, icon, time slider and loop range, in that order.
#include <commctrl.h>
#include <winutil.h>

#include <cstdio>
#include <cstring>

#include "animation/synchro_track.h"
#include "resources/resource.h"
#include "state/exporter_utility.h"
#include "state/module_handle.h"
#include "ui/exporter_dialog.h"
#include "ui/exporter_dialog_parts.h"
#include "ui/exporter_dialog_readouts.h"
#include "ui/exporter_dialog_services.h"
#include "ui/preferences.h"
#include "ui/tab_pages.h"
#include "ui/toolbar.h"

namespace {

// Builds the window step by step into theExporterDialog, which is reset first, so each step can
// rely on what earlier ones stored there. The tab control's handle must be known before
// InsertTabs, which in turn measures the origin that CreateExporterPage needs. SetUpTimeSlider
// stores the total time from which SetUpLoopRange derives its default. Without an export context
// the dialog ends at once, before the keyframer, the preview or the timer is started.
constexpr const char *kBuildDate = "Sep  3 2004";
// Right edges of the seven parts in pixels; -1 stretches the last one to the bar's end. The count
// has to agree with the 7 sent with SB_SETPARTS.
constexpr int kStatusEdges[] = {70, 140, 210, 500, 600, 700, -1};

void SetStatusText(int part, const char *format, int value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    SendMessageA(theExporterDialog.statusBar, SB_SETTEXT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
}

// The order of the names has to match the TAB_ values and the procedures in CreateExporterPage,
// since the tab's index is what links the three.
void InsertTabs() {
    const char *names[] = {"Nodes", "Bones", "Materials", "Log"};
    for (int i = 0; i < 4; ++i) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char *>(names[i]);
        item.iImage = -1;
        SendMessageA(theExporterDialog.tabControl, TCM_INSERTITEM, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&item));
    }
    // From an empty rectangle, TCM_ADJUSTRECT with FALSE moves left and top in past the border and
    // the row of tabs, which is the offset of a page. Right and bottom are not used.
    theExporterDialog.pageOrigin = RECT{0, 0, 0, 0};
    SendMessageA(theExporterDialog.tabControl, TCM_ADJUSTRECT, FALSE,
                 reinterpret_cast<LPARAM>(&theExporterDialog.pageOrigin));
}

void CreateStatusBar(HWND dialog, const ExportContext &context) {
    theExporterDialog.statusBar = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 0,
                                                  0, dialog, nullptr, GetModuleHandleOfPlugin(), nullptr);
    // Without a bar the window still opens; just the parts and totals are left out.
    if (!theExporterDialog.statusBar) return;
    SendMessageA(theExporterDialog.statusBar, SB_SETPARTS, 7, reinterpret_cast<LPARAM>(kStatusEdges));
    SendMessageA(theExporterDialog.statusBar, SB_SIMPLE, FALSE, 0);
    int32_t polygons = 0, vertices = 0;
    if (context.mainScene) {
        polygons = context.mainScene->totalPolygonCount;
        vertices = context.mainScene->totalVertexCount;
    }
    if (context.nodesGrid) {  // the grid is the preview's, not the scene's
        polygons -= context.nodesGrid->polygonCount;
        vertices -= context.nodesGrid->vertexCount;
    }
    SetStatusText(5, "Polygons : %d", polygons);
    SetStatusText(6, "Vertices : %d", vertices);
}

// The pictures are loaded before the buttons exist, because an owner-drawn button asks for its
// picture as soon as it is painted.
void CreatePlaybackButtons(HWND dialog) {
    LoadPlaybackBitmaps();
    for (int i = 0; i < kPlaybackButtonCount; ++i) {
        // Left edges run 312, 336, 360, 384, 408, so the 24-pixel buttons touch. For a child
        // window the menu argument carries the control id, from which DrawPlaybackButton finds the
        // picture.
        CreateWindowExA(WS_EX_TRANSPARENT, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 312 + 24 * i, 482, 24,
                        24, dialog, reinterpret_cast<HMENU>(static_cast<intptr_t>(IDC_SEEK_START + i)),
                        GetModuleHandleOfPlugin(), nullptr);
    }
    theExporterDialog.playing = 0;
    theExporterDialog.paused = 0;
}

void SetCaption(HWND dialog) {
    Interface *ip = theExporterUtility.GetHostInterface();
    // With no host interface the name is empty and the caption starts at " ... Build Date".
    const char *file = ip ? ip->GetCurFileName().data() : "";
    char caption[256];  // a longer caption is cut
    std::snprintf(caption, sizeof caption, "%s ... Build Date : %s", file ? file : "", kBuildDate);
    SetWindowTextA(dialog, caption);
}

// The slider's range holds the whole animation: the 16-bit range message where the end fits in it, the 32-bit
// ends otherwise, so that an animation longer than 655.35 s does not wrap.
void SetUpTimeSlider(const ExportContext &context) {
    HWND slider = theExporterDialog.timeSlider;
    // A missing scene or keyframer group counts as 0 seconds, which gives the slider the range 0
    // to 0.
    KfGroup *group = context.mainScene ? static_cast<KfGroup *>(context.mainScene->clientData) : nullptr;
    const float total = group ? KfGroupGetTotalTime(group) : 0.0f;
    theExporterDialog.totalTime = SliderRangeEnd(total);
    // 12.5 s gives 1250 and fits the 16-bit message. 700 s gives 70000, whose low word would be
    // 4464, so it takes the other branch.
    if (theExporterDialog.totalTime <= 0xFFFF) {
        SendMessageA(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, theExporterDialog.totalTime));
    } else {
        // No redraw here; the second message redraws once, with both ends set.
        SendMessageA(slider, TBM_SETRANGEMIN, FALSE, 0);
        SendMessageA(slider, TBM_SETRANGEMAX, TRUE, theExporterDialog.totalTime);
    }
    // The markers were cleared earlier in the opening, so ticks appear just for those added since.
    for (int32_t i = 0; i < SynchroMarkerCount(); ++i)
        SendMessageA(slider, TBM_SETTIC, 0, SliderPositionAt(GetSynchroMarker(i)->time));
}

void SetUpLoopRange(HWND dialog, ExportContext &context) {
    // A last frame of 0 stands for "no range yet", which is also what CloseExporterDialog leaves
    // behind. A total of 1000 hundredths then gives 0 to 300; a range already set is kept.
    if (context.lastFrame == 0) {
        context.firstFrame = 0;
        context.lastFrame = static_cast<int32_t>(LoopRangeLastFrame(theExporterDialog.totalTime));
    }
    SetDlgItemInt(dialog, IDC_FROM, static_cast<UINT>(context.firstFrame), FALSE);
    SetDlgItemInt(dialog, IDC_TO, static_cast<UINT>(context.lastFrame), FALSE);
    CheckDlgButton(dialog, IDC_LOOP_RANGE, BST_CHECKED);
}

}  // namespace

// The tabs share one template and differ in their procedure. The tab must be 0 to 3, as it indexes
// the table unchecked. The page handle is overwritten and currentPage is left to the caller, so an
// old page has to be gone before the call.
void CreateExporterPage(int tab) {
    static const DLGPROC kPages[] = {NodesPageDlgProc, BonesPageDlgProc, MaterialsPageDlgProc, LogPageDlgProc};
    theExporterDialog.page = CreateDialogParamA(GetModuleHandleOfPlugin(), MAKEINTRESOURCEA(IDD_TREE_PAGE),
                                                theExporterDialog.tabControl, kPages[tab], 0);
    if (!theExporterDialog.page) return;
    SetWindowPos(theExporterDialog.page, nullptr, theExporterDialog.pageOrigin.left, theExporterDialog.pageOrigin.top,
                 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(theExporterDialog.page, SW_SHOW);
}

void OpenExporterDialog(HWND dialog) {
    // Clears the handles and flags of the previous opening before anything can read them.
    theExporterDialog = ExporterDialogState{};
    if (!theExportContext) {  // no utility open: nothing to preview
        EndDialog(dialog, 0);
        return;
    }
    CenterWindow(dialog, GetParent(GetParent(dialog)));
    KfInit();
    LoadPreferencesOrDefaults();
    ExportContext &context = *theExportContext;
    // Reset before createPreview and the timer, so that neither meets values from an earlier
    // opening.
    context.ready = 0;
    context.renderTargetMade = 0;
    theExporterUtility.totalBoneKeys = 0;
    ClearSynchroMarkers();
    context.synchroKeyCount = 0;
    theExporterDialogServices.createPreview(263, 38, 512, 384, dialog);
    // Asks for a tick every 50 ms, at most 20 a second. Ticks arrive through the message queue,
    // and closing stops them by the same id.
    SetTimer(dialog, IDT_PREVIEW, 50, nullptr);

    theExporterDialog.renderMode = 0x7800000;
    theExporterDialog.shadeMode = 7;
    theExporterDialog.materialShape = 0;
    theExporterDialog.currentTab = TAB_NODES;
    if (CreateExporterToolbar(dialog)) ShowWindow(theExporterDialog.toolbar, SW_SHOW);
    LoadSliderBitmaps();

    theExporterDialog.tabControl = GetDlgItem(dialog, IDC_PAGES);
    theExporterDialog.timeSlider = GetDlgItem(dialog, IDC_TIME_SLIDER);
    InsertTabs();
    CreateExporterPage(TAB_NODES);
    theExporterDialog.currentPage = TAB_NODES;

    CreateStatusBar(dialog, context);
    CreatePlaybackButtons(dialog);

    theExporterDialog.spinMask = 0;
    theExporterDialog.savedSceneCamera = nullptr;
    context.selectedTexture = nullptr;
    context.dialogWindow = dialog;

    SetCaption(dialog);
    // Loaded without LR_SHARED, so the icon belongs to this window and DeleteExporterBitmaps has
    // to destroy it.
    theExporterDialog.smallIcon = static_cast<HICON>(LoadImageA(
        GetModuleHandleOfPlugin(), MAKEINTRESOURCEA(IDI_EXPORTER_SMALL), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    // Windows uses the handle itself and makes no copy, so the icon must live as long as the
    // window shows it.
    PostMessageA(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(theExporterDialog.smallIcon));

    SetUpTimeSlider(context);
    SetUpLoopRange(dialog, context);
    theExporterDialog.renderPreviewOpen = 0;
}
