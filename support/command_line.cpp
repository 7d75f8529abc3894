// The splitting of the tools' command lines.
#include "support/command_line.h"

#include "support/printable.h"

#ifndef KIRO_VERSION
#error "KIRO_VERSION names the build's version"
#endif

namespace kiro::support {

namespace {

// Splits a command line into items in the order given, each an option with its value or a plain
// word with a null option. SplitCommandLine walks the words with one index, which takeValue also
// moves when a value stands in the next word. The first error ends the walk, and the result then
// carries the message, the word at fault and the items found so far. FileNamedSoHint turns such a
// result into advice for a file whose name looks like an option.
const OptionSpec *ByName(std::span<const OptionSpec> options, std::string_view name) {
    for (const OptionSpec &option : options)
        if (name == option.name) return &option;
    return nullptr;
}

const OptionSpec *ByLetter(std::span<const OptionSpec> options, char letter) {
    // A letter of 0 finds nothing, even where an option's own letter is 0.
    for (const OptionSpec &option : options)
        if (letter != 0 && option.letter == letter) return &option;
    return nullptr;
}

std::string Quoted(const std::string &word) { return QuotedWord(word); }

}  // namespace

SplitArguments SplitCommandLine(const std::vector<std::string> &words, std::span<const OptionSpec> options) {
    SplitArguments split;
    size_t i = 0;
    // Records words[i] as the word at fault, so it must run before the index moves on. It returns
    // a copy of split, which takeValue drops; its callers return split itself.
    const auto fail = [&](std::string message, bool unknown) {
        split.error = std::move(message);
        split.unknownOption = unknown;
        split.word = words[i];
        return split;
    };
    // A word that would be taken for an option of this tool if it stood alone.
    const auto readsAsOption = [&](const std::string &word) {
        // Words starting with two dashes count whether known or not, but "-5" counts only if some
        // option has the letter 5. A lone "-" can be a value.
        return word.rfind("--", 0) == 0 || (word.size() > 1 && word[0] == '-' && ByLetter(options, word[1]));
    };
    bool optionsEnded = false;
    for (; i < words.size(); ++i) {
        const std::string &word = words[i];
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            split.items.push_back({nullptr, word, word});
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        // The value of an option that takes one, from the rest of its word or else from the next word.
        const auto takeValue = [&](CommandLineItem &item, bool attached, std::string rest) {
            // An attached value is taken unchecked: "--out=--x" gives "--x", and "--out=" gives an
            // empty value.
            if (attached) {
                item.value = std::move(rest);
                return true;
            }
            if (i + 1 >= words.size()) {
                fail("option " + Printable(item.written) + " needs a value", false);
                return false;
            }
            if (readsAsOption(words[i + 1])) {
                fail("option " + Printable(item.written) + " needs a value, not the option " + Quoted(words[i + 1]),
                     false);
                return false;
            }
            // Stepping the index here keeps the loop from reading the value again as a word of its
            // own.
            item.value = words[++i];
            return true;
        };
        if (word[1] == '-') {
            const size_t equals = word.find('=');
            // In "--out=a" the equals sign is at 5, so the name is the 3 characters from 2 on.
            const std::string name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            const OptionSpec *option = ByName(options, name);
            if (!option) return fail("unknown option " + Quoted(word.substr(0, equals)), true);
            CommandLineItem item{option, "--" + name, {}};
            if (!option->takesValue && equals != std::string::npos)
                return fail("option --" + Printable(name) + " takes no value", false);
            if (option->takesValue && !takeValue(item, equals != std::string::npos,
                                                 equals == std::string::npos ? std::string() : word.substr(equals + 1)))
                return split;
            split.items.push_back(std::move(item));
            continue;
        }
        // Letters can share a word until one takes a value: if q takes none and o does, "-qofile"
        // gives q, then o with "file", while "-qo" looks for its value in the next word.
        for (size_t at = 1; at < word.size(); ++at) {
            const OptionSpec *option = ByLetter(options, word[at]);
            // A dash among the letters is named as it stands: "-q-" holds the letters q and -.
            const std::string written = word[at] == '-' ? std::string("-") : std::string("-") + word[at];
            if (!option)
                return fail("unknown option " + Quoted(written) + (word.size() > 2 ? " in " + Quoted(word) : ""), true);
            CommandLineItem item{option, written, {}};
            if (option->takesValue) {
                if (!takeValue(item, at + 1 < word.size(), word.substr(at + 1))) return split;
                split.items.push_back(std::move(item));
                break;
            }
            split.items.push_back(std::move(item));
        }
    }
    return split;
}

std::string FileNamedSoHint(const SplitArguments &split) {
    if (!split.unknownOption) return {};
    const std::string shown = Printable(split.word);
    // The name is repeated in the hint only if quoting did no more than put single quotes around
    // its printable form.
    if (QuotedWord(split.word) != "'" + shown + "'") return " (for a file of that name, write ./ or -- before it)";
    return " (for a file named " + shown + ", write ./" + shown + " or -- " + shown + ")";
}

std::string VersionLine(const char *program) { return std::string(program) + " " + KIRO_VERSION + "\n"; }

}  // namespace kiro::support
