// kirocheck FILE...: prints the chunk tree of each exported file, or the first violation in it.
// Exit status: 0 all files pass, 1 a file breaks the format, 2 a file could not be read or no file
// was named.
#include <cstdio>
#include <cstring>
#include <string>

#include "kirocheck/check.h"

int main(int argc, char **argv) {
    bool quiet = false;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--quiet") == 0) {
        quiet = true;
        first = 2;
    }
    static const char usage[] = "usage: kirocheck [--quiet] FILE...\n"
                                "Checks exported .msh, .skn, .scn and .act files whole: their frame, chunks and\n"
                                "the links between them.\n";
    if (first < argc && std::strcmp(argv[first], "--help") == 0) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (first >= argc) {
        std::fputs(usage, stderr);
        return 2;
    }
    int status = 0;
    for (int i = first; i < argc; ++i) {
        const std::string path = argv[i];
        const kirocheck::CheckResult result =
            kirocheck::CheckFile(path, kirocheck::BodyReaderRegistry::BuiltIn(), kirocheck::CheckDepth::WholeFile);
        if (result.ok) {
            if (!quiet) std::printf("%s: %s", path.c_str(), result.tree.c_str());
            continue;
        }
        std::fprintf(stderr, "%s: %s\n", path.c_str(), result.message.c_str());
        // A missing file outranks a broken one: it says nothing was checked.
        status = result.unreadable ? 2 : (status == 2 ? 2 : 1);
    }
    return status;
}
