// The two windows beside the exporter window: the Render Preview window and the Texture Preview window.
#pragma once

#include <cstdint>

// Opens the Render Preview window at the host's render output size; the preview's frames go to it while it is
// open. The exporter window never calls it on the Materials tab or while the window is open.
void OpenRenderPreview(int width, int height);
// Closes the Render Preview window and gives the preview back to the exporter window; nothing when it is closed.
void CloseRenderPreview();
// Whether the Render Preview window is open (it may fail to open).
bool RenderPreviewIsOpen();
// Shows a 32-bit image of width by height pixels; nothing when pixels is null.
void OpenTexturePreview(const uint32_t *pixels, int width, int height);
// Closes the Texture Preview window.
void CloseTexturePreview();
