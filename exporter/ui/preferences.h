// The user's preferences: the option word and the bone sample rate, kept in the registry beside the
// installation folder, and the dialog that changes them.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// Bits of the preference word; the exporter sets no others.
constexpr uint32_t PREF_NODES_GRID = 0x1;
constexpr uint32_t PREF_BONES_GRID = 0x2;
constexpr uint32_t PREF_SHOW_LIGHTS = 0x4;
constexpr uint32_t PREF_SHOW_CAMERAS = 0x8;
constexpr uint32_t PREF_SHOW_DUMMIES = 0x10;
constexpr uint32_t PREF_SHOW_BOUNDING_BOXES = 0x20;
constexpr uint32_t PREF_LOGS = 0x400;
constexpr uint32_t PREF_DEPTH_BUFFER = 0x1000000;
constexpr uint32_t PREF_DEPTH_COMPLEXITY = 0x2000000;
constexpr uint32_t PREF_ANTIALIASING = 0x4000000;
constexpr uint32_t PREF_INSERT_TEXTURES = 0x10000000;
constexpr uint32_t PREF_DITHER_TEXTURES = 0x20000000;

// Grids, light and camera markers, depth buffer, embedded and dithered textures.
constexpr uint32_t kDefaultPreferences = 0x3100000F;
constexpr uint32_t kDefaultBoneSampleRate = 1;

// Registry key under HKEY_CURRENT_USER and its values.
constexpr const char *kPreferencesKey = "Software\\Vendrel\\Vendrel Exporter";
constexpr const char *kPreferencesValue = "KiroPreferences";
constexpr const char *kBoneSampleRateValue = "KiroBoneSampleRate";
constexpr const char *kInstallPathValue = "InstallPath";

// The most bytes the installer's "InstallPath" may hold, its terminator included or not; the folder
// has one byte more so that the longest value is still terminated.
constexpr size_t kInstallPathBytes = 260;

// Reads the stored preferences into theExportContext. Returns 0 and changes nothing when the key
// cannot be opened for querying (or there is no context). Otherwise reads the word and the rate (a
// REG_DWORD of 4 bytes each) and "InstallPath" (a string value of at most 260 bytes) into the
// installation folder, which is always left terminated; a value that is missing, of another type or
// too long leaves its field as it was, and a rate of 0 counts as 1. Empties the last save folder and
// returns 1.
int LoadPreferences();

// Creates or opens the key (non-volatile, full access) and writes the context's word and rate as
// REG_DWORD values. Failures are not reported.
void SavePreferences();

// LoadPreferences, and when the key is missing the defaults (0x3100000F, rate 1), stored at once: what
// the preview dialog and the rollup's "Preferences" do before they use the preferences.
void LoadPreferencesOrDefaults();

// Runs dialog 185 of module modally over owner, on the context's preferences; 1 after OK (the new
// values are stored), 0 when the window was closed (the old values stay), -1 when it cannot run.
INT_PTR ShowPreferencesDialog(HINSTANCE module, HWND owner);

// The procedure of dialog 185.
INT_PTR CALLBACK PreferencesDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
