// Text as the tools print it in their messages: a name or a file's content may hold bytes that would drive
// the terminal (an escape sequence), break the message's line, or are no character at all; each is written as
// an escape, so that every tool shows the same name the same way.
#pragma once

#include <string>
#include <string_view>

namespace kiro::support {

// text with every character that is no printable one written as an escape: a control character (C0 with tab
// and line break, DEL, C1) and the Unicode line and paragraph separators as "\u001b", "\u000a", "\u2028"
// (as a JSON text writes them), and each byte that is not part of well-formed UTF-8 as "\xe9". Every other
// character, the backslash included, stands as it is, so a text without such characters comes back unchanged
// and Printable(Printable(t)) == Printable(t).
std::string Printable(std::string_view text);

// The same, but a line break stays one: for a message of several lines whose names were made printable when
// it was put together.
std::string PrintableLines(std::string_view text);

// A word the user gave, quoted for a message that names it once: Printable(word) in single quotes, or, when
// that is longer than most bytes, as much of its start as fits in them (never half an escape or half a
// character) and "..." in the quotes, followed by the word's length: "'--aaaaaaaa...' (100000 bytes)". So that a word of any
// size gives a message of a few lines.
std::string QuotedWord(std::string_view word, size_t most = 64);

// The length of the well-formed UTF-8 sequence at text[at] (1 to 4) with its code point in point; 0 when the
// bytes there are none: a byte that cannot lead, a sequence cut short, an overlong form, a surrogate, anything
// above U+10FFFF. What both the escaping and the wizard's reading of names by their bytes decode by.
size_t Utf8Sequence(std::string_view text, size_t at, char32_t &point);

}  // namespace kiro::support
