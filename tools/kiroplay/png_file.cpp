// The PNG writer, with a private copy of stb's encoder so that it cannot clash with another one in the process.
#include "png_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace kiroplay {

namespace {

void Append(void *context, void *data, int size) {
    static_cast<std::string *>(context)->append(static_cast<const char *>(data), static_cast<size_t>(size));
}

}  // namespace

bool WritePngFile(const std::string &path, const std::vector<uint8_t> &rgba, int32_t width, int32_t height,
                  std::string &why) {
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> rgb(count * 3);
    for (size_t i = 0; i < count; ++i) std::memcpy(&rgb[i * 3], &rgba[i * 4], 3);
    // Encoded in memory first, so that a file that cannot be written is told with the system's reason.
    std::string png;
    if (stbi_write_png_to_func(Append, &png, width, height, 3, rgb.data(), width * 3) == 0) {
        why = "the image could not be encoded";
        return false;
    }
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(png.data(), static_cast<std::streamsize>(png.size()));
    if (out) out.close();
    if (!out) {
        why = errno ? std::strerror(errno) : "the file could not be written";
        return false;
    }
    return true;
}

}  // namespace kiroplay
