// Text as the tools print it in their messages: a name or a file's content may hold bytes that would drive
// the terminal (an escape sequence), break the message's line, or are no character at all; each is written as
// an escape, so that every tool shows the same name the same way.
#pragma once

#include <string>
#include <string_view>

namespace kiro::tools {

// text with every character that is no printable one written as an escape: a control character (C0 with tab
// and line break, DEL, C1) and the Unicode line and paragraph separators as "\u001b", "\u000a", "\u2028"
// (as a JSON text writes them), and each byte that is not part of well-formed UTF-8 as "\xe9". Every other
// character, the backslash included, stands as it is, so a text without such characters comes back unchanged
// and Printable(Printable(t)) == Printable(t).
std::string Printable(std::string_view text);

// The same, but a line break stays one: for a message of several lines whose names were made printable when
// it was put together.
std::string PrintableLines(std::string_view text);

}  // namespace kiro::tools
