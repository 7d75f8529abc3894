// kirocheck [--quiet] FILE...: prints the chunk tree of each exported file, or the first violation in it.
// Exit status: 0 all files pass, 1 a file breaks the format, 2 a file could not be read, or the command line
// is wrong (no file, an unknown option).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kirocheck/check.h"

namespace {

constexpr char kUsage[] =
    "usage: kirocheck [--quiet] [--] FILE...\n"
    "Checks exported .msh, .skn, .scn and .act files whole: their frame, chunks and the links between them,\n"
    "and prints each file's chunk tree, or the offset of its first fault.\n"
    "\n"
    "  -q, --quiet    print nothing for a file that passes\n"
    "  -h, --help     this text\n"
    "  --version      the version\n"
    "  --             what follows are files, even a name that starts with '-'\n"
    "\n"
    "Exit status: 0 every file passes, 1 a file breaks the format, 2 a file cannot be read or the command line\n"
    "is wrong.\n";

}  // namespace

int main(int argc, char **argv) {
    bool quiet = false;
    std::vector<std::string> files;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "--help" || arg == "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (options && arg == "--version") {
            std::printf("kirocheck %s\n", KIRO_VERSION);
            return 0;
        } else if (options && (arg == "--quiet" || arg == "-q")) {
            quiet = true;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "kirocheck: unknown option '%s' (a file of that name is written ./%s)\n%s",
                         arg.c_str(), arg.c_str(), kUsage);
            return 2;
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "kirocheck: no file named\n%s", kUsage);
        return 2;
    }
    int status = 0;
    for (const std::string &path : files) {
        const kirocheck::CheckResult result =
            kirocheck::CheckFile(path, kirocheck::BodyReaderRegistry::BuiltIn(), kirocheck::CheckDepth::WholeFile);
        if (result.ok) {
            if (!quiet) std::printf("%s: %s", path.c_str(), result.tree.c_str());
            continue;
        }
        // A file that could not be read is named in its message; a violation is told after the file's name.
        if (result.unreadable) std::fprintf(stderr, "kirocheck: %s\n", result.message.c_str());
        else std::fprintf(stderr, "kirocheck: %s: %s\n", path.c_str(), result.message.c_str());
        // A missing file outranks a broken one: it says nothing was checked.
        status = result.unreadable ? 2 : (status == 2 ? 2 : 1);
    }
    return status;
}
