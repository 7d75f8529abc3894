// The one escaping of names and file contents in the tools' messages.
#include "support/printable.h"

#include <algorithm>
#include <cstdio>

namespace kiro::support {

namespace {

bool IsControl(char32_t point) {
    return point < 0x20 || (point >= 0x7F && point <= 0x9F) || point == 0x2028 || point == 0x2029;
}

// text escaped; with most, only as many whole characters and escapes as fit in most bytes, cut set when some
// were left out.
std::string Escaped(std::string_view text, bool keepLineBreaks, size_t most = std::string::npos, bool *cut = nullptr) {
    std::string shown;
    shown.reserve(std::min(text.size(), most));
    for (size_t at = 0; at < text.size();) {
        char32_t point = 0;
        const size_t length = Utf8Sequence(text, at, point);
        char escape[8];
        std::string_view piece;
        size_t next = at + length;
        if (length == 0) {
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(text[at]));
            piece = escape;
            // Only the one bad byte is consumed, so decoding resumes right behind it: C3 41 gives
            // "\xc3" and then "A".
            next = at + 1;
        } else if (IsControl(point) && !(keepLineBreaks && point == '\n')) {
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(point));
            piece = escape;
        } else {
            piece = text.substr(at, length);
        }
        // A piece goes in whole or ends the text: with most 64 and 62 bytes shown, a four-byte
        // escape is left out. The default most is never exceeded.
        if (shown.size() + piece.size() > most) {
            if (cut != nullptr) *cut = true;
            break;
        }
        shown += piece;
        at = next;
    }
    return shown;
}

}  // namespace

// The caller keeps at below text.size(), as the lead byte is read unchecked; point is written only
// on success.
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
    // The lead byte alone does not rule these out: E0 80 AF decodes to 0x2F, below 0x800, and ED
    // A0 80 to the surrogate 0xD800.
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    point = value;
    return length;
}

std::string Printable(std::string_view text) { return Escaped(text, false); }

std::string PrintableLines(std::string_view text) { return Escaped(text, true); }

std::string QuotedWord(std::string_view word, size_t most) {
    bool cut = false;
    const std::string shown = Escaped(word, false, most, &cut);
    if (!cut) return "'" + shown + "'";
    // The length counts the bytes of the word as given, not of its escaped form.
    return "'" + shown + "...' (" + std::to_string(word.size()) + " bytes)";
}

}  // namespace kiro::support
