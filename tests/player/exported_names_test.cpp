// The player's shared library exports exactly the functions kiro/player.h declares with KIRO_PLAYER_API, and
// takes the engine's from the engine's library, which exports none of the player's.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "common/exported_names.h"

namespace {

// Reads the exported symbols of the two built libraries and holds them against a set of names
// scraped from the player's header. The scan goes line by line, so a declaration is found only
// when the macro, the name and its opening parenthesis share a line. Checking both directions
// makes the two sets equal.
std::set<std::string> DeclaredNames() {
    std::set<std::string> names;
    const std::regex declaration(R"(^\s*KIRO_PLAYER_API\b[^(]*?\b([A-Za-z_][A-Za-z0-9_]*)\s*\()");
    std::ifstream in(KIRO_PLAYER_HEADER);
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
        if (std::regex_search(line, match, declaration)) names.insert(match[1]);
    }
    return names;
}

TEST(PlayerExportedNames, MatchTheDeclarationsExactly) {
    const std::set<std::string> declared = DeclaredNames();
    const std::set<std::string> exported = ExportedNamesOf(KIRO_PLAYER_LIBRARY);
    // A header that did not open gives an empty set and stops here; adding or removing a
    // declaration means changing this count.
    ASSERT_EQ(declared.size(), 32u);
    ASSERT_FALSE(exported.empty()) << "could not read the symbols of " << KIRO_PLAYER_LIBRARY;
    for (const auto &name : declared) EXPECT_TRUE(exported.count(name)) << "declared but not exported: " << name;
    for (const auto &name : exported) EXPECT_TRUE(declared.count(name)) << "exported but not declared: " << name;
    const std::set<std::string> engine = ExportedNamesOf(KIRO_ENGINE_LIBRARY);
    // With an empty set the loop below would pass without comparing anything.
    ASSERT_FALSE(engine.empty());
    for (const auto &name : declared) EXPECT_FALSE(engine.count(name)) << "the engine exports " << name;
}

}  // namespace
