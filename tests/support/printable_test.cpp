// The escaping of names in the tools' messages, against the cases written out by hand, against a decoder of
// its escapes written here from its contract, and against the scripts' own escaping in POSIX sh.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/printable.h"

namespace {

using kiro::support::Printable;
using kiro::support::PrintableLines;

TEST(Printable, EscapesWhatIsNoPrintableCharacter) {
    struct Case {
        const char *name;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain, backslash and quotes as they are", "a b\\c'd\"e.scn", "a b\\c'd\"e.scn"},
        {"escape sequence", "bad\x1b[31mname.scn", "bad\\u001b[31mname.scn"},
        {"line break, carriage return, tab", "a\nb\rc\td", "a\\u000ab\\u000dc\\u0009d"},
        {"DEL", "x\x7fy", "x\\u007fy"},
        {"C1 controls in UTF-8: NEL and CSI", "x\xc2\x85y\xc2\x9bz", "x\\u0085y\\u009bz"},
        {"line and paragraph separators", "x\xe2\x80\xa8y\xe2\x80\xa9z", "x\\u2028y\\u2029z"},
        {"letters beyond ASCII", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
         "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"a Latin-1 byte", "caf\xe9.scn", "caf\\xe9.scn"},
        {"a lone CSI byte",
         "a\x9b"
         "31m",
         "a\\x9b31m"},
        {"a sequence cut short", "a\xe2\x82", "a\\xe2\\x82"},
        {"an overlong NUL", "\xc0\x80", "\\xc0\\x80"},
        {"an overlong slash", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"a NUL", std::string("a\0b", 3), "a\\u0000b"},
        {"nothing", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Printable(c.text), c.shown);
    }
    EXPECT_EQ(PrintableLines("one\x1b\ntwo\r\n"), "one\\u001b\ntwo\\u000d\n");
}

// The escapes read back as a user of the message would: "\uXXXX" a character in UTF-8, "\xHH" a byte.
std::string Unescaped(const std::string &shown) {
    std::string text;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == '\\' && i + 5 < shown.size() && shown[i + 1] == 'u') {
            const unsigned point = std::stoul(shown.substr(i + 2, 4), nullptr, 16);
            if (point < 0x80) {
                text += static_cast<char>(point);
            } else if (point < 0x800) {
                text += static_cast<char>(0xC0 | (point >> 6));
                text += static_cast<char>(0x80 | (point & 0x3F));
            } else {
                text += static_cast<char>(0xE0 | (point >> 12));
                text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
                text += static_cast<char>(0x80 | (point & 0x3F));
            }
            i += 5;
        } else if (shown[i] == '\\' && i + 3 < shown.size() && shown[i + 1] == 'x') {
            text += static_cast<char>(std::stoul(shown.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            text += shown[i];
        }
    }
    return text;
}

// Whether the text is well-formed UTF-8 of printable characters only: what a terminal shows and nothing else.
bool OnlyPrintable(const std::string &text) {
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 || b == 0x7F) return false;
        const size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
        if (length == 0 || i + length > text.size()) return false;
        if (length == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) return false;  // C1
        if (length == 3 && b == 0xE2 && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8)
            return false;  // U+2028, U+2029
        i += length;
    }
    return true;
}

std::vector<std::string> RandomTexts() {
    std::mt19937 random(66);
    // Mostly bytes that matter: controls, backslashes, lead and continuation bytes, with plain letters between.
    const std::string alphabet =
        std::string("ab\\ u", 5) + "\x01\x1b\n\t\x7f\x80\x85\x9b\xa8\xbf\xc2\xc3\xe2\xed\xf0\xf4\xff";
    std::vector<std::string> texts;
    for (int n = 0; n < 400; ++n) {
        std::string text;
        const int length = static_cast<int>(random() % 12);
        for (int k = 0; k < length; ++k) text += alphabet[random() % alphabet.size()];
        texts.push_back(text);
    }
    return texts;
}

// A word quoted for a message: whole when it is short, else its start up to the limit, never half an escape
// or half a character, and its length.
TEST(Printable, AQuotedWordIsCutToALinesWorth) {
    using kiro::support::QuotedWord;
    struct Case {
        const char *name;
        std::string word;
        size_t most;
        std::string quoted;
    };
    const Case cases[] = {
        {"short", "--frob", 64, "'--frob'"},
        {"empty", "", 64, "''"},
        {"just fits", std::string(8, 'a'), 8, "'aaaaaaaa'"},
        {"one beyond", std::string(9, 'a'), 8, "'aaaaaaaa...' (9 bytes)"},
        {"an escape is not cut in half", "abcdef\x1b", 8, "'abcdef...' (7 bytes)"},
        {"a whole escape fits", "ab\x1b", 8, "'ab\\u001b'"},
        {"a letter of two bytes is not cut in half", "abcdefg\xc3\xa9", 8, "'abcdefg...' (9 bytes)"},
        {"a byte that is no UTF-8 as its escape", std::string("abcd\xe9") + "xyz", 8, "'abcd\\xe9...' (8 bytes)"},
        {"huge", std::string(100000, 'x'), 64, "'" + std::string(64, 'x') + "...' (100000 bytes)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuotedWord(c.word, c.most), c.quoted);
    }
}

TEST(Printable, ShowsOnlyPrintableTextThatReadsBackAsTheBytes) {
    for (const std::string &text : RandomTexts()) {
        const std::string shown = Printable(text);
        SCOPED_TRACE(shown);
        EXPECT_TRUE(OnlyPrintable(shown));
        EXPECT_EQ(Printable(shown), shown) << "twice is once";
        // A backslash is left as it is, so only a text without one reads back unambiguously.
        if (text.find('\\') == std::string::npos) {
            EXPECT_EQ(Unescaped(shown), text);
        }
    }
}

// The scripts print names through their own escaping in sh and awk, which must give the same text.
TEST(Printable, TheScriptsEscapeAsTheTools) {
    std::vector<std::string> texts = RandomTexts();
    texts.erase(std::remove_if(texts.begin(), texts.end(), [](const std::string &t) { return t.empty(); }),
                texts.end());
    const std::string path = testing::TempDir() + "/printable_words_" + std::to_string(getpid());
    {
        // One word a line, each byte as an octal escape that printf turns back into the byte.
        FILE *words = std::fopen(path.c_str(), "w");
        ASSERT_NE(words, nullptr);
        for (const std::string &text : texts) {
            for (const char c : text) std::fprintf(words, "\\%03o", static_cast<unsigned char>(c));
            std::fputc('\n', words);
        }
        std::fclose(words);
    }
    const std::string command = std::string(
                                    "sh -c '. \"$1\"; while IFS= read -r w; do printable \"$(printf \"$w.\")\"; "
                                    "echo; done <\"$2\"' sh ") +
                                "'" KIRO_SOURCE_DIR "/scripts/script_output.sh' '" + path + "'";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
    std::remove(path.c_str());
    std::string expected;
    // Each word carries a "." after it, so that command substitution keeps its trailing line breaks.
    for (const std::string &text : texts) expected += Printable(text + ".") + "\n";
    EXPECT_EQ(output, expected);
}

}  // namespace
