// A node's world place: the translation of its world transform, decomposed as the host decomposes it.
#include "convert/world_position.h"

#include <decomp.h>

Vector3 NodeWorldPosition(INode *node, TimeValue t) {
    if (node == nullptr) return Vector3{0.0f, 0.0f, 0.0f};
    AffineParts parts;
    decomp_affine(node->GetNodeTM(t), &parts);
    return Vector3{parts.t.x, parts.t.z, parts.t.y};
}
