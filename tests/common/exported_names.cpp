// Reads a shared library's exported names through nm -D.
#include "common/exported_names.h"

#include <cstdio>
#include <sstream>

std::set<std::string> ExportedNamesOf(const std::string &library) {
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only " + library;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return names;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::istringstream fields(buffer);
        std::string address, type, name;
        if (!(fields >> address >> type >> name)) continue;
        if (type == "A") continue;                         // linker-defined markers
        if (name == "_init" || name == "_fini") continue;  // the loader's section entry points
        names.insert(name);
    }
    pclose(pipe);
    return names;
}
