// POSIX paths turned into the Win32 paths the plug-in is given, checked by the desktop's own translation.
#include "host_paths.h"

#include "kiro_testing/scripted_desktop.h"

namespace kirohost {

std::string HostPathOf(const std::string &posixPath) {
    std::string path = "Z:";
    // A backslash already in the name passes unchanged, so "/a\b" and "/a/b" both give "Z:\a\b";
    // ResolvedPosixPath catches this by translating back.
    for (char c : posixPath) path += c == '/' ? '\\' : c;
    return path;
}

namespace {

bool SameButCase(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds A to Z alone, whatever the locale; bytes of non-ASCII letters must match exactly.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> ResolvedPosixPath(const std::string &posixPath) {
    if (posixPath.empty() || posixPath[0] != '/') return std::nullopt;
    const std::optional<std::string> back = kiro::testing::TranslatePath(HostPathOf(posixPath));
    // A path that comes back with any difference beyond letter case would reach another file, so
    // it is refused.
    if (!back || !SameButCase(*back, posixPath)) return std::nullopt;
    return back;
}

std::optional<std::string> HostPathFor(const std::string &posixPath) {
    if (!ResolvedPosixPath(posixPath)) return std::nullopt;
    // Keeps the caller's letter case, not the resolved one.
    return HostPathOf(posixPath);
}

}  // namespace kirohost
