// What the exporter window asks of the live preview, the scene export, the number formatter, the shell and the
// drawing calls: a table of functions, so that the window can be driven without them and a test can watch it.
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine_access.h"

struct ExporterDialogServices {
    // The live preview: build it in the window (1, or 0 when its render target cannot be made), draw one frame,
    // drive playback, tear it down, frame the camera, the material-preview shape and the marker meshes.
    int (*createPreview)(int x, int y, int width, int height, HWND window);
    void (*renderPreviewFrame)(int materialMode, int bonesMode, uint32_t spinMask);
    void (*controlPlayback)(int command, int materialPreview);
    void (*releasePreview)();
    void (*framePreviewScene)();
    void (*framePreviewMesh)(EngineMesh *mesh);
    void (*setMaterialPreviewShape)(int shape);
    void (*applyMarkerMeshVisibility)();
    // The scene file, written in mode 0 (asks for a file name).
    int (*exportScene)(int mode);
    // value with decimals digits after the point ("%f" when negative) into text of size bytes; returns text.
    char *(*formatFloat)(double value, char *text, size_t size, int decimals);
    // Opens a document with the shell's default verb.
    void (*openDocument)(HWND owner, const char *path);
    // The host's render output size.
    void (*renderOutputSize)(int *width, int *height);
    // Copies a bitmap unchanged into rect of a device context (raster operation SRCCOPY, SRCAND or SRCPAINT).
    void (*drawBitmap)(HDC dc, const RECT &rect, HBITMAP bitmap, uint32_t rasterOperation);
    // Copies a bitmap into the window's client area at (x, y).
    void (*drawBitmapInWindow)(HWND window, int x, int y, HBITMAP bitmap);
    // The pixels of a bitmap as 0x00RRGGBB words, rows top to bottom: read into pixels (count words) and
    // written back; 0 when the bitmap is not count pixels large.
    int (*readBitmap)(HBITMAP bitmap, uint32_t *pixels, size_t count);
    int (*writeBitmap)(HBITMAP bitmap, const uint32_t *pixels, size_t count);
    // A width by height monochrome bitmap from one bit per pixel (nonzero: 1), rows top to bottom.
    HBITMAP (*createMask)(int width, int height, const uint8_t *bits);
};

// The table the window uses; a test may put its own functions in place and restore the defaults.
extern ExporterDialogServices theExporterDialogServices;
// The defaults: the plug-in's own functions.
ExporterDialogServices DefaultExporterDialogServices();
