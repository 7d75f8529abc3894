// Preferences in the registry: two REG_DWORD values written by the exporter and the installer's
// "InstallPath", which the exporter only reads.
#include <cstring>

#include "state/export_context.h"
#include "ui/preferences.h"

namespace {

// A REG_DWORD of exactly 4 bytes; anything else leaves value as it was and answers false.
bool QueryDword(HKEY key, const char *name, uint32_t &value) {
    DWORD type = REG_NONE;
    DWORD read = 0;
    DWORD size = sizeof read;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE *>(&read), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof read) {
        return false;
    }
    value = read;
    return true;
}

// "InstallPath" as a string of at most 260 bytes. The registry adds no terminator to what it hands
// back, so the read goes to a buffer one byte larger and is terminated there; the folder is replaced
// only by a whole value that fits it.
void QueryInstallPath(HKEY key, char *folder, size_t folderSize) {
    char buffer[kInstallPathBytes + 1];
    DWORD type = REG_NONE;
    DWORD size = kInstallPathBytes;
    if (RegQueryValueExA(key, kInstallPathValue, nullptr, &type, reinterpret_cast<BYTE *>(buffer), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ || size > kInstallPathBytes) {
        return;
    }
    buffer[size] = '\0';
    const size_t length = std::strlen(buffer);
    if (length + 1 > folderSize) return;
    std::memcpy(folder, buffer, length + 1);
}

}  // namespace

static_assert(sizeof ExportContext::installPath > kInstallPathBytes,
              "the installation folder holds the longest value and its terminator");

int LoadPreferences() {
    ExportContext *context = theExportContext;
    if (context == nullptr) return 0;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kPreferencesKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 0;
    // The installer makes the key for its folder, so a key without a word is a first use all the same:
    // the defaults are used and stored, and the rate is the default unless one was stored.
    const bool word = QueryDword(key, kPreferencesValue, context->preferences);
    const bool rate = QueryDword(key, kBoneSampleRateValue, context->boneSampleRate);
    if (!word) {
        context->preferences = kDefaultPreferences;
        if (!rate) context->boneSampleRate = kDefaultBoneSampleRate;
    }
    if (context->boneSampleRate == 0) context->boneSampleRate = 1;
    QueryInstallPath(key, context->installPath, sizeof context->installPath);
    context->lastSaveFolder[0] = '\0';
    RegCloseKey(key);
    if (!word) SavePreferences();
    return 1;
}

void SavePreferences() {
    const ExportContext *context = theExportContext;
    if (context == nullptr) return;
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kPreferencesKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, &disposition) != ERROR_SUCCESS) {
        return;
    }
    const DWORD word = context->preferences;
    const DWORD rate = context->boneSampleRate;
    RegSetValueExA(key, kPreferencesValue, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&word), sizeof word);
    RegSetValueExA(key, kBoneSampleRateValue, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&rate), sizeof rate);
    RegCloseKey(key);
}

void LoadPreferencesOrDefaults() {
    if (theExportContext == nullptr || LoadPreferences()) return;
    theExportContext->preferences = kDefaultPreferences;
    theExportContext->boneSampleRate = kDefaultBoneSampleRate;
    SavePreferences();
}
