// The radix sorters' shared scratch buffer, as the engine's own code may inspect it.
#pragma once

#include <cstdint>

#include "kiro/sort.h"

int32_t GetRadixScratchCapacity();  // entries of the shared scratch buffer; 0 when there is none
