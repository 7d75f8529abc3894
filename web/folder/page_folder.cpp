// The page's scripts of published data: JSON text for names, base64 for bytes, written in pieces.
#include "page_folder.h"

#include <cstdio>

namespace kiro::web {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes as four characters; the last group padded.
void AppendBase64(std::string &out, const unsigned char *bytes, size_t size) {
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t group = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        out += kAlphabet[group >> 18];
        out += kAlphabet[(group >> 12) & 63];
        out += kAlphabet[(group >> 6) & 63];
        out += kAlphabet[group & 63];
    }
    if (i < size) {
        const uint32_t group = uint32_t(bytes[i]) << 16 | (i + 1 < size ? uint32_t(bytes[i + 1]) << 8 : 0);
        out += kAlphabet[group >> 18];
        out += kAlphabet[(group >> 12) & 63];
        out += i + 1 < size ? kAlphabet[(group >> 6) & 63] : '=';
        out += '=';
    }
}

// The length of the UTF-8 sequence at text[at], 0 when it is none (a stray byte, an overlong form, a surrogate
// or a code point beyond U+10FFFF).
size_t Utf8Length(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    if (first < 0x80) return 1;
    size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 0;
    if (length == 0 || first > 0xF4 || at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    }
    const unsigned char second = byte(at + 1);
    if (first == 0xE0 && second < 0xA0) return 0;
    if (first == 0xED && second >= 0xA0) return 0;
    if (first == 0xF0 && second < 0x90) return 0;
    if (first == 0xF4 && second >= 0x90) return 0;
    return length;
}

// A JSON string of the text: its valid UTF-8 as characters, any other byte as U+FFFD (the page matches names
// by their bytes, which go beside it in base64). Quotes, backslashes, control characters, "<" and the two line
// separators JavaScript once refused in strings are escaped.
std::string JsonText(std::string_view text) {
    std::string out = "\"";
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8Length(text, at);
        if (length == 0) {
            out += "\\ufffd";
            ++at;
            continue;
        }
        const std::string_view sequence = text.substr(at, length);
        at += length;
        const unsigned char c = static_cast<unsigned char>(sequence[0]);
        if (sequence == "\xE2\x80\xA8" || sequence == "\xE2\x80\xA9" ||
            (length == 1 && (c < 0x20 || c == '<' || c == 0x7F))) {
            char escaped[8];
            const unsigned code = length == 1 ? c : sequence[2] == '\xA8' ? 0x2028u : 0x2029u;
            std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
            out += escaped;
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else {
            out += sequence;
        }
    }
    return out + "\"";
}

}  // namespace

const std::vector<std::string> &PageFileNames() {
    static const std::vector<std::string> names{"play.html", "play.css", "play.js", "kiroplayer.js"};
    return names;
}

std::string FileScriptName(size_t index) { return "play_file_" + std::to_string(index) + ".js"; }

bool IsPageName(std::string_view name) {
    for (const std::string &page : PageFileNames()) {
        if (name == page) return true;
    }
    if (name == kDataScriptName) return true;
    // play_file_<digits>.js, whatever the number: an earlier publication's scripts too.
    constexpr std::string_view head = "play_file_", tail = ".js";
    if (name.size() <= head.size() + tail.size() || name.substr(0, head.size()) != head ||
        name.substr(name.size() - tail.size()) != tail) {
        return false;
    }
    for (char c : name.substr(head.size(), name.size() - head.size() - tail.size())) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::string Base64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    AppendBase64(out, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    return out;
}

std::string DataScript(std::string_view parameterFileName, std::string_view parameterText,
                       const std::vector<ListedFile> &files) {
    std::string out =
        "// What play.html plays, for a page opened from the disk: written when the folder was published.\n"
        "window.kiroPublished = {\n  \"parameterFile\": ";
    out += JsonText(parameterFileName);
    out += ",\n  \"parameterFileBytes\": \"" + Base64(parameterFileName) + "\"";
    out += ",\n  \"parameters\": \"" + Base64(parameterText) + "\",\n  \"files\": [";
    for (size_t i = 0; i < files.size(); ++i) {
        out += i == 0 ? "\n    " : ",\n    ";
        out += "{\"name\": " + JsonText(files[i].name) + ", \"bytes\": \"" + Base64(files[i].name) +
               "\", \"script\": \"" + FileScriptName(i + 1) + "\", \"size\": " + std::to_string(files[i].size) + "}";
    }
    out += files.empty() ? "]\n};\n" : "\n  ]\n};\n";
    return out;
}

bool WriteFileScript(size_t index, const ReadBytes &read, const WriteBytes &write) {
    const std::string head = "kiroPublishedFile(" + std::to_string(index) + ", \"";
    if (!write(head.data(), head.size())) return false;
    // A whole number of three-byte groups a piece, so that only the last piece is padded.
    constexpr size_t kPiece = 3 * 65536;
    std::string piece(kPiece, '\0');
    std::string text;
    size_t filled = 0;
    for (;;) {
        size_t got = 0;
        if (!read(piece.data() + filled, kPiece - filled, got)) return false;
        filled += got;
        if (filled < kPiece && got != 0) continue;
        text.clear();
        AppendBase64(text, reinterpret_cast<const unsigned char *>(piece.data()), filled);
        if (!write(text.data(), text.size())) return false;
        if (got == 0) break;
        filled = 0;
    }
    static constexpr char kTail[] = "\");\n";
    return write(kTail, sizeof kTail - 1);
}

}  // namespace kiro::web
