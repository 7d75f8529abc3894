// The player's core for the oracle, compiled apart from the host's headers.
#include "player_side.h"

#include "player/image_decode.h"
#include "player/key_tracks.h"

namespace player_oracle {

float PlayerSeconds(int32_t tick) { return kiro::player::TicksToSeconds(tick); }

PlayerImage DecodeWithPlayer(const std::vector<uint8_t> &file) {
    PlayerImage image;
    const std::unique_ptr<kiro::player::OwnedTexture> decoded = kiro::player::DecodeImage(file, image.why);
    if (decoded == nullptr) return image;
    image.decoded = true;
    image.width = decoded->texture.width;
    image.height = decoded->texture.height;
    image.pitch = decoded->texture.pitch;
    image.texels = decoded->texels;
    return image;
}

}  // namespace player_oracle
