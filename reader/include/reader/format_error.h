// The one failure the reader reports: what was expected, and the file offset where it was not found.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kiro::reader {

// Thrown by every reader on the first violation; offset is absolute in the file.
class FormatError : public std::runtime_error {
public:
    FormatError(uint64_t offset, const std::string &message);

    uint64_t offset() const { return offset_; }
    // The bare message, without the offset prefix that what() carries.
    const std::string &message() const { return message_; }

private:
    uint64_t offset_;
    std::string message_;
};

}  // namespace kiro::reader
