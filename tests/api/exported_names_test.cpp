// The shared library exports exactly the functions declared with KIRO_API in the public headers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "common/exported_names.h"

namespace {

// Goes through the headers directly in the public directory, not its subdirectories, one line at a
// time, so a declaration is found only when KIRO_API, the function name and its opening
// parenthesis share a line.
std::set<std::string> DeclaredNames() {
    std::set<std::string> names;
    // The name is the identifier right before the line's first parenthesis, since [^(]* cannot
    // cross one: "KIRO_API int Foo(Bar *b);" gives Foo. The anchor leaves out "#define KIRO_API",
    // which starts with another token.
    const std::regex declaration(R"(^\s*KIRO_API\b[^(]*?\b([A-Za-z_][A-Za-z0-9_]*)\s*\()");
    for (const auto &entry : std::filesystem::directory_iterator(KIRO_PUBLIC_HEADER_DIR)) {
        if (entry.path().extension() != ".h") continue;
        std::ifstream in(entry.path());
        std::string line;
        std::smatch match;
        while (std::getline(in, line)) {
            if (std::regex_search(line, match, declaration)) names.insert(match[1]);
        }
    }
    return names;
}

std::set<std::string> ExportedNames() { return ExportedNamesOf(KIRO_SHARED_LIBRARY); }

TEST(ExportedNames, MatchTheDeclarationsExactly) {
    const std::set<std::string> declared = DeclaredNames();
    const std::set<std::string> exported = ExportedNames();
    // Two empty sets would agree with each other, so a wrong path must stop the test before the
    // loops.
    ASSERT_FALSE(declared.empty());
    ASSERT_FALSE(exported.empty()) << "could not read the symbols of " << KIRO_SHARED_LIBRARY;
    for (const auto &name : declared) EXPECT_TRUE(exported.count(name)) << "declared but not exported: " << name;
    for (const auto &name : exported) EXPECT_TRUE(declared.count(name)) << "exported but not declared: " << name;
}

// The entry points with nothing to do are part of the interface all the same: clients link them.
TEST(ExportedNames, EntryPointsWithoutEffectAreExported) {
    const std::set<std::string> exported = ExportedNames();
    // Names written out here still fail if an entry point vanishes from header and library
    // together, which the comparison above would accept.
    for (const char *name : {"CreateAndApplyUVMapper", "MergeBVSpheres", "ReleaseRenderTables", "RemoveVertexInfluence",
                             "UpdateMeshPolygonsNormal", "AddMeshQuadPolygon", "AssignVertexInfluence",
                             "CheckWeightedVertices", "IsEngine3DTrueColor"}) {
        EXPECT_TRUE(exported.count(name)) << name;
    }
}

}  // namespace
