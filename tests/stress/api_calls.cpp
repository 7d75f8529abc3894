// The log of the engine functions the random clients called.
#include "stress/api_calls.h"

namespace api_calls {
namespace {

std::set<std::string, std::less<>> &Log() {
    static std::set<std::string, std::less<>> names;
    return names;
}

}  // namespace

// A name already there is found without making a string: most calls are of names noted before.
void Record(const char *name) {
    if (Log().find(name) == Log().end()) Log().emplace(name);
}
const std::set<std::string, std::less<>> &Called() { return Log(); }
void Forget() { Log().clear(); }

}  // namespace api_calls
