// What the two preview windows share: their class, registered once, and their top-level window.
#pragma once

#include <windows.h>

// Registers the class on first use (CS_DBLCLKS, the application icon, the arrow cursor, a black brush); false
// when it cannot be registered.
bool RegisterPreviewClass(const char *name, WNDPROC procedure, bool &registered);
// A visible top-level window whose client area is width by height, with the module's small icon (kept in icon,
// to be destroyed with DestroyPreviewWindow); null when it cannot be made.
HWND CreatePreviewWindow(const char *className, const char *title, int width, int height, HICON &icon);
// Destroys the window and its small icon.
void DestroyPreviewWindow(HWND &window, HICON &icon);

// The Render Preview window's client height for a render output of width by height pixels and image aspect:
// the height itself when the image fills it exactly, else 4/3 of the rendered image's height.
int RenderPreviewClientHeight(int width, int height, float aspect);
