// POSIX paths turned into the Win32 paths the plug-in is given, checked by the desktop's own translation.
#include "host_paths.h"

#include "kiro_testing/scripted_desktop.h"

namespace kirohost {

std::string HostPathOf(const std::string &posixPath) {
    std::string path = "Z:";
    for (char c : posixPath) path += c == '/' ? '\\' : c;
    return path;
}

std::optional<std::string> HostPathFor(const std::string &posixPath) {
    if (posixPath.empty() || posixPath[0] != '/') return std::nullopt;
    const std::string host = HostPathOf(posixPath);
    const std::optional<std::string> back = kiro::testing::TranslatePath(host);
    if (!back || *back != posixPath) return std::nullopt;
    return host;
}

}  // namespace kirohost
