// Dialog 118, the exporter window, and dialog 202, the tree page of its tabs. Constant, so that the module's
// resource table can hold them from its static initialisation on.
#pragma once

#include <commctrl.h>
#include <kiro_dialog_template.h>

#include "resources/resource.h"

// Describes two dialogs as constant data and declares the functions that paint the window's
// pictures. Each dialog is an array of controls followed by a template that points to the array
// and takes its length from sizeof, so an added control is counted without further edits. The
// array must come before its template for that reason. module_resources.cpp copies both templates
// into its dialog table and puts the painters into its bitmap and icon tables.
inline constexpr DWORD kExporterNumber = ES_NUMBER | ES_RIGHT | WS_BORDER | WS_VISIBLE | WS_TABSTOP;
// Shared by the captions, which therefore cannot be told apart by id.
inline constexpr int kExporterNoId = -1;

// The array order is also the tab order. Captions sit at y 290 and their fields at 299. Frame adds
// the read-only style to the number style, while From and To stay editable; Synchro leaves out the
// tab stop and the digits-only style. The digits-only style limits typing, not text set by code.
inline constexpr DialogItemTemplate kExporterDialogItems[] = {
    {WC_TABCONTROLA, "", IDC_PAGES, WS_VISIBLE | WS_TABSTOP, 0, 7, 24, 160, 294},
    {TRACKBAR_CLASSA, "", IDC_TIME_SLIDER, TBS_BOTH | TBS_ENABLESELRANGE | WS_VISIBLE | WS_TABSTOP, 0, 171, 270, 346,
     20},
    {"STATIC", "Frame", kExporterNoId, SS_LEFT | WS_VISIBLE, 0, 337, 290, 34, 8},
    {"EDIT", "", IDC_FRAME, kExporterNumber | ES_READONLY, 0, 337, 299, 34, 12},
    {"STATIC", "From", kExporterNoId, SS_LEFT | WS_VISIBLE, 0, 379, 290, 34, 8},
    {"EDIT", "", IDC_FROM, kExporterNumber, 0, 379, 299, 34, 12},
    {"STATIC", "To", kExporterNoId, SS_LEFT | WS_VISIBLE, 0, 419, 290, 34, 8},
    {"EDIT", "", IDC_TO, kExporterNumber, 0, 419, 299, 34, 12},
    {"BUTTON", "", IDC_LOOP_RANGE, BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP, 0, 457, 299, 10, 10},
    {"STATIC", "Synchro", kExporterNoId, SS_LEFT | WS_VISIBLE, 0, 471, 290, 40, 8},
    {"EDIT", "", IDC_SYNCHRO, ES_RIGHT | ES_READONLY | WS_BORDER | WS_VISIBLE, 0, 471, 299, 40, 12},
    {"STATIC", "Vendrel 3D Engine", IDC_ENGINE_LABEL, SS_LEFT | WS_VISIBLE, 0, 448, 262, 61, 8},
};

// Sizes are in dialog units, so pixels depend on the font named here. The slider ends at 171 + 346
// = 517, inside the width of 522. The caption text is null although the style has a title bar.
inline constexpr DialogTemplate kExporterDialogTemplate = {
    IDD_EXPORTER,
    DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
    0,
    0,
    0,
    522,
    327,
    nullptr,
    "MS Sans Serif",
    8,
    kExporterDialogItems,
    sizeof kExporterDialogItems / sizeof kExporterDialogItems[0]};

// The tree leaves one unit free on each side, 1 + 154 + 1 = 156, and takes the page's full height.
inline constexpr DialogItemTemplate kTreePageItems[] = {
    {WC_TREEVIEWA, "", IDC_TREE,
     TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_FULLROWSELECT | TVS_DISABLEDRAGDROP | WS_BORDER |
         WS_VISIBLE | WS_TABSTOP,
     0, 1, 0, 154, 266},
};

// A child page with the control style, so that keyboard navigation can pass into it from the
// parent dialog. It is not created visible and must be shown by code. Its 156 by 266 units fit
// within the 160 by 294 tab control.
inline constexpr DialogTemplate kTreePageTemplate = {IDD_TREE_PAGE,
                                                     DS_SETFONT | DS_CONTROL | WS_CHILD,
                                                     0,
                                                     0,
                                                     0,
                                                     156,
                                                     266,
                                                     nullptr,
                                                     "MS Sans Serif",
                                                     8,
                                                     kTreePageItems,
                                                     sizeof kTreePageItems / sizeof kTreePageItems[0]};

// Painters of the window's bitmaps and icon, drawn at the artwork's sizes with its key colours.
void PaintSeekStartButton(uint32_t *pixels, int width, int height);
void PaintSeekStartButtonLit(uint32_t *pixels, int width, int height);
void PaintPlayButton(uint32_t *pixels, int width, int height);
void PaintPlayButtonLit(uint32_t *pixels, int width, int height);
void PaintPauseButton(uint32_t *pixels, int width, int height);
void PaintPauseButtonLit(uint32_t *pixels, int width, int height);
void PaintStopButton(uint32_t *pixels, int width, int height);
void PaintStopButtonLit(uint32_t *pixels, int width, int height);
void PaintSeekEndButton(uint32_t *pixels, int width, int height);
void PaintSeekEndButtonLit(uint32_t *pixels, int width, int height);
// The width should be a multiple of 24; a remainder would become a cut-off last image.
void PaintToolbarImages(uint32_t *pixels, int width, int height);
// Works for any size, and two bitmaps of different heights use it.
void PaintSliderThumb(uint32_t *pixels, int width, int height);
void PaintSliderChannel(uint32_t *pixels, int width, int height);
void PaintPlaceholderImage(uint32_t *pixels, int width, int height);
void PaintExporterIcon(uint32_t *pixels, int width, int height);
