// Resource identifiers of the plug-in: dialogs, controls, bitmaps and strings.
#pragma once

// Dialog templates.
#define IDD_ROLLUP 101
#define IDD_EXPORTER 118
#define IDD_PREFERENCES 185
#define IDD_ABOUT 186
#define IDD_POSITION_INFO 201
#define IDD_TREE_PAGE 202

// Rollup page controls.
#define IDC_ROLLUP_LOGO 1000
#define IDC_ROLLUP_VERSION 1001
#define IDC_RUN 1005
#define IDC_PREFERENCES 1006

// Exporter window controls of the template (the playback buttons are made at run time).
#define IDC_PAGES 1080
#define IDC_TIME_SLIDER 1106
#define IDC_FRAME 1111
#define IDC_FROM 1112
#define IDC_LOOP_RANGE 1113
#define IDC_TO 1114
#define IDC_SYNCHRO 1115
#define IDC_ENGINE_LABEL 1116

// The tab pages' tree view (dialog 202).
#define IDC_TREE 1120

// About box controls.
#define IDC_ABOUT_PICTURE 1010

// Preferences dialog controls.
#define IDC_PREF_INSERT_TEXTURES 1107
#define IDC_PREF_OK 1108
#define IDC_PREF_DITHER_TEXTURES 1109
#define IDC_PREF_DEPTH_BUFFER 1110
#define IDC_PREF_DEPTH_COMPLEXITY 1112
#define IDC_PREF_NODES_GRID 1113
#define IDC_PREF_BONES_GRID 1114
#define IDC_PREF_SHOW_CAMERAS 1121
#define IDC_PREF_SHOW_LIGHTS 1122
#define IDC_PREF_SHOW_DUMMIES 1123
#define IDC_PREF_SHOW_BOUNDING_BOXES 1124
#define IDC_PREF_NAME_LOG 1125
#define IDC_PREF_SYNCHRO_LOG 1126
#define IDC_PREF_ANTIALIASING 1127
#define IDC_PREF_SAMPLE_RATE 1128
#define IDC_PREF_SAMPLE_RATE_TEXT 1129

// Bitmaps.
#define IDB_ROLLUP_LOGO 130
#define IDB_ABOUT 131
// The exporter window's: the playback buttons' (normal, lit) pairs, the toolbar's images, the slider and the
// placeholder; and its small icon.
#define IDB_SEEK_START 148
#define IDB_SEEK_START_LIT 158
#define IDB_PLAY 155
#define IDB_PLAY_LIT 156
#define IDB_PAUSE 153
#define IDB_PAUSE_LIT 154
#define IDB_STOP 159
#define IDB_STOP_LIT 160
#define IDB_SEEK_END 151
#define IDB_SEEK_END_LIT 152
#define IDB_TOOLBAR 162
#define IDB_SLIDER_THUMB 233
#define IDB_SLIDER_SPARE 236
#define IDB_SLIDER_CHANNEL 235
#define IDB_PREVIEW_PLACEHOLDER 237
#define IDI_EXPORTER_SMALL 219

// String table.
#define IDS_LIB_DESCRIPTION 1
#define IDS_CATEGORY 2  // not in the table: the category is a null pointer
#define IDS_CLASS_NAME 3
#define IDS_PARAMETERS 4
