// The tools' command lines read by the conventions of their peers on this system (GNU): long options
// "--name" and "--name=value", short ones "-q" that combine ("-qh" is "-q -h"), "--" before words that are
// no options, and the words between options in any order.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace kiro::support {

// One option a tool knows.
struct OptionSpec {
    const char *name;  // the long name without its dashes: "quiet"
    char letter;       // the short form ('q'), or 0 for none
    bool takesValue;
};

// One option given, or a word that is none (an operand: a file, most often).
struct CommandLineItem {
    const OptionSpec *option = nullptr;  // null for an operand
    std::string written;                 // the option as written ("--out", "-q" of "-qh"), for messages
    std::string value;                   // the option's value, or the operand itself
};

struct SplitArguments {
    std::vector<CommandLineItem> items;  // in the order given
    std::string error;                   // empty when every word was understood; else a message (made printable)
    bool unknownOption = false;          // the error is a word that reads as an option the tool does not know
    std::string word;                    // the word the error is about, as given
};

// Splits the words after the program's name. "-" alone is an operand, and so is every word after "--". A value
// follows its option as "--name=value", "-xVALUE" or as the next word; a next word that reads as an option of
// the tool ("--name", or "-" and a known letter) is refused as the value, so that a forgotten value is not
// taken from the option after it ("--out --quiet"): such a value is written "--out=--quiet" or "./--quiet".
// The first word that cannot be read ends the split with its error: "unknown option '--frobnicate'",
// "unknown option '-x' in '-qx'", "option --quiet takes no value", "option --out needs a value" or
// "option --out needs a value, not the option '--quiet'"; a word too long to read in a message is cut there
// (support/printable.h, QuotedWord).
SplitArguments SplitCommandLine(const std::vector<std::string> &words, std::span<const OptionSpec> options);

// After the message of a word read as an unknown option, how to name a file so: " (for a file named -x, write
// ./-x or -- -x)", without the word again where the message had to cut it; empty for other messages.
std::string FileNamedSoHint(const SplitArguments &split);

// "<program> <the build's version>", a line for --version.
std::string VersionLine(const char *program);

}  // namespace kiro::support
