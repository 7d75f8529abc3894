// The chunk tree kirocheck prints for a file that passed.
#pragma once

#include <string>

#include "kirocheck/file_frame.h"

namespace kirocheck {

// The header, the synchro block and one line per chunk with its body readers' lines beneath.
std::string PrintFrame(const Frame &frame);

// The names of the header bits set in flags ("BASE MATERIAL MESH").
std::string HeaderFlagNames(uint32_t flags, FileKind kind);

}  // namespace kirocheck
