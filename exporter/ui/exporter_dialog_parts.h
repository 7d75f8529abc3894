// The exporter window's message handlers, one concern per file, called by ExporterDlgProc.
#pragma once

#include <commctrl.h>
#include <windows.h>

#include <cstdint>

#include "engine_access.h"
#include "state/export_context.h"

// WM_INITDIALOG: the keyframer, preferences, preview, timer, toolbar, tabs, status bar, buttons, caption and
// slider, in that order.
void OpenExporterDialog(HWND dialog);
// WM_CLOSE and ID_CLOSE: the teardown in its fixed order, then the dialog ends with 0.
void CloseExporterDialog(HWND dialog);
// WM_DESTROY: every bitmap the window loaded or made goes.
void DeleteExporterBitmaps();

// WM_TIMER: one preview frame and the read-outs.
void ExporterTimerTick(HWND dialog);

// TCN_SELCHANGE of the tab control.
void SwitchExporterTab(HWND dialog);
// Creates the page of a tab in the tab control, placed at the page origin, and shows it.
void CreateExporterPage(int tab);

// Client-area mouse messages and the loss of the capture; 1 when the message was one of the handled ones.
int ExporterMouse(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The held buttons follow the real ones in both preview windows, whether or not the window moves a camera:
// a button-up clears its bit (the capture is given back with the last one), a move keeps only the buttons its
// key state still holds, and a window that loses the capture to another ends the drag. 1 when the message was
// one of these three.
int FollowMouseButtons(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A button pressed in window: the window captures the mouse, the point becomes current and the bit is held.
void PressMouseButton(HWND window, uint32_t bit, LPARAM point);
// The mouse's move of a preview camera by (dx, dy) pixels with the buttons held (1 left, 2 right, 4 middle):
// the first of right (distance), left (pan) and middle (orbit angles) acts. Shared with the Render Preview window.
void DragPreviewCamera(Camera *camera, PreviewOrbit &orbit, uint32_t buttons, int32_t dx, int32_t dy);

// Bitmaps: loads the slider bitmaps and the placeholder, and the playback pairs with their masks (host 3).
void LoadSliderBitmaps();
void LoadPlaybackBitmaps();
// Host 3: the mask of a playback button from its normal bitmap's key colour (the top-left pixel): 1 where the
// normal bitmap has it; both bitmaps then turn black there. pixels hold count words each; mask one byte a pixel.
void MakeButtonMask(uint32_t *normal, uint32_t *lit, uint8_t *mask, size_t count);
// WM_DRAWITEM of a playback button.
void DrawPlaybackButton(const DRAWITEMSTRUCT &item);
// NM_CUSTOMDRAW of the time slider: the answer to put in DWLP_MSGRESULT.
LRESULT DrawTimeSlider(const NMCUSTOMDRAW &draw);
// WM_PAINT: the placeholder over the preview area while the Render Preview window is open.
void PaintPreviewPlaceholder(HWND dialog);
