// The PNG writer, with a private copy of stb's encoder so that it cannot clash with another one in the process.
#include "png_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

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

// Writes all the bytes to the open file and closes it; false with the system's reason.
bool WriteAndClose(int fd, const std::string &bytes, std::string &why) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            why = std::strerror(wrote < 0 ? errno : ENOSPC);
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    if (::close(fd) != 0) {
        why = std::strerror(errno);
        return false;
    }
    return true;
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
    // A new file or one that replaces a file is written beside it and renamed into place once whole, so that a
    // full disk leaves the frame that was there; anything else (a device, a pipe, a link) is written through.
    struct stat found {};
    const bool exists = ::lstat(path.c_str(), &found) == 0;
    if (exists && !S_ISREG(found.st_mode)) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            why = std::strerror(errno);
            return false;
        }
        return WriteAndClose(fd, png, why);
    }
    std::string staged = path + ".XXXXXX";
    const int fd = ::mkstemp(staged.data());
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    // mkstemp makes the file for its owner alone; a frame is as readable as any file the user writes.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, exists ? found.st_mode & 07777 : 0666 & ~mask);
    if (!WriteAndClose(fd, png, why)) {
        ::unlink(staged.c_str());
        return false;
    }
    if (::rename(staged.c_str(), path.c_str()) != 0) {
        why = std::strerror(errno);
        ::unlink(staged.c_str());
        return false;
    }
    return true;
}

}  // namespace kiroplay
