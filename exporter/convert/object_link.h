// The link word of an object header: the node indices of the records an object hangs below in the file.
#pragma once

#include <cstdint>

#include <max.h>

// One half of an object header's link: the node index of node's record when that record is a ticked
// mesh or dummy (the file holds its chunk), else 0xFFFF (no parent, or one the file does not hold).
uint32_t LinkHalf(INode *node);
