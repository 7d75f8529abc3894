// The PNG writer, with a private copy of stb's encoder so that it cannot clash with another one in the process.
#include "png_write.h"

#include "output_files.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace kirohost {

namespace {

void Append(void *context, void *data, int size) {
    auto &bytes = *static_cast<std::string *>(context);
    bytes.append(static_cast<const char *>(data), static_cast<size_t>(size));
}

}  // namespace

bool WritePng(const std::string &path, const PreviewFrame &frame, std::string *why) {
    std::string reason;
    std::string &because = why ? *why : reason;
    if (frame.width <= 0 || frame.height <= 0 || frame.width > 16384 || frame.height > 16384) {
        because = "the frame has no size a PNG file holds";
        return false;
    }
    const size_t count = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
    if (frame.pixels.size() != count) {
        because = "the frame's pixels do not fill it";
        return false;
    }
    std::vector<uint8_t> rgb(count * 3);
    for (size_t i = 0; i < count; ++i) {
        rgb[i * 3 + 0] = static_cast<uint8_t>(frame.pixels[i] >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(frame.pixels[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(frame.pixels[i]);
    }
    // Encoded in memory first, so that a file that cannot be written is told with the system's reason.
    std::string png;
    if (stbi_write_png_to_func(Append, &png, frame.width, frame.height, 3, rgb.data(), frame.width * 3) == 0) {
        because = "the image could not be encoded";
        return false;
    }
    return WriteWholeFile(path, png, because);
}

}  // namespace kirohost
