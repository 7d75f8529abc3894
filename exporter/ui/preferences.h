// The user's preferences (the word of state/preference_bits.h and the bone sample rate) kept in the
// registry beside the installation folder, and the dialog that changes them.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "state/preference_bits.h"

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
// installation folder, which is always left terminated. A word that is missing (or not a 4-byte
// REG_DWORD) is a first use: the word becomes the default, the rate too unless one is stored, and
// both are stored. Otherwise a value that is missing, of another type or too long leaves its field as
// it was, and a rate of 0 counts as 1. Empties the last save folder and returns 1.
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
