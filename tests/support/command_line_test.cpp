// The tools' command lines as their peers on this system read them (GNU): long options with "=" or a separate
// value, combined short options, "--", and the messages for words that cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/command_line.h"

namespace {

using kiro::support::OptionSpec;
using kiro::support::SplitCommandLine;

const OptionSpec kOptions[] = {
    {"quiet", 'q', false},
    {"help", 'h', false},
    {"out", 'o', true},
    {"version", 0, false},
};

// The items as one text, "option=value" or "[operand]", for a table that reads as the command lines do.
std::string ItemsText(const kiro::support::SplitArguments &split) {
    std::string text;
    for (const kiro::support::CommandLineItem &item : split.items) {
        if (!text.empty()) text += " ";
        text += item.option ? std::string(item.option->name) + (item.option->takesValue ? "=" + item.value : "")
                            : "[" + item.value + "]";
    }
    return text;
}

TEST(CommandLine, ReadsWhatThePeersRead) {
    struct Case {
        std::vector<std::string> words;
        std::string items;
    };
    const Case cases[] = {
        {{}, ""},
        {{"-qh"}, "quiet help"},
        {{"-hq", "a.scn"}, "help quiet [a.scn]"},
        {{"a.scn", "-q", "b.scn"}, "[a.scn] quiet [b.scn]"},
        {{"--out", "dir"}, "out=dir"},
        {{"--out=dir"}, "out=dir"},
        {{"--out="}, "out="},
        {{"--out=--quiet"}, "out=--quiet"},
        {{"-o", "dir"}, "out=dir"},
        {{"-odir"}, "out=dir"},
        {{"-qodir", "x"}, "quiet out=dir [x]"},
        {{"-qo", "dir"}, "quiet out=dir"},
        {{"--out", "-"}, "out=-"},
        {{"--out", "-1"}, "out=-1"},  // no option of the tool: a value
        {{"--out", "./--quiet"}, "out=./--quiet"},
        {{"-"}, "[-]"},
        {{"--", "-q", "--help", "--"}, "[-q] [--help] [--]"},
        {{"-q", "--", "-x"}, "quiet [-x]"},
        {{"./-x"}, "[./-x]"},
        {{"--version"}, "version"},
    };
    for (const Case &c : cases) {
        std::string line;
        for (const std::string &w : c.words) line += w + " ";
        SCOPED_TRACE(line);
        const auto split = SplitCommandLine(c.words, kOptions);
        EXPECT_EQ(split.error, "");
        EXPECT_EQ(ItemsText(split), c.items);
    }
}

TEST(CommandLine, AWordThatCannotBeReadIsToldAndEndsTheSplit) {
    struct Case {
        std::vector<std::string> words;
        std::string error;
        bool unknown;
        std::string word;  // the word the error is about
    };
    const Case cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'", true, "--frobnicate"},
        {{"--frob=1"}, "unknown option '--frob'", true, "--frob=1"},
        {{"-x"}, "unknown option '-x'", true, "-x"},
        {{"-V"}, "unknown option '-V'", true, "-V"},
        {{"-qV", "a.scn"}, "unknown option '-V' in '-qV'", true, "-qV"},
        {{"a.scn", "--qiet"}, "unknown option '--qiet'", true, "--qiet"},
        {{"-\x1b[31mRED"}, "unknown option '-\\u001b' in '-\\u001b[31mRED'", true, "-\x1b[31mRED"},
        {{"--a\nb"}, "unknown option '--a\\u000ab'", true, "--a\nb"},
        {{"--quiet=yes"}, "option --quiet takes no value", false, "--quiet=yes"},
        {{"--out"}, "option --out needs a value", false, "--out"},
        {{"-q", "-o"}, "option -o needs a value", false, "-o"},
        {{"--out", "--quiet"}, "option --out needs a value, not the option '--quiet'", false, "--out"},
        {{"--out", "--frob"}, "option --out needs a value, not the option '--frob'", false, "--out"},
        {{"--out", "-qh"}, "option --out needs a value, not the option '-qh'", false, "--out"},
        {{"-o", "-h"}, "option -o needs a value, not the option '-h'", false, "-o"},
        // A dash among the letters is the option '-', not "--".
        {{"-q-"}, "unknown option '-' in '-q-'", true, "-q-"},
        {{"-qh-x"}, "unknown option '-' in '-qh-x'", true, "-qh-x"},
        // A word too long for a message is cut there, with its length.
        {{"--" + std::string(200, 'a')},
         "unknown option '--" + std::string(62, 'a') + "...' (202 bytes)",
         true,
         "--" + std::string(200, 'a')},
        {{"--out", "--" + std::string(100, 'b')},
         "option --out needs a value, not the option '--" + std::string(62, 'b') + "...' (102 bytes)",
         false,
         "--out"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words[0]);
        const auto split = SplitCommandLine(c.words, kOptions);
        EXPECT_EQ(split.error, c.error);
        EXPECT_EQ(split.unknownOption, c.unknown);
        EXPECT_EQ(split.word, c.word);
    }
}

// The hint after an unknown option names a file so only where the message could name the word whole.
TEST(CommandLine, TheHintForAFileNamedSoRepeatsNoWordThatWasCut) {
    using kiro::support::FileNamedSoHint;
    EXPECT_EQ(FileNamedSoHint(SplitCommandLine({"-x"}, kOptions)), " (for a file named -x, write ./-x or -- -x)");
    EXPECT_EQ(FileNamedSoHint(SplitCommandLine({"--\x1b"}, kOptions)),
              " (for a file named --\\u001b, write ./--\\u001b or -- --\\u001b)");
    EXPECT_EQ(FileNamedSoHint(SplitCommandLine({"--" + std::string(100000, 'z')}, kOptions)),
              " (for a file of that name, write ./ or -- before it)");
    EXPECT_EQ(FileNamedSoHint(SplitCommandLine({"--quiet=1"}, kOptions)), "");
    EXPECT_EQ(FileNamedSoHint(SplitCommandLine({"a.scn"}, kOptions)), "");
}

TEST(CommandLine, TheVersionLineNamesTheProgramAndTheBuild) {
    const std::string line = kiro::support::VersionLine("kirocheck");
    EXPECT_EQ(line.rfind("kirocheck ", 0), 0u);
    EXPECT_EQ(line.back(), '\n');
    EXPECT_NE(line.find_first_of("0123456789"), std::string::npos);
}

}  // namespace
