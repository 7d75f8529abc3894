// Tests that tell the nodes of a skeleton (bone objects, Biped parts) from every other node.
#pragma once

#include <cstdint>

#include <max.h>

// 1 when the node is a bone: its object at time 0 is a bone helper or (hosts 4 and later) a bone
// object, or its transform controller is a Biped slave or body controller. 0 for null and the root.
int32_t IsBoneNode(INode *node);
// The same test on a world state the caller has already evaluated.
int32_t IsBoneState(INode *node, const ObjectState &state);
// 1 when the node's transform controller is the Biped footstep controller (the state is not used).
int32_t IsFootstepNode(INode *node, const ObjectState &state);
// 1 when the node is the Biped's body or hangs directly under the scene's root.
int32_t IsRootBoneNode(INode *node);
