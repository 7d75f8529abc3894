// A parameter file given to a player as the published page gives it: kiroplay --settings draws the page's
// frames natively through this, so that the two compare pixel for pixel.
#pragma once

#include <string>
#include <vector>

#include "kiro/player.h"

namespace kiro::web {

struct ParameterUse {
    bool ok = false;
    std::string problem;             // why not (the file unreadable, the settings refused), naming the file
    PlayerSettings settings{};       // the settings the player draws with
    std::string action;              // the action file attached, "" for none
    std::vector<std::string> notes;  // the parameter file's lines that could not be used, a missing action
};

// Reads the parameter file at path and gives the player its settings. A skinned mesh plays the first action
// line's file that is there and plays, found in the parameter file's folder as the page finds it in its own,
// as the page plays it first; each one before it is a note, and without one the skeleton stands at rest.
ParameterUse UseParameterFile(Player *player, const std::string &path);

}  // namespace kiro::web
