// The careful random client reaches every function the shared library exports: the names are read
// from the library's dynamic symbol table, the client's runs note every name they call, and a name no
// run called fails, unless the short list below says why it cannot be called at random.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "common/exported_names.h"
#include "stress/api_calls.h"
#include "stress/api_sequence.h"

namespace {

// Names the random client does not call, each with the reason.
const std::map<std::string, std::string> kNotCalledAtRandom = {};

TEST(ApiCoverage, TheRandomClientCallsEveryExportedFunction) {
    const std::set<std::string> exported = ExportedNamesOf(KIRO_SHARED_LIBRARY);
    ASSERT_GT(exported.size(), 300u) << "could not read the symbols of " << KIRO_SHARED_LIBRARY;
    api_calls::Forget();
    for (const uint32_t seed : {11u, 12u, 13u, 14u, 15u, 16u}) {
        const ApiSequenceResult result = RunApiSequence(seed, 3000);
        ASSERT_EQ(result.failure, "") << "seed " << seed;
    }
    const auto &called = api_calls::Called();
    for (const std::string &name : exported) {
        if (kNotCalledAtRandom.count(name) != 0) {
            EXPECT_EQ(called.count(name), 0u) << name << " is called after all: take it off the list";
            continue;
        }
        EXPECT_EQ(called.count(name), 1u) << "the random client never calls " << name;
    }
    for (const std::string &name : called) EXPECT_EQ(exported.count(name), 1u) << name << " is called but not exported";
    for (const auto &entry : kNotCalledAtRandom)
        EXPECT_EQ(exported.count(entry.first), 1u) << entry.first << " is not exported";
}

}  // namespace
