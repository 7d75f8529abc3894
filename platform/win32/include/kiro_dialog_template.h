/* Win32 stand-in extension: a module's resources (dialog templates, strings, bitmaps, icons) as C tables. */
#ifndef KIRO_WIN32_KIRO_DIALOG_TEMPLATE_H
#define KIRO_WIN32_KIRO_DIALOG_TEMPLATE_H

#include <windows.h>

/*
 * A module has no resource section here: it describes its resources in these tables and publishes them by
 * exporting ONE C function, KiroModuleResources, that returns its table. LoadLibraryA looks it up when it loads
 * the module; code linked into a program (unit tests of the plug-in's code) registers its table instead with
 * RegisterModuleResources. Dialog templates read as a resource script's DIALOG statements: positions and sizes
 * in dialog units, the class of each control by name.
 */

/* One control of a dialog template. className is a window class name ("BUTTON", "STATIC", "EDIT",
   "msctls_trackbar32", "SysTreeView32", ...); text is its window text, NULL for none. A "STATIC" with SS_BITMAP
   (or SS_ICON) names its picture as "#<id>" of the same module and is sized to it. WS_CHILD is implied; every
   other style is taken as written, as in a compiled template: a control without WS_VISIBLE is hidden (a resource
   script adds WS_VISIBLE unless told NOT WS_VISIBLE; these tables do not). */
typedef struct DialogItemTemplate {
    const char *className;
    const char *text;
    int id;
    DWORD style;
    DWORD exStyle;
    short x;
    short y;
    short cx;
    short cy;
} DialogItemTemplate;

/* One dialog: its resource id, styles, position and client size in dialog units, caption (NULL for none), font
   (recorded; the base units are fixed) and controls in creation order. */
typedef struct DialogTemplate {
    int id;
    DWORD style;
    DWORD exStyle;
    short x;
    short y;
    short cx;
    short cy;
    const char *caption;
    const char *fontName;
    WORD fontSize;
    const DialogItemTemplate *items;
    size_t itemCount;
} DialogTemplate;

/* One string of the string table. */
typedef struct StringTableEntry {
    UINT id;
    const char *text;
} StringTableEntry;

/* Fills a zeroed width by height picture of 0x00RRGGBB pixels, rows top-down. */
typedef void (*BitmapPainter)(uint32_t *pixels, int width, int height);

/* One bitmap or icon: its size, the depth of the original picture (reported to GDI callers), and its pixels
   (0x00RRGGBB, rows top-down, width * height of them) or, when pixels is NULL, a painter that draws them. */
typedef struct BitmapResource {
    int id;
    int width;
    int height;
    WORD bitsPerPixel;
    const uint32_t *pixels;
    BitmapPainter paint;
} BitmapResource;

typedef struct ModuleResources {
    const DialogTemplate *dialogs;
    size_t dialogCount;
    const StringTableEntry *strings;
    size_t stringCount;
    const BitmapResource *bitmaps;
    size_t bitmapCount;
    const BitmapResource *icons;
    size_t iconCount;
} ModuleResources;

/* The one function a module exports to publish its resources. */
typedef const ModuleResources *(*KiroModuleResourcesFunc)(void);
#define KIRO_MODULE_RESOURCES_SYMBOL "KiroModuleResources"

KIRO_WIN32_BEGIN_DECLS

/* Binds a resource table to a module handle for code linked into the program. With instance NULL a new pseudo
   module handle is made and returned; with a handle (a pseudo module or a loaded one) its table is replaced.
   The table must outlive its use. NULL for a handle that is not a module. */
KIRO_WIN32_API HINSTANCE RegisterModuleResources(HINSTANCE instance, const ModuleResources *resources);
/* Forgets a pseudo module made by RegisterModuleResources; FALSE for any other handle. */
KIRO_WIN32_API BOOL UnregisterModuleResources(HINSTANCE instance);

KIRO_WIN32_END_DECLS

#endif /* KIRO_WIN32_KIRO_DIALOG_TEMPLATE_H */
