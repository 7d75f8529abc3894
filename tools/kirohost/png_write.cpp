// The PNG writer, with a private copy of stb's encoder so that it cannot clash with another one in the process.
#include "png_write.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace kirohost {

bool WritePng(const std::string &path, const PreviewFrame &frame) {
    if (frame.width <= 0 || frame.height <= 0 || frame.width > 16384 || frame.height > 16384) return false;
    const size_t count = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
    if (frame.pixels.size() != count) return false;
    std::vector<uint8_t> rgb(count * 3);
    for (size_t i = 0; i < count; ++i) {
        rgb[i * 3 + 0] = static_cast<uint8_t>(frame.pixels[i] >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(frame.pixels[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(frame.pixels[i]);
    }
    return stbi_write_png(path.c_str(), frame.width, frame.height, 3, rgb.data(), frame.width * 3) != 0;
}

}  // namespace kirohost
