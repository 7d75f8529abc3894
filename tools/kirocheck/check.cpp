// Whole-file checks: read the bytes, read the frame, catch the first violation.
#include "kirocheck/check.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "kirocheck/format_error.h"
#include "kirocheck/frame_printer.h"

namespace kirocheck {

// ok is set last, so a FormatError from ReadFrame or PrintFrame skips it. Other exceptions, such
// as std::bad_alloc, go on to the caller.
CheckResult CheckBytes(std::span<const uint8_t> bytes, const BodyReaderRegistry &readers) {
    CheckResult result;
    try {
        result.frame = ReadFrame(bytes, readers);
        result.tree = PrintFrame(*result.frame);
        result.ok = true;
    } catch (const FormatError &error) {
        result.errorOffset = error.offset();
        result.message = error.what();
    }
    return result;
}

CheckResult CheckFile(const std::string &path, const BodyReaderRegistry &readers) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        CheckResult result;
        // Tells a file whose bytes were never checked from one that breaks the format.
        result.unreadable = true;
        result.message = "cannot open " + path;
        return result;
    }
    // The extra parentheses keep this from being parsed as a function declaration. The iterators
    // skip no whitespace, and an empty file goes to CheckBytes as zero bytes.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        CheckResult result;
        result.unreadable = true;
        result.message = "cannot read " + path;
        return result;
    }
    return CheckBytes(bytes, readers);
}

}  // namespace kirocheck
