// The engine calls a random client made, by name: each call is written API(Name)(arguments...), which
// notes the very name it calls just before the call, so that a test can compare what a run reached
// with what the library exports.
#pragma once

#include <functional>
#include <set>
#include <string>

namespace api_calls {

// Notes that the named engine function is about to be called.
void Record(const char *name);
// Every name noted since the last Forget.
const std::set<std::string, std::less<>> &Called();
void Forget();

}  // namespace api_calls

// The function itself, named once: the call log gets exactly what is called.
#define API(name) (api_calls::Record(#name), name)
