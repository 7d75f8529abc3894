// The toolbars' templates and their creation with the button states of the current tab and modes.
#include "ui/toolbar.h"

#include <commctrl.h>

#include "engine_access.h"
#include "state/exporter_utility.h"
#include "state/module_handle.h"
#include "ui/exporter_dialog.h"
#include "ui/preferences.h"

namespace {

// Builds either of two toolbars from a constant button table and then corrects its check marks to
// match the current state. Both creators go through Build, which replaces the one toolbar handle
// kept in theExporterDialog, so the two never exist side by side. The tables carry the default
// checks, and the creators send messages just for what differs from them or has no default.
constexpr int kImageCount = 25;
constexpr int kImageSize = 24;
constexpr DWORD kToolbarStyle = WS_CHILD | TBSTYLE_TRANSPARENT | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS;

// TBBUTTON holds the state before the style, the reverse of the parameters here; both are bytes,
// so a swap would compile unnoticed.
constexpr TBBUTTON Button(int image, int command, BYTE style, BYTE state = TBSTATE_ENABLED) {
    return TBBUTTON{image, command, state, style, {}, 0, 0};
}
constexpr TBBUTTON Separator() { return TBBUTTON{0, 0, 0, TBSTYLE_SEP, {}, 0, 0}; }

// Neighbouring CHECKGROUP buttons form one group, ended by a separator, in which checking one
// unchecks the others. Moving a separator therefore changes which buttons exclude each other.
const TBBUTTON kMainToolbar[] = {
    Button(0, ID_SAVE_SCENE, TBSTYLE_BUTTON),
    Button(1, ID_CLOSE, TBSTYLE_BUTTON),
    Separator(),
    Button(2, ID_PREVIEW_CAMERA, TBSTYLE_CHECK),
    Button(3, ID_FRAME_VIEW, TBSTYLE_BUTTON),
    Button(23, ID_RENDER_PREVIEW, TBSTYLE_BUTTON),
    Button(4, ID_TOGGLE_GRID, TBSTYLE_CHECK),
    Separator(),
    Button(5, ID_SHADE_UNLIT, TBSTYLE_CHECKGROUP),
    Button(6, ID_SHADE_FLAT, TBSTYLE_CHECKGROUP),
    Button(7, ID_SHADE_GOURAUD, TBSTYLE_CHECKGROUP, TBSTATE_ENABLED | TBSTATE_CHECKED),
    Separator(),
    Button(8, ID_RENDER_POINTS, TBSTYLE_CHECKGROUP),
    Button(9, ID_RENDER_WIRE, TBSTYLE_CHECKGROUP),
    Button(10, ID_RENDER_SOLID, TBSTYLE_CHECKGROUP),
    Button(11, ID_RENDER_TEXTURED, TBSTYLE_CHECKGROUP, TBSTATE_ENABLED | TBSTATE_CHECKED),
    Separator(),
    Button(20, ID_PREFERENCES, TBSTYLE_BUTTON),
    Button(19, ID_HELP, TBSTYLE_BUTTON),
    Button(21, ID_ABOUT, TBSTYLE_BUTTON),
    Separator(),
};

const TBBUTTON kMaterialsToolbar[] = {
    Button(12, ID_SHAPE_BOX, TBSTYLE_CHECKGROUP, TBSTATE_ENABLED | TBSTATE_CHECKED),
    Button(13, ID_SHAPE_SPHERE, TBSTYLE_CHECKGROUP),
    Button(14, ID_SHAPE_CYLINDER, TBSTYLE_CHECKGROUP),
    Separator(),
    Button(15, ID_SPIN_VIEW1, TBSTYLE_CHECK),
    Button(16, ID_SPIN_VIEW2, TBSTYLE_CHECK),
    Button(17, ID_SPIN_VIEW3, TBSTYLE_CHECK),
    Button(18, ID_SPIN_VIEW4, TBSTYLE_CHECK),
    Separator(),
    Button(20, ID_PREFERENCES, TBSTYLE_BUTTON),
    Button(19, ID_HELP, TBSTYLE_BUTTON),
    Button(21, ID_ABOUT, TBSTYLE_BUTTON),
    Separator(),
    Button(24, ID_TEXTURE_PREVIEW, TBSTYLE_BUTTON),
};

// The stored handle is overwritten even when creation fails, so it becomes null rather than naming
// the destroyed toolbar. IsWindow covers a toolbar that already went away with its parent.
HWND Build(HWND dialog, const TBBUTTON *buttons, int count) {
    if (theExporterDialog.toolbar && IsWindow(theExporterDialog.toolbar)) DestroyWindow(theExporterDialog.toolbar);
    theExporterDialog.toolbar =
        CreateToolbarEx(dialog, kToolbarStyle, 0, kImageCount, GetModuleHandleOfPlugin(), IDB_TOOLBAR, buttons, count,
                        kImageSize, kImageSize, kImageSize, kImageSize, sizeof(TBBUTTON));
    if (theExporterDialog.toolbar) SendMessageA(theExporterDialog.toolbar, TB_AUTOSIZE, 0, 0);
    return theExporterDialog.toolbar;
}

// Changes the button's look alone: TB_CHECKBUTTON sends no WM_COMMAND, so restoring a state does
// not run the command again.
void Check(HWND toolbar, int command, bool on) {
    SendMessageA(toolbar, TB_CHECKBUTTON, static_cast<WPARAM>(command), MAKELPARAM(on ? TRUE : FALSE, 0));
}

}  // namespace

