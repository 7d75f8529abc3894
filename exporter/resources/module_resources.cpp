// The plug-in's resources: dialog templates, the string table and the bitmaps, published to the
// platform through KiroModuleResources.
#include <kiro_dialog_template.h>

#include "resources/exporter_dialog_template.h"
#include "resources/position_info_template.h"
#include "resources/preferences_dialog.h"
#include "resources/resource.h"

namespace {

// The Utilities panel page: logo, version text, "Run" and "Preferences".
const DialogItemTemplate rollupItems[] = {
    {"STATIC", "#130", IDC_ROLLUP_LOGO, SS_BITMAP | WS_VISIBLE, 0, 2, 1, 103, 44},
    {"STATIC", "KIRO Version 2.0", IDC_ROLLUP_VERSION, SS_CENTER | WS_VISIBLE, 0, 7, 49, 94, 8},
    {"BUTTON", "Run", IDC_RUN, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, WS_EX_CLIENTEDGE, 7, 61, 94, 16},
    {"BUTTON", "Preferences", IDC_PREFERENCES, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, WS_EX_CLIENTEDGE, 7, 80, 94,
     16},
};

// The About box: a captionless tool window filled by its picture, with one OK button.
const DialogItemTemplate aboutItems[] = {
    {"STATIC", "#131", IDC_ABOUT_PICTURE, SS_BITMAP | WS_VISIBLE, 0, 0, 0, 334, 98},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 193, 49, 50, 14},
};

// The two local templates and the four from the headers are copied here by value, but each copy
// still points to its original item array, so those arrays must live as long as the module. The
// rollup page is created visible; the About box is not and needs an explicit show. Its picture
// item has the dialog's own size, 334 by 98.
const DialogTemplate dialogs[] = {
    {IDD_ROLLUP, DS_SETFONT | WS_CHILD | WS_VISIBLE, 0, 0, 0, 108, 103, nullptr, "MS Sans Serif", 8, rollupItems,
     sizeof rollupItems / sizeof rollupItems[0]},
    {IDD_ABOUT, DS_SETFONT | WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_STATICEDGE, 0, 0, 334, 98, nullptr, "MS Sans Serif", 8,
     aboutItems, sizeof aboutItems / sizeof aboutItems[0]},
    kPreferencesDialogTemplate,
    kExporterDialogTemplate,
    kTreePageTemplate,
    kPositionInfoTemplate,
};

// Each text is paired with its id, so entries can be added without renumbering the others.
const StringTableEntry strings[] = {
    {IDS_LIB_DESCRIPTION, "Vendrel Exporter Utility For Vendrel Script."},
    {IDS_CLASS_NAME, "Vendrel Exporter"},
    {IDS_PARAMETERS, "Parameters"},
};

// The pictures stand in as plain fills of the artwork's sizes.
void PaintLogo(uint32_t *pixels, int width, int height) {
    for (int i = 0; i < width * height; ++i) pixels[i] = 0x00202840;
}

void PaintAbout(uint32_t *pixels, int width, int height) {
    for (int i = 0; i < width * height; ++i) pixels[i] = 0x00F0F0F0;
}

// Each row pairs an id and a pixel size with the painter that fills it. Size and painter must
// agree: the button glyphs use fixed coordinates for 24 by 24, and the toolbar's width of 600
// gives 600 / 24 = 25 images. The flat fills accept any size, which lets one thumb painter serve
// both the 5 by 13 and the 5 by 8 bitmap.
const BitmapResource bitmaps[] = {
    {IDB_ROLLUP_LOGO, 154, 72, 24, nullptr, PaintLogo},
    {IDB_ABOUT, 500, 159, 24, nullptr, PaintAbout},
    // The exporter window's.
    {IDB_SEEK_START, 24, 24, 8, nullptr, PaintSeekStartButton},
    {IDB_SEEK_START_LIT, 24, 24, 8, nullptr, PaintSeekStartButtonLit},
    {IDB_PLAY, 24, 24, 8, nullptr, PaintPlayButton},
    {IDB_PLAY_LIT, 24, 24, 8, nullptr, PaintPlayButtonLit},
    {IDB_PAUSE, 24, 24, 8, nullptr, PaintPauseButton},
    {IDB_PAUSE_LIT, 24, 24, 8, nullptr, PaintPauseButtonLit},
    {IDB_STOP, 24, 24, 8, nullptr, PaintStopButton},
    {IDB_STOP_LIT, 24, 24, 8, nullptr, PaintStopButtonLit},
    {IDB_SEEK_END, 24, 24, 8, nullptr, PaintSeekEndButton},
    {IDB_SEEK_END_LIT, 24, 24, 8, nullptr, PaintSeekEndButtonLit},
    {IDB_TOOLBAR, 600, 24, 8, nullptr, PaintToolbarImages},
    {IDB_SLIDER_THUMB, 5, 13, 8, nullptr, PaintSliderThumb},
    {IDB_SLIDER_CHANNEL, 512, 10, 8, nullptr, PaintSliderChannel},
    {IDB_SLIDER_SPARE, 5, 8, 8, nullptr, PaintSliderThumb},
    {IDB_PREVIEW_PLACEHOLDER, 512, 384, 8, nullptr, PaintPlaceholderImage},
};

// Same entry type as the bitmaps, but kept in its own table because icons are published
// separately.
const BitmapResource icons[] = {
    {IDI_EXPORTER_SMALL, 16, 16, 8, nullptr, PaintExporterIcon},
};

// The initialiser is positional, so each table must stay next to its own count and the pairs in
// this order.
const ModuleResources resources = {
    dialogs, sizeof dialogs / sizeof dialogs[0], strings, sizeof strings / sizeof strings[0],
    bitmaps, sizeof bitmaps / sizeof bitmaps[0], icons,   sizeof icons / sizeof icons[0],
};

}  // namespace

// C linkage keeps the exported name unmangled, and default visibility exports it even when the
// build hides symbols. The result points to static data: every call returns the same address, the
// caller must not free it, and it is valid only while the module stays loaded.
extern "C" __attribute__((visibility("default"))) const ModuleResources *KiroModuleResources(void) {
    return &resources;
}
