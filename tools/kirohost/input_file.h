// The files kirohost reads as input (a scene, a script): only a regular file is read, and what is not one is
// told in the same words for every kind of input.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace kirohost {

// The whole text of the regular file at path, read without ever waiting on it (a FIFO or a device is refused,
// not opened for reading). nullopt with why set: "no such file", a symbolic link that leads nowhere in the words
// of support/link_in_the_way.h, "is a folder, not a <what>", "is not a regular file", "larger than <most> bytes"
// (in MiB when most is whole MiB) or "cannot be read: <the system's reason>".
std::optional<std::string> ReadInputFile(const std::string &path, const char *what, size_t most, std::string &why);

}  // namespace kirohost