int CreateExporterToolbar(HWND dialog) {
    HWND toolbar = Build(dialog, kMainToolbar, sizeof kMainToolbar / sizeof kMainToolbar[0]);
    if (!toolbar) return 0;
    const ExportContext *context = theExportContext;
    // Without a context the preferences count as 0, which leaves the camera and grid buttons
    // unchecked.
    const uint32_t preferences = context ? context->preferences : 0;
    Check(toolbar, ID_PREVIEW_CAMERA, context && context->mouseCamera != 0);
    // The main scene's only camera is its own "PCamera": there is nothing to switch to.
    if (context && context->mainScene && GetSceneNumberOfCameras(context->mainScene) == 1)
        SendMessageA(toolbar, TB_ENABLEBUTTON, ID_PREVIEW_CAMERA, MAKELPARAM(FALSE, 0));
    // Any tab but Nodes takes the bones bit, the same choice the grid command makes, so the button
    // shows the bit that a press will flip.
    const uint32_t gridBit = theExporterDialog.currentTab == TAB_NODES ? PREF_NODES_GRID : PREF_BONES_GRID;
    Check(toolbar, ID_TOGGLE_GRID, (preferences & gridBit) != 0);
    // These are the values the render commands store. With 0x300000 the wire button is checked,
    // and its group drops the template's check on textured.
    switch (theExporterDialog.renderMode) {
    case 0x100000: Check(toolbar, ID_RENDER_POINTS, true); break;
    case 0x300000: Check(toolbar, ID_RENDER_WIRE, true); break;
    case 0x700000: Check(toolbar, ID_RENDER_SOLID, true); break;
    default: break;  // textured: checked in the template
    }
    switch (theExporterDialog.shadeMode) {
    case 1: Check(toolbar, ID_SHADE_UNLIT, true); break;
    case 3: Check(toolbar, ID_SHADE_FLAT, true); break;
    default: break;  // Gouraud: checked in the template
    }
    return 1;
}

int CreateMaterialsToolbar(HWND dialog) {
    HWND toolbar = Build(dialog, kMaterialsToolbar, sizeof kMaterialsToolbar / sizeof kMaterialsToolbar[0]);
    if (!toolbar) return 0;
    const int spins[] = {ID_SPIN_VIEW1, ID_SPIN_VIEW2, ID_SPIN_VIEW3, ID_SPIN_VIEW4};
    // Bit i belongs to spin button i + 1: a mask of 0x5 checks the first and third and leaves the
    // second and fourth unchecked.
    for (int i = 0; i < 4; ++i) Check(toolbar, spins[i], (theExporterDialog.spinMask >> i) & 1);
    const int shapes[] = {ID_SHAPE_BOX, ID_SHAPE_SPHERE, ID_SHAPE_CYLINDER};
    // The shape indexes the array, so a value outside 0 to 2 is skipped and the template's box
    // stays checked.
    if (theExporterDialog.materialShape >= 0 && theExporterDialog.materialShape < 3)
        Check(toolbar, shapes[theExporterDialog.materialShape], true);
    return 1;
}
