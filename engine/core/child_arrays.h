// The record of the children arrays the engine made, with the slots each holds (not exported).
//
// An array that AttachChildToNode makes keeps spare slots after the children, so that linking many
// children below one node costs time in their number. Nothing in the array or around it says so: it is a
// plain block of AllocateMemory, like the arrays of exactly child-count pointers that a client may give a
// node of its own. Only an array found here has slots beyond its node's child count; any other is taken to
// hold exactly that many. FreeMemory forgets an array it frees, whoever frees it, so that a block of the
// same address made later by someone else is never taken for the engine's.
#pragma once

#include <cstdint>

#include "kiro/node.h"

// The slots of the engine's array at this address, or 0 when the engine made none there.
int32_t MadeChildArraySlots(NodeHeader *const *array);

// Records an array of slots pointers that the engine just made. False, with nothing recorded, when memory
// for the record cannot be had: the array then counts as holding exactly its node's children.
bool RecordChildArray(NodeHeader **array, int32_t slots);

// Called by FreeMemory for every block it frees: the block is no longer an array of the engine's.
void ForgetChildArray(const void *block);
