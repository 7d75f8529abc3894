// Paths handed to the plug-in: the host names files by Win32 paths, which reach POSIX files through drive Z:
// (mapped to "/").
#pragma once

#include <optional>
#include <string>

namespace kirohost {

// The Win32 path on drive Z: of an absolute POSIX path, separators turned.
std::string HostPathOf(const std::string &posixPath);

// The same, but only when the Win32 path reaches that very file again, or the file whose name differs from
// it only in letter case, which is the one Win32 names it (see ResolvedPosixPath): a POSIX name holding a
// backslash, a colon, a wildcard or a character Win32 names cannot hold, or a path too long for Win32, would
// reach another file or none, so it has no host path (nullopt).
std::optional<std::string> HostPathFor(const std::string &posixPath);

// The POSIX path the plug-in reaches by the host path of posixPath: posixPath itself, or the file or folder
// that exists under a name differing only in letter case. nullopt when there is no host path.
std::optional<std::string> ResolvedPosixPath(const std::string &posixPath);

}  // namespace kirohost
