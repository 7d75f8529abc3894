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

// The most bytes the installer's "InstallPath" may hold, its terminator included or not; a folder
// buffer needs one byte more so that the longest value is still terminated.
constexpr size_t kInstallPathBytes = 260;
constexpr size_t kInstallPathBufferSize = kInstallPathBytes + 1;

// Resource ids of the dialog and its controls.
constexpr int IDD_PREFERENCES = 185;
constexpr int IDC_PREF_INSERT_TEXTURES = 1107;
constexpr int IDC_PREF_OK = 1108;
constexpr int IDC_PREF_DITHER_TEXTURES = 1109;
constexpr int IDC_PREF_DEPTH_BUFFER = 1110;
constexpr int IDC_PREF_DEPTH_COMPLEXITY = 1112;
constexpr int IDC_PREF_NODES_GRID = 1113;
constexpr int IDC_PREF_BONES_GRID = 1114;
constexpr int IDC_PREF_SHOW_CAMERAS = 1121;
constexpr int IDC_PREF_SHOW_LIGHTS = 1122;
constexpr int IDC_PREF_SHOW_DUMMIES = 1123;
constexpr int IDC_PREF_SHOW_BOUNDING_BOXES = 1124;
constexpr int IDC_PREF_NAME_LOG = 1125;
constexpr int IDC_PREF_SYNCHRO_LOG = 1126;
constexpr int IDC_PREF_ANTIALIASING = 1127;
constexpr int IDC_PREF_SAMPLE_RATE = 1128;
constexpr int IDC_PREF_SAMPLE_RATE_TEXT = 1129;

// The preferences as the exporter holds them while it runs.
struct Preferences {
    uint32_t word = 0;
    // Frames between two bone samples; the dialog offers 1 to 5, a stored value outside that range is
    // kept as it is until the dialog's OK. Unsigned, so no stored value reads as a negative step.
    uint32_t boneSampleRate = 0;
};

// Reads the stored preferences. Returns 0 and changes nothing when the key cannot be opened for
// querying. Otherwise reads the word and the rate (a REG_DWORD of 4 bytes each) and "InstallPath" (a
// string value of at most 260 bytes) into installFolder, which has installFolderSize bytes and is
// always left terminated; a value that is missing, of another type or too long leaves its field as it
// was, and a rate of 0 counts as 1. Empties lastSaveFolder (when given) and returns 1.
int LoadPreferences(Preferences &preferences, char *installFolder, size_t installFolderSize,
                    char *lastSaveFolder);

// Creates or opens the key (non-volatile, full access) and writes the word and the rate as REG_DWORD
// values. Failures are not reported.
void SavePreferences(const Preferences &preferences);

// LoadPreferences, and when the key is missing the defaults (0x3100000F, rate 1), stored at once.
void LoadPreferencesOrDefaults(Preferences &preferences, char *installFolder, size_t installFolderSize,
                               char *lastSaveFolder);

// Runs dialog 185 modally over owner on preferences; 1 after OK (the new values are stored), 0 when
// the window was closed (the old values stay).
INT_PTR ShowPreferencesDialog(HINSTANCE instance, HWND owner, Preferences &preferences);

// The procedure of dialog 185; WM_INITDIALOG's lParam is the Preferences it shows and changes.
INT_PTR CALLBACK PreferencesDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
