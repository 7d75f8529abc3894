// What --info prints: the file's kind, its objects by kind, its cameras, its time range, its textures and the
// player's notes on it.
#pragma once

#include <ostream>

#include <kiro/player.h>

namespace kiroplay {

void PrintFileInfo(const Player *player, std::ostream &out);

}  // namespace kiroplay
