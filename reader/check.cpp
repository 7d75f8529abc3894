// Whole-file checks: read the bytes, read the frame, catch the first violation.
#include "reader/check.h"

#include "reader/file_bytes.h"
#include "reader/format_error.h"
#include "reader/frame_printer.h"
#include "reader/whole_file_checks.h"

namespace kiro::reader {

// Runs the checks on a file's bytes and turns the first FormatError into an offset and a message.
// The frame is read first, since the whole-file checks and the printed tree need it. It stays in
// the result if a later check fails; ok is set last.
CheckResult CheckBytes(std::span<const uint8_t> bytes, const BodyReaderRegistry &readers, CheckDepth depth) {
    CheckResult result;
    try {
        result.frame = ReadFrame(bytes, readers);
        if (depth == CheckDepth::WholeFile) CheckWholeFile(bytes, *result.frame, readers);
        result.tree = PrintFrame(*result.frame);
        result.ok = true;
    } catch (const FormatError &error) {
        result.errorOffset = error.offset();
        result.message = error.what();
    }
    return result;
}

CheckResult CheckFile(const std::string &path, const BodyReaderRegistry &readers, CheckDepth depth) {
    FileBytes file = ReadFileBytes(path, "check");
    // A file that could not be read is marked unreadable, which keeps it apart from one that
    // breaks the format.
    if (!file.ok) {
        CheckResult result;
        result.unreadable = true;
        result.message = std::move(file.message);
        return result;
    }
    return CheckBytes(file.bytes, readers, depth);
}

}  // namespace kiro::reader
