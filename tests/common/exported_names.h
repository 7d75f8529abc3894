// The names a shared library exports, read from its dynamic symbol table with nm.
#pragma once

#include <set>
#include <string>

// The defined dynamic symbols of the library (not the linker's markers nor the loader's section entry
// points); empty when nm cannot be run on it.
std::set<std::string> ExportedNamesOf(const std::string &library);
