// A node's place in the world in the engine's axes, as the camera and light converters write it.
#pragma once

#include <max.h>

#include "engine_access.h"

// The translation of the node's world transform at t, host Y and Z exchanged; the origin for a null node.
Vector3 NodeWorldPosition(INode *node, TimeValue t);
