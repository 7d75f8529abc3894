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

// About box controls.
#define IDC_ABOUT_PICTURE 1010

// Bitmaps.
#define IDB_ROLLUP_LOGO 130
#define IDB_ABOUT 131

// String table.
#define IDS_LIB_DESCRIPTION 1
#define IDS_CATEGORY 2  // not in the table: the category is a null pointer
#define IDS_CLASS_NAME 3
#define IDS_PARAMETERS 4
