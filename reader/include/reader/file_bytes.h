// Reading an exported file's bytes from a POSIX path, for the programs that take a path: only a regular
// file is read, and none larger than the frame's 32-bit sizes can describe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kiro::reader {

struct FileBytes {
    bool ok = false;
    std::vector<uint8_t> bytes;  // the whole file, when ok
    std::string message;         // why not, naming the path: "cannot open <path>: No such file or directory"
};

// Reads the whole file at path. verb names what the caller would do with a path that is no file, in
// "cannot <verb> <path>: it is a folder, not a file". A FIFO or device given by mistake is refused, never
// waited on.
FileBytes ReadFileBytes(const std::string &path, std::string_view verb);

}  // namespace kiro::reader
