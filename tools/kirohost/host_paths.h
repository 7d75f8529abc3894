// Paths handed to the plug-in: the host names files by Win32 paths, which reach POSIX files through drive Z:
// (mapped to "/").
#pragma once

#include <optional>
#include <string>

namespace kirohost {

// The Win32 path on drive Z: of an absolute POSIX path, separators turned.
std::string HostPathOf(const std::string &posixPath);

// The same, but only when the Win32 path reaches that very file again: a POSIX name holding a backslash, a
// colon, a wildcard or a character Win32 names cannot hold, or a path too long for Win32, would reach
// another file or none, so it has no host path (nullopt).
std::optional<std::string> HostPathFor(const std::string &posixPath);

}  // namespace kirohost
