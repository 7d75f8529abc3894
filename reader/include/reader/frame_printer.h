// The chunk tree kirocheck prints for a file that passed.
#pragma once

#include <string>

#include "reader/file_frame.h"

namespace kiro::reader {

// The header, the synchro block and one line per chunk with its body readers' lines beneath.
std::string PrintFrame(const Frame &frame);

// A name read from a file, in double quotes, as every message and line of the tree shows it: a control
// character in it is written as an escape (support/printable.h), never handed to the terminal.
std::string QuotedName(const std::string &name);

// The names of the header bits set in flags ("BASE MATERIAL MESH").
std::string HeaderFlagNames(uint32_t flags, FileKind kind);

}  // namespace kiro::reader
