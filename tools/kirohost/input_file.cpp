// Input files opened without blocking and checked on the open file itself, so that what is read is what was
// checked.
#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/link_in_the_way.h"

namespace kirohost {

std::optional<std::string> ReadInputFile(const std::string &path, const char *what, size_t most, std::string &why) {
    const std::string tooLarge = "larger than " + (most % (1u << 20) == 0 ? std::to_string(most >> 20) + " MiB"
                                                                          : std::to_string(most) + " bytes");
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // A link to nothing is told as such, as the output folder's is.
        const std::string link = error == ENOENT ? kiro::support::LinkInTheWay(path) : std::string();
        why = !link.empty()     ? link
              : error == ENOENT ? std::string("no such file")
                                : std::string("cannot be read: ") + std::strerror(error);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = S_ISDIR(info.st_mode) ? std::string("is a folder, not a ") + what : std::string("is not a regular file");
        ::close(fd);
        return std::nullopt;
    }
    if (static_cast<uint64_t>(info.st_size) > most) {
        why = tooLarge;
        ::close(fd);
        return std::nullopt;
    }
    // A file that grows while it is read is read up to the limit and one byte beyond, which the size check
    // then refuses.
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            why = std::string("cannot be read: ") + std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        text.append(buffer, static_cast<size_t>(got));
        if (text.size() > most) {
            why = tooLarge;
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return text;
}

}  // namespace kirohost
