// The one escaping of names and file contents in the tools' messages.
#include "printable.h"

#include <cstdio>

namespace kiro::tools {

namespace {

// U+2028 and U+2029 lie outside both control ranges but are Unicode line and paragraph separators,
// so they are listed separately.
bool IsControl(char32_t point) {
    return point < 0x20 || (point >= 0x7F && point <= 0x9F) || point == 0x2028 || point == 0x2029;
}

std::string Escaped(std::string_view text, bool keepLineBreaks) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        char32_t point = 0;
        const size_t length = Utf8Sequence(text, at, point);
        char escape[8];
        if (length == 0) {
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(text[at]));
            shown += escape;
            // Skips just the bad byte, so a valid character after it survives: C3 41 becomes
            // \xc3A.
            at += 1;
            continue;
        }
        if (IsControl(point) && !(keepLineBreaks && point == '\n')) {
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(point));
            shown += escape;
        } else {
            shown.append(text, at, length);
        }
        at += length;
    }
    return shown;
}

}  // namespace

// Returns the sequence's byte count, or 0 if malformed, leaving point untouched. The caller must
// keep at below text.size().
size_t Utf8Sequence(std::string_view text, size_t at, char32_t &point) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    size_t length = 0;
    char32_t value = 0, lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, lowest = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(at + k) & 0x3F);
    }
    // The lead byte alone can't exclude these: E0 80 80 decodes to 0, below 0x800, and ED A0 80 to
    // the surrogate 0xD800.
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    point = value;
    return length;
}

std::string Printable(std::string_view text) { return Escaped(text, false); }

std::string PrintableLines(std::string_view text) { return Escaped(text, true); }

}  // namespace kiro::tools
