// A frame written as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kiroplay {

// Writes width x height RGBA bytes (alpha 255) as an RGB PNG file; false with the system's reason in why.
bool WritePngFile(const std::string &path, const std::vector<uint8_t> &rgba, int32_t width, int32_t height,
                  std::string &why);

}  // namespace kiroplay
