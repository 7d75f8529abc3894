// Dialog 185, "Vendrel Exporter Preferences": four groups of check boxes and the bone sampling rate,
// with OK as the only button (the close box discards the changes). Constant, so that the module's
// resource table can hold it from its static initialisation on.
#pragma once

#include <commctrl.h>
#include <kiro_dialog_template.h>

#include "resources/resource.h"

// Lays out the preferences window as constant data: shared styles first, then the controls, then
// the template that points to them and counts them with sizeof. Check boxes toggle by themselves
// when clicked, so code need only set their state at the start and read it back at the end. The
// layout itself stores no settings.
inline constexpr DWORD kPrefCheckBox = BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE;
// Leaves out the visible style. Such a box still exists and can be found by its id, so its state
// can be set and read although the user never sees it.
inline constexpr DWORD kPrefHiddenCheckBox = BS_AUTOCHECKBOX | WS_TABSTOP;
inline constexpr DWORD kPrefGroupBox = BS_GROUPBOX | WS_VISIBLE;
inline constexpr int kPrefNoId = -1;

// Each group box comes before the controls drawn inside it, and the array order is the tab order.
// The two hidden boxes keep their places in the Interface group, whose frame still spans their
// rows. The sampling rate is chosen with the slider; the field beside it is read-only, so its text
// has to be set by code, as does the slider's range.
inline constexpr DialogItemTemplate kPreferencesDialogItems[] = {
    {"BUTTON", "General Preferences", kPrefNoId, kPrefGroupBox, 0, 7, 7, 210, 116},
    {"BUTTON", "Enable Depth Buffer", IDC_PREF_DEPTH_BUFFER, kPrefCheckBox, 0, 15, 20, 194, 10},
    {"BUTTON", "Enable Depth complexity Material", IDC_PREF_DEPTH_COMPLEXITY, kPrefCheckBox, 0, 15, 34, 194, 10},
    {"BUTTON", "Display the Nodes Grid", IDC_PREF_NODES_GRID, kPrefCheckBox, 0, 15, 48, 194, 10},
    {"BUTTON", "Display the Bones Grid", IDC_PREF_BONES_GRID, kPrefCheckBox, 0, 15, 62, 194, 10},
    {"BUTTON", "Create a Name log", IDC_PREF_NAME_LOG, kPrefCheckBox, 0, 15, 76, 194, 10},
    {"BUTTON", "Create a Synchro log", IDC_PREF_SYNCHRO_LOG, kPrefCheckBox, 0, 15, 90, 194, 10},
    {"BUTTON", "Enable Antialiasing", IDC_PREF_ANTIALIASING, kPrefCheckBox, 0, 15, 104, 194, 10},
    {"BUTTON", "Interface", kPrefNoId, kPrefGroupBox, 0, 224, 7, 100, 70},
    {"BUTTON", "Show Cameras", IDC_PREF_SHOW_CAMERAS, kPrefCheckBox, 0, 232, 20, 86, 10},
    {"BUTTON", "Show Lights", IDC_PREF_SHOW_LIGHTS, kPrefCheckBox, 0, 232, 34, 86, 10},
    {"BUTTON", "Show Dummies", IDC_PREF_SHOW_DUMMIES, kPrefHiddenCheckBox, 0, 232, 48, 86, 10},
    {"BUTTON", "Show Bounding Boxes", IDC_PREF_SHOW_BOUNDING_BOXES, kPrefHiddenCheckBox, 0, 232, 62, 86, 10},
    {"BUTTON", "Materials", kPrefNoId, kPrefGroupBox, 0, 331, 7, 100, 44},
    {"BUTTON", "Insert Texture In File", IDC_PREF_INSERT_TEXTURES, kPrefCheckBox, 0, 339, 20, 88, 10},
    {"BUTTON", "Texture Dithering on Load", IDC_PREF_DITHER_TEXTURES, kPrefCheckBox, 0, 339, 34, 88, 10},
    {"BUTTON", "Bones", kPrefNoId, kPrefGroupBox, 0, 224, 82, 207, 41},
    {"STATIC", "Sampling Rate", kPrefNoId, SS_LEFT | WS_VISIBLE, 0, 232, 99, 50, 8},
    {TRACKBAR_CLASSA, nullptr, IDC_PREF_SAMPLE_RATE, TBS_AUTOTICKS | WS_TABSTOP | WS_VISIBLE, 0, 284, 95, 108, 16},
    {"EDIT", nullptr, IDC_PREF_SAMPLE_RATE_TEXT, ES_READONLY | ES_CENTER | ES_NUMBER | WS_BORDER | WS_VISIBLE, 0, 397,
     97, 26, 12},
    {"BUTTON", "OK", IDC_PREF_OK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 381, 127, 50, 14},
};

// Centred and not created visible. The rightmost group and the OK button both end at 431, which
// leaves 7 units to the width of 438.
inline constexpr DialogTemplate kPreferencesDialogTemplate = {
    IDD_PREFERENCES,
    DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    438,
    145,
    "Vendrel Exporter Preferences",
    "MS Sans Serif",
    8,
    kPreferencesDialogItems,
    sizeof kPreferencesDialogItems / sizeof kPreferencesDialogItems[0],
};
