// The walk along a path's entries to the first symbolic link that leads nowhere.
#include "support/link_in_the_way.h"

#include <filesystem>
#include <system_error>

#include "support/printable.h"

namespace kiro::support {

namespace fs = std::filesystem;

std::string LinkInTheWay(const std::string &path, bool wantFolder) {
    const fs::path whole = fs::path(path).lexically_normal();
    fs::path prefix;
    for (const fs::path &part : whole) {
        if (part.empty()) continue;  // the end of a path that ends in "/"
        prefix /= part;
        std::error_code ec;
        const fs::file_status link = fs::symlink_status(prefix, ec);
        if (!fs::exists(link)) return {};
        const fs::file_status status = fs::status(prefix, ec);
        const bool itself = prefix == whole || prefix / "" == whole;
        if (fs::is_directory(status)) continue;
        if (fs::is_symlink(link) && (!fs::exists(status) || !itself || wantFolder)) {
            const std::string target = Printable(fs::read_symlink(prefix, ec).string());
            return (itself ? std::string("it") : Printable(prefix.string())) + " is a symbolic link to " + target +
                   (fs::exists(status) ? ", which is no folder" : ", which is not there");
        }
        return {};
    }
    return {};
}

}  // namespace kiro::support
