// Dialog 201, the Bones page's "Position and Orientation Informations" window: two group boxes of read-only,
// right-aligned number fields.
#pragma once

#include <kiro_dialog_template.h>

#include "resources/resource.h"

// Lays out a small window with a position group of three fields and an orientation group of four.
// The ids name only the value fields, so code can fill those, while captions and group boxes share
// -1. The item array feeds the template below, which counts it with sizeof.
#define IDC_POSITION_X 1119
// The ids skip 1120, so the position fields cannot be reached by counting up from the first.
#define IDC_POSITION_Y 1121
#define IDC_POSITION_Z 1122
#define IDC_ORIENTATION_X 1123
#define IDC_ORIENTATION_Y 1124
#define IDC_ORIENTATION_Z 1125
#define IDC_ORIENTATION_ANGLE 1126

// There is no tab stop, so the Tab key passes over these fields; long values can still be scrolled
// sideways.
inline constexpr DWORD kPositionField = ES_RIGHT | ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE;
inline constexpr DWORD kPositionLabel = SS_LEFT | WS_VISIBLE;

// Position rows are 16 units apart and orientation rows 14, so that four rows fit a box of the
// same height: the last field ends at 60 + 12 = 72, the box at 80.
inline constexpr DialogItemTemplate kPositionInfoItems[] = {
    {"BUTTON", "Position", -1, BS_GROUPBOX | WS_VISIBLE, 0, 7, 7, 114, 73},
    {"STATIC", "X :", -1, kPositionLabel, 0, 14, 22, 14, 8},
    {"EDIT", "", IDC_POSITION_X, kPositionField, 0, 32, 20, 80, 12},
    {"STATIC", "Y :", -1, kPositionLabel, 0, 14, 38, 14, 8},
    {"EDIT", "", IDC_POSITION_Y, kPositionField, 0, 32, 36, 80, 12},
    {"STATIC", "Z :", -1, kPositionLabel, 0, 14, 54, 14, 8},
    {"EDIT", "", IDC_POSITION_Z, kPositionField, 0, 32, 52, 80, 12},
    {"BUTTON", "Orientation", -1, BS_GROUPBOX | WS_VISIBLE, 0, 129, 7, 118, 73},
    {"STATIC", "X :", -1, kPositionLabel, 0, 136, 20, 14, 8},
    {"EDIT", "", IDC_ORIENTATION_X, kPositionField, 0, 158, 18, 80, 12},
    {"STATIC", "Y :", -1, kPositionLabel, 0, 136, 34, 14, 8},
    {"EDIT", "", IDC_ORIENTATION_Y, kPositionField, 0, 158, 32, 80, 12},
    {"STATIC", "Z :", -1, kPositionLabel, 0, 136, 48, 14, 8},
    {"EDIT", "", IDC_ORIENTATION_Z, kPositionField, 0, 158, 46, 80, 12},
    {"STATIC", "Angle", -1, kPositionLabel, 0, 136, 62, 20, 8},
    {"EDIT", "", IDC_ORIENTATION_ANGLE, kPositionField, 0, 158, 60, 80, 12},
};

// Not created visible, so code must show it. The size leaves a 7 unit margin: 129 + 118 + 7 = 254
// across and 7 + 73 + 7 = 87 down.
inline constexpr DialogTemplate kPositionInfoTemplate = {IDD_POSITION_INFO,
                                                         DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                                         0,
                                                         0,
                                                         0,
                                                         254,
                                                         87,
                                                         "Position and Orientation Informations",
                                                         "MS Sans Serif",
                                                         8,
                                                         kPositionInfoItems,
                                                         sizeof kPositionInfoItems / sizeof kPositionInfoItems[0]};
