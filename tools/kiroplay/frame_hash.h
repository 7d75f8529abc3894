// The hash by which frames compare as text: FNV-1a 64 over a frame's R, G, B, 255 bytes, rows from the top.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kiroplay {

// The hash of RGBA bytes, four a pixel.
uint64_t FrameHash(const std::vector<uint8_t> &rgba);
// The hash as 16 lower-case hex digits.
std::string HashText(uint64_t hash);

}  // namespace kiroplay
