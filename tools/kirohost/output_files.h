// The folders and files kirohost itself makes for a run (the output folder, a frames folder, the sample scene
// and its bitmap), and why one cannot be made.
#pragma once

#include <string>

namespace kirohost {

// Makes the folder at path with the folders above it, as "mkdir -p" does; empty when it is there, else why not:
// the system's reason ("Permission denied", "Not a directory"), or what stands in the way where the system's
// reason would hide it: "it is a file", "it is not a folder", or a symbolic link in the words of
// support/link_in_the_way.h.
std::string MakeFolders(const std::string &path);

// Writes bytes as the whole content of the file at path (made, or emptied first); false with the system's reason
// in why.
bool WriteWholeFile(const std::string &path, const std::string &bytes, std::string &why);

}  // namespace kirohost
