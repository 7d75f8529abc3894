// The parameter file's C functions: a read file kept behind PlayerParameters, its texts valid while it lives.
#include <new>

#include "kiro/player.h"
#include "settings/parameter_file.h"

// Gives C callers the C++ parameter reader behind an opaque handle. ReadPlayerParameters allocates
// it, ChangePlayerParameters reads more lines into it, the getters look into it and
// FreePlayerParameters deletes it. A line that cannot be read fails no call but becomes a note, so
// a status tells only of bad arguments or lack of memory. The getters' texts point into the
// handle's own strings, so fetch them again after a successful change.
struct PlayerParameters {
    kiro::player::ParameterFile file;
};

namespace {

// A null text of size 0 counts as empty; null with any other size is refused.
bool ValidText(const char *text, size_t size) { return text != nullptr || size == 0; }

std::string_view TextOf(const char *text, size_t size) {
    return size == 0 ? std::string_view() : std::string_view(text, size);
}

}  // namespace

extern "C" {

KIRO_PLAYER_API void SetPlayerSettingsDefaults(PlayerSettings *settings) {
    if (settings != nullptr) *settings = kiro::player::DefaultSettings();
}

KIRO_PLAYER_API int32_t ReadPlayerParameters(const char *text, size_t size, PlayerParameters **parameters) {
    if (parameters == nullptr) return PlayerStatusBadArgument;
    *parameters = nullptr;
    if (!ValidText(text, size)) return PlayerStatusBadArgument;
    try {
        // Reading starts from DefaultSettings, so an empty text still makes a handle, holding the
        // defaults. If reading throws, *parameters stays null.
        auto *made = new PlayerParameters{kiro::player::ReadParameterFile(TextOf(text, size))};
        *parameters = made;
        return PlayerStatusOk;
    } catch (const std::bad_alloc &) {
        return PlayerStatusOutOfMemory;
    }
}

KIRO_PLAYER_API int32_t ChangePlayerParameters(PlayerParameters *parameters, const char *text, size_t size) {
    if (parameters == nullptr || !ValidText(text, size)) return PlayerStatusBadArgument;
    try {
        // Read into a copy, so that running out of memory half-way changes nothing.
        kiro::player::ParameterFile changed = parameters->file;
        kiro::player::ReadParameterLines(TextOf(text, size), changed);
        parameters->file = std::move(changed);
        return PlayerStatusOk;
    } catch (const std::bad_alloc &) {
        return PlayerStatusOutOfMemory;
    }
}

KIRO_PLAYER_API void FreePlayerParameters(PlayerParameters *parameters) { delete parameters; }

KIRO_PLAYER_API int32_t GetPlayerParameterSettings(const PlayerParameters *parameters, PlayerSettings *settings) {
    if (parameters == nullptr || settings == nullptr) return PlayerStatusBadArgument;
    *settings = parameters->file.settings;
    return PlayerStatusOk;
}

KIRO_PLAYER_API const char *GetPlayerParameterFileName(const PlayerParameters *parameters) {
    return parameters == nullptr ? nullptr : parameters->file.fileName.c_str();
}

// Counts distinct action keys, since a repeated key replaces its earlier entry.
KIRO_PLAYER_API int32_t GetPlayerParameterActionCount(const PlayerParameters *parameters) {
    return parameters == nullptr ? 0 : int32_t(parameters->file.actions.size());
}

// The index follows the order in which keys first appeared, not their digits: if action05 comes
// first, it is index 0.
KIRO_PLAYER_API const char *GetPlayerParameterActionFile(const PlayerParameters *parameters, int32_t index) {
    if (parameters == nullptr || index < 0 || size_t(index) >= parameters->file.actions.size()) return nullptr;
    return parameters->file.actions[size_t(index)].file.c_str();
}

KIRO_PLAYER_API const char *GetPlayerParameterActionName(const PlayerParameters *parameters, int32_t index) {
    if (parameters == nullptr || index < 0 || size_t(index) >= parameters->file.actions.size()) return nullptr;
    return parameters->file.actions[size_t(index)].name.c_str();
}

// Can be less than the number of bad lines, as the last note then sums up those left out.
KIRO_PLAYER_API int32_t GetPlayerParameterNoteCount(const PlayerParameters *parameters) {
    return parameters == nullptr ? 0 : int32_t(parameters->file.notes.size());
}

KIRO_PLAYER_API const char *GetPlayerParameterNote(const PlayerParameters *parameters, int32_t index) {
    if (parameters == nullptr || index < 0 || size_t(index) >= parameters->file.notes.size()) return nullptr;
    return parameters->file.notes[size_t(index)].c_str();
}

}  // extern "C"
