// Where a path leads nowhere because of a symbolic link: the system's reason ("No such file or directory",
// "File exists") names no link, so every tool says the same words about the link that stands in the way.
#pragma once

#include <string>

namespace kiro::support {

// The first entry on the way to path, path itself included, that is a symbolic link to nothing there, or, on
// the way (and at path itself when wantFolder), to something that is no folder: "it is a symbolic link to
// /x/gone, which is not there" for path itself, "/a/b is a symbolic link to /x/gone, which is not there" for
// an entry on the way, ", which is no folder" for a link to a file (names made printable). Empty when no such
// link stands in the way.
std::string LinkInTheWay(const std::string &path, bool wantFolder = false);

}  // namespace kiro::support
