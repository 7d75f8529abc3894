// The search that finds a walk's way back up through a level its ring let go.
#include "core/hierarchy_walk.h"

namespace hierarchy_walk {

int32_t SlotAfter(const NodeHeader *parent, const NodeHeader *child) {
    for (int32_t i = 0; i < parent->childCount; ++i) {
        if (parent->children[i] == child) return i + 1;
    }
    return -1;
}

}  // namespace hierarchy_walk
