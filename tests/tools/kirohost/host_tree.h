// Finding a node of a built host scene by its name, for the tests that look at what a scene file made.
#pragma once

#include <string>

#include <inode.h>

// The first node named name in the tree under node (node itself included), depth first; null when none is.
inline INode *FindNode(INode *node, const std::string &name) {
    if (name == node->GetName()) return node;
    for (int i = 0; i < node->NumberOfChildren(); ++i)
        if (INode *found = FindNode(node->GetChildNode(i), name)) return found;
    return nullptr;
}
