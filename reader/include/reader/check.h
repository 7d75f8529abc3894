// The check of a whole file, for kirocheck and for writers' tests: the chunk tree of a file that passes, or
// its first violation.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "reader/body_readers.h"
#include "reader/file_frame.h"

namespace kiro::reader {

struct CheckResult {
    bool ok = false;
    bool unreadable = false;     // the file could not be opened or read: nothing was checked
    uint64_t errorOffset = 0;    // of the violation, when not ok
    std::string message;         // "offset 36 (0x24): expected ...", or why the file could not be read
    std::optional<Frame> frame;  // the frame read, when ok
    std::string tree;            // the printed chunk tree, when ok
};

// How far a check goes. Frame: the header, every chunk's size, place and body, the count and the header
// bits (enough for a file that holds a few chunks cut out of a scene). WholeFile also asks what only a
// complete exported file gives: a mesh file's one mesh, and links, face materials and skins that name
// chunks of the file (see whole_file_checks.h). The program checks whole files.
enum class CheckDepth { Frame, WholeFile };

// Checks the bytes of one file.
CheckResult CheckBytes(std::span<const uint8_t> bytes,
                       const BodyReaderRegistry &readers = BodyReaderRegistry::BuiltIn(),
                       CheckDepth depth = CheckDepth::Frame);

// Reads a file from a POSIX path and checks it; a file that cannot be read is not ok, with
// errorOffset 0 and a message naming the path.
CheckResult CheckFile(const std::string &path, const BodyReaderRegistry &readers = BodyReaderRegistry::BuiltIn(),
                      CheckDepth depth = CheckDepth::Frame);

}  // namespace kiro::reader
