// Folders made with their parents and whole files written, and the reason when one cannot be.
#include "output_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "support/link_in_the_way.h"

namespace kirohost {

namespace fs = std::filesystem;

std::string MakeFolders(const std::string &path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (fs::is_directory(path)) return {};
    // The system's reason, but where it hides what stands in the way ("File exists" for a link to a place that
    // is not there), that: the first entry on the way that is a link to no folder, or the folder's own name
    // taken by something else.
    if (const std::string link = kiro::support::LinkInTheWay(path, true); !link.empty()) return link;
    const fs::path whole = fs::path(path).lexically_normal();
    fs::path prefix;
    for (const fs::path &part : whole) {
        if (part.empty()) continue;  // the end of a path that ends in "/"
        prefix /= part;
        std::error_code kind;
        const fs::file_status status = fs::status(prefix, kind);
        if (!fs::exists(status)) break;
        if (fs::is_directory(status)) continue;
        if (prefix == whole || prefix / "" == whole)
            return fs::is_regular_file(status) ? "it is a file" : "it is not a folder";
        break;
    }
    return ec ? ec.message() : std::string("it is not there");
}

bool WriteWholeFile(const std::string &path, const std::string &bytes, std::string &why) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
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

}  // namespace kirohost
