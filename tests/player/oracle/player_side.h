// What the oracle asks of the player's core beside its C interface, declared without the engine's types:
// the host's headers name their own Mesh, so the exporter's side and the player's core meet only here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace player_oracle {

// The seconds the player's clock gives the keyframer for a tick.
float PlayerSeconds(int32_t tick);

// An image file decoded by the player as it decodes a texture's image.
struct PlayerImage {
    bool decoded = false;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    std::vector<uint32_t> texels;
    std::string why;  // when not decoded
};
PlayerImage DecodeWithPlayer(const std::vector<uint8_t> &file);

}  // namespace player_oracle
