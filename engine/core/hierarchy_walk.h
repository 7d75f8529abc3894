// Walks of a node and everything below it in memory that does not grow with the hierarchy's depth (not
// exported): a chain of a million nodes is walked as a chain of three, with no recursion to overflow the
// stack.
#pragma once

#include <cstdint>

#include "kiro/mesh.h"
#include "kiro/node.h"

namespace hierarchy_walk {

// The levels of the path a walk keeps: the lowest ones, in a ring. A level the ring let go is found again
// through the parent link of the node below it, which the hierarchy functions keep; a hierarchy shallower
// than this is walked by its children arrays alone, as a recursive walk would.
constexpr int32_t kKeptLevels = 256;
static_assert((kKeptLevels & (kKeptLevels - 1)) == 0, "the ring's index wraps by a mask");

struct Level {
    NodeHeader *node;
    int32_t next;  // the slot of the node's next child to visit
    Mesh *root;    // teardown: the mesh root of the node's mesh hierarchy, null for a node that is no mesh
};

// The path from the top of a walk to the node it is at, without the node itself.
class Path {
public:
    int64_t Depth() const { return depth_; }

    void Push(const Level &level) {
        kept_[lowest_] = level;
        lowest_ = (lowest_ + 1) & (kKeptLevels - 1);
        if (held_ < kKeptLevels) ++held_;
        ++depth_;
    }

    // The level above child, taken off the path; false when it was let go (the caller finds it again).
    bool Pop(Level *level) {
        --depth_;
        if (held_ == 0) return false;
        lowest_ = (lowest_ + kKeptLevels - 1) & (kKeptLevels - 1);
        --held_;
        *level = kept_[lowest_];
        return true;
    }

private:
    Level kept_[kKeptLevels];
    int32_t lowest_ = 0;  // where the next level goes
    int32_t held_ = 0;    // levels in the ring, the lowest of the path
    int64_t depth_ = 0;
};

// The slot after child's in parent's children array; -1 when child is not among them. A ring that let a
// level go costs this search once on the way back up through it, so that a node of many children below
// deep subtrees costs at most a few comparisons more per node below it.
int32_t SlotAfter(const NodeHeader *parent, const NodeHeader *child);

}  // namespace hierarchy_walk

// Visits top and every node below it, each node before its children and the children in their order,
// exactly as a recursive walk over the children arrays would. enter(node) is called on arrival at each
// node and returns whether the walk goes on below it (false passes over its subtree). enter may change
// anything but the links of the nodes.
template <typename Enter>
void WalkNodeTree(NodeHeader *top, Enter &&enter) {
    constexpr int32_t kPassOver = INT32_MAX;  // beyond any child count
    hierarchy_walk::Path path;
    NodeHeader *node = top;
    int32_t next = enter(top) ? 0 : kPassOver;
    for (;;) {
        if (next < node->childCount) {
            path.Push({node, next + 1, nullptr});
            node = node->children[next];
            next = enter(node) ? 0 : kPassOver;
            continue;
        }
        if (path.Depth() == 0) return;
        hierarchy_walk::Level above;
        if (path.Pop(&above)) {
            node = above.node;
            next = above.next;
        } else {
            NodeHeader *parent = node->parent;
            next = parent != nullptr ? hierarchy_walk::SlotAfter(parent, node) : -1;
            if (next < 0) return;  // links that do not meet: nothing above can be found again
            node = parent;
        }
    }
}
