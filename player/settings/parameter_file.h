// The publish wizard's parameter file as text: read into settings, a file name and actions, and written in
// the wizard's own format. Needs nothing of the engine.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "kiro/player.h"

namespace kiro::player {

// One action line: the .act file and the name a page lists it by.
struct ParameterAction {
    std::string file;
    std::string name;
};

// The most actions a parameter file gives; the lines of further keys are notes. A page loads each action's file.
inline constexpr size_t kMostParameterActions = 1000;

// Everything a parameter file says, and the lines it said nothing usable in.
struct ParameterFile {
    PlayerSettings settings{};
    std::string fileName;  // the filename key, "" without one
    std::vector<ParameterAction> actions;
    std::map<std::string, size_t, std::less<>> actionOfKey;  // the index in actions of each key read
    std::vector<std::string> notes;                          // at most PLAYER_PARAMETER_NOTES
    size_t linesRead = 0;     // lines counted so far, so that a later read numbers its notes on
    size_t notesLeftOut = 0;  // notes beyond the last kept
};

// The wizard's defaults, as SetPlayerSettingsDefaults gives them.
PlayerSettings DefaultSettings();

// A file read from the defaults.
ParameterFile ReadParameterFile(std::string_view text);

// Key lines read onto what file already holds; each line that cannot be used is a note and changes nothing.
void ReadParameterLines(std::string_view text, ParameterFile &file);

// The name a page lists an action file by: its name with every ".act" taken out, in any case.
std::string ActionNameOf(std::string_view fileName);

// The parameter file as the wizard writes it: nine sections, lines joined by LF, none after the last.
std::string WriteParameterFile(const PlayerSettings &settings, std::string_view fileName,
                               const std::vector<ParameterAction> &actions);

// Why settings cannot be drawn with ("" when they can): the first value out of the range the reader takes.
std::string SettingsProblem(const PlayerSettings &settings);

}  // namespace kiro::player
