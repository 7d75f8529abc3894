// Reading a whole file from a path, with the reasons a user can act on when it cannot be read.
#include "reader/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/link_in_the_way.h"
#include "support/printable.h"

namespace kiro::reader {

namespace {
// Every size in the frame is a 32-bit word, so no exported file is larger than this.
constexpr uint64_t kLargestExportedFile = 0xFFFFFFFFull;
}  // namespace

FileBytes ReadFileBytes(const std::string &path, std::string_view verb) {
    FileBytes result;
    const std::string shown = kiro::support::Printable(path);
    // Opened without blocking so that a FIFO given by mistake cannot hang the caller; only regular files
    // are read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // "No such file or directory" of a link says nothing of the link: what it leads to is told instead.
        const std::string link = error == ENOENT ? kiro::support::LinkInTheWay(path) : std::string();
        result.message = "cannot open " + shown + ": " + (link.empty() ? std::string(std::strerror(error)) : link);
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.message = "cannot read " + shown + ": " + std::strerror(errno);
        ::close(fd);
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        // What it is, as the user sees it in a listing: the reason the file is not read.
        const char *kind = S_ISDIR(info.st_mode)                            ? "a folder"
                           : S_ISFIFO(info.st_mode)                         ? "a FIFO"
                           : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device"
                           : S_ISSOCK(info.st_mode)                         ? "a socket"
                                                                            : "no regular file";
        result.message = "cannot " + std::string(verb) + " " + shown + ": it is " + kind + ", not a file";
        return result;
    }
    if (static_cast<uint64_t>(info.st_size) > kLargestExportedFile) {
        ::close(fd);
        result.message = "too large for an exported file (over 4 GiB): " + shown;
        return result;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size));
    size_t done = 0;
    std::string why;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) why = std::strerror(errno);
        if (got == 0) why = "it ended after " + std::to_string(done) + " of " + std::to_string(bytes.size()) + " bytes";
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    ::close(fd);
    if (done != bytes.size()) {
        result.message = "cannot read " + shown + ": " + why;
        return result;
    }
    result.ok = true;
    result.bytes = std::move(bytes);
    return result;
}

}  // namespace kiro::reader
