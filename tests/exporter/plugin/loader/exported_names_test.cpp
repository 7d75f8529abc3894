// A module exports the engine's C names, DllMain, the four entry points and its resource table; nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "tested_build.h"

namespace {

// Collects the dynamic symbols a library defines by reading the output of nm. The test builds the
// expected set from the engine library plus the plug-in's own names and compares it with the
// module in both directions. A command that can't run yields an empty set, which is why the test
// asserts that the engine's set is not empty.
std::set<std::string> DefinedDynamicNames(const std::string &library) {
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only " + library;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return names;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::istringstream fields(buffer);
        std::string address, type, name;
        // A defined symbol is printed as address, type and name; a line with fewer fields is
        // skipped.
        if (!(fields >> address >> type >> name)) continue;
        // Absolute symbols and the start-up routines _init and _fini come from linking, not from
        // the engine's or the plug-in's interface.
        if (type == "A" || name == "_init" || name == "_fini") continue;
        names.insert(name);
    }
    pclose(pipe);
    return names;
}

TEST(ModuleExports, TheEngineNamesAndThePluginEntryPointsOnly) {
    std::set<std::string> expected = DefinedDynamicNames(KIRO_ENGINE_LIBRARY);
    ASSERT_FALSE(expected.empty()) << "could not read " << KIRO_ENGINE_LIBRARY;
    for (const char *name :
         {"DllMain", "LibDescription", "LibNumberClasses", "LibClassDesc", "LibVersion", "KiroModuleResources"})
        expected.insert(name);
    const std::set<std::string> exported = DefinedDynamicNames(TestedModulePath());
    for (const auto &name : expected) EXPECT_TRUE(exported.count(name)) << "not exported: " << name;
    for (const auto &name : exported) EXPECT_TRUE(expected.count(name)) << "exported besides: " << name;
}

}  // namespace
