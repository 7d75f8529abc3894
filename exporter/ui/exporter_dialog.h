// The exporter window (dialog 118): its run-time controls, its module-wide state and its dialog procedure.
// The template's controls and the window's bitmaps are named in resources/resource.h.
#pragma once

#include <commctrl.h>
#include <windows.h>

#include <cstdint>

#include "engine_access.h"
#include "resources/resource.h"

// Controls made at run time: the playback buttons.
#define IDC_SEEK_START 20000
#define IDC_PLAY 20001
#define IDC_PAUSE 20002
#define IDC_STOP 20003
#define IDC_SEEK_END 20004

// The preview's window timer.
#define IDT_PREVIEW 20100

// Tabs.
enum : int32_t { TAB_NODES = 0, TAB_BONES = 1, TAB_MATERIALS = 2, TAB_LOG = 3 };

constexpr int kPlaybackButtonCount = 5;

// The one exporter window's state; reset every time the window opens.
struct ExporterDialogState {
    int32_t currentTab;
    int32_t currentPage;  // the tab whose page exists
    HWND page;
    HWND tabControl;
    HWND toolbar;
    HWND timeSlider;
    HWND statusBar;
    RECT pageOrigin;  // left and top place every page in the tab control
    int32_t playing;  // IDC_PLAY drawn lit
    int32_t paused;   // IDC_PAUSE drawn lit
    int32_t renderPreviewOpen;
    uint32_t shadeMode;                         // 1, 3 or 7
    uint32_t renderMode;                        // 0x100000, 0x300000, 0x700000 or 0x7800000
    int32_t materialShape;                      // 0 box, 1 sphere, 2 cylinder
    uint32_t spinMask;                          // bit i: quadrant i + 1 spins
    Camera *savedSceneCamera;                   // the main scene's active camera before the mouse camera took over
    float currentTime;                          // seconds, refreshed every tick
    int32_t totalTime;                          // hundredths of a second
    HBITMAP playback[kPlaybackButtonCount][2];  // (normal, lit) by button id - IDC_SEEK_START
    HBITMAP masks[kPlaybackButtonCount];        // host 3 only
    HBITMAP sliderThumb;
    HBITMAP sliderChannel;
    HBITMAP sliderSpare;
    HBITMAP placeholder;
    HICON smallIcon;  // the window's own copy, destroyed with it
};

extern ExporterDialogState theExporterDialog;

// The exporter window's procedure: 1 for a handled message, 0 otherwise (WM_TIMER 0; WM_PAINT the default
// window procedure's result).
INT_PTR CALLBACK ExporterDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Writes "X: %s", "Y: %s" and "Z: %s" (two decimals) into parts 0 to 2 of the window's status bar.
void ShowPositionInfo(float x, float y, float z);
