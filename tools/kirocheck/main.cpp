// kirocheck [-q] [--] FILE...: prints the chunk tree of each exported file, or the first violation in it.
// Exit status: 0 all files pass, 1 a file breaks the format, 2 a file could not be read, or the command line
// is wrong (no file, an unknown option).
#include <cstdio>
#include <string>
#include <vector>

#include "reader/check.h"
#include "support/command_line.h"
#include "support/printable.h"

namespace {

using kiro::support::Printable;

constexpr char kUsage[] =
    "usage: kirocheck [-q] [--] FILE...\n"
    "Checks exported .msh, .skn, .scn and .act files whole: their frame, chunks and the links between them,\n"
    "and prints each file's chunk tree (by default), or the offset of its first fault.\n"
    "\n"
    "  -q, --quiet    print nothing for a file that passes (by default its chunk tree is printed)\n"
    "  -h, --help     this text\n"
    "  -V, --version  the version\n"
    "  --             what follows are files, even a name that starts with '-' (or write it ./-name)\n"
    "Short options combine: -qh is -q -h.\n"
    "\n"
    "Exit status: 0 every file passes, 1 a file breaks the format, 2 a file cannot be read or the command line\n"
    "is wrong.\n";

const kiro::support::OptionSpec kOptions[] = {
    {"quiet", 'q', false},
    {"help", 'h', false},
    {"version", 'V', false},
};

// What a wrong command line is answered with after its message: the usage's first line, not the whole text.
constexpr char kShortUsage[] = "usage: kirocheck [-q] [--] FILE... (kirocheck --help tells more)\n";

}  // namespace

int main(int argc, char **argv) {
    const kiro::support::SplitArguments split =
        kiro::support::SplitCommandLine(std::vector<std::string>(argv + 1, argv + argc), kOptions);
    if (!split.error.empty()) {
        const std::string hint = kiro::support::FileNamedSoHint(split);
        std::fprintf(stderr, "kirocheck: %s%s\n%s", split.error.c_str(), hint.c_str(), kShortUsage);
        return 2;
    }
    bool quiet = false;
    std::vector<std::string> files;
    for (const kiro::support::CommandLineItem &item : split.items) {
        const std::string name = item.option ? item.option->name : "";
        if (name == "help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (name == "version") {
            std::fputs(kiro::support::VersionLine("kirocheck").c_str(), stdout);
            return 0;
        }
        if (name == "quiet") quiet = true;
        if (!item.option) files.push_back(item.value);
    }
    if (files.empty()) {
        std::fprintf(stderr, "kirocheck: no file named\n%s", kShortUsage);
        return 2;
    }
    int status = 0;
    for (const std::string &path : files) {
        const kiro::reader::CheckResult result = kiro::reader::CheckFile(
            path, kiro::reader::BodyReaderRegistry::BuiltIn(), kiro::reader::CheckDepth::WholeFile);
        if (result.ok) {
            if (!quiet) std::printf("%s: %s", Printable(path).c_str(), result.tree.c_str());
            continue;
        }
        // A file that could not be read is named in its message; a violation is told after the file's name.
        const std::string message = Printable(result.message);
        if (result.unreadable) std::fprintf(stderr, "kirocheck: %s\n", message.c_str());
        else std::fprintf(stderr, "kirocheck: %s: %s\n", Printable(path).c_str(), message.c_str());
        // A missing file outranks a broken one: it says nothing was checked.
        status = result.unreadable ? 2 : (status == 2 ? 2 : 1);
    }
    return status;
}
