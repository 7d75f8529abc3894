// Image files as engine textures: the formats a host bitmap file may be (PNG, BMP, TGA, JPEG), decoded as
// the host's stand-in decodes them (four 16-bit channels) and turned into 0x00RRGGBB texels as the
// exporter turns a host bitmap into its preview's texture, so that the texels are the preview's.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <kiro/engine.h>

namespace kiro::player {

// A texture the player owns: the engine's record and its texels.
struct OwnedTexture {
    Texture texture{};
    std::vector<uint32_t> texels;
};

// The largest image taken: each side at most 16384 pixels, and 256 MiB of 16-bit pixels.
constexpr int kLargestImageSide = 16384;
constexpr size_t kLargestImagePixelBytes = size_t{256} << 20;

// The decoded image, or null with why set ("not an image the player decodes (PNG, BMP, TGA or JPEG)",
// "an image of 20000 x 20000 pixels, larger than the player takes").
std::unique_ptr<OwnedTexture> DecodeImage(std::span<const uint8_t> file, std::string &why);

// The image of color's size, each texel color's where mask's is not 0 and the colour key 0x80000000 where
// it is: a diffuse map keyed by its opacity map. Both images have the same size.
std::unique_ptr<OwnedTexture> KeyedImage(const Texture &color, const Texture &mask);

}  // namespace kiro::player
