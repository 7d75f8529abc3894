// PNG files of 0x00RRGGBB pixels: the preview frames and the sample scene's bitmap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script.h"

namespace kirohost {

// Writes an RGB PNG file; false when it cannot be written (with the system's reason in *why, when given) or the
// frame is empty or inconsistent.
bool WritePng(const std::string &path, const PreviewFrame &frame, std::string *why = nullptr);

}  // namespace kirohost
