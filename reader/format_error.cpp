// FormatError's text: the offset in decimal and hex, then what was expected.
#include "reader/format_error.h"

#include <cstdio>

namespace kiro::reader {

namespace {

std::string OffsetText(uint64_t offset) {
    char text[48];
    std::snprintf(text, sizeof text, "offset %llu (0x%llx)", static_cast<unsigned long long>(offset),
                  static_cast<unsigned long long>(offset));
    return text;
}

}  // namespace

FormatError::FormatError(uint64_t offset, const std::string &message)
    : std::runtime_error(OffsetText(offset) + ": " + message), offset_(offset), message_(message) {}

}  // namespace kiro::reader
