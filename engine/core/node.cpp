// Parent-and-children links between meshes, cameras and lights. Linking a mesh below another mesh
// moves its polygons into the books of its root, because a scene lists only the roots of its mesh
// hierarchies and sizes its render queue for everything below them.
#include <cstring>

#include "core/child_arrays.h"
#include "core/hierarchy.h"
#include "core/hierarchy_walk.h"
#include "core/mesh_internal.h"
#include "core/scene_internal.h"
#include "core/scene_listing.h"
#include "kiro/memory.h"
#include "kiro/scene.h"

Mesh *FindMeshRoot(Mesh *mesh) {
    while (IsMeshNode(mesh->node.parent)) mesh = MeshOfNode(mesh->node.parent);
    return mesh;
}

void AddSubtreePolygons(Mesh *mesh, int32_t delta) {
    for (;;) {
        mesh->subtreePolygonCount += delta;
        if (!IsMeshNode(mesh->node.parent)) return;
        mesh = MeshOfNode(mesh->node.parent);
    }
}

namespace {

// A children array the engine makes keeps spare slots for children to come and doubles when it is full,
// so that linking many children below one node costs time in their number. Its slots are in the record
// of the arrays the engine made (core/child_arrays.h); an array that is not there, one a client made for a
// node of its own or put in place of the engine's, holds exactly the node's children. A node's first child
// gets an array of its one slot, which needs no record: most nodes that have children have one (every link
// of a chain); the second child brings the spare slots.
constexpr int32_t kFirstSpareSlots = 4;

int32_t ChildSlots(const NodeHeader *node) {
    if (node->children == nullptr) return 0;
    const int32_t made = MadeChildArraySlots(node->children);
    return made > node->childCount ? made : node->childCount;
}

// A children array of the given slots holding the node's first `count` children, recorded with its
// slots; without memory for the record, one of exactly `needed` slots, the child count it is made for.
// Null without memory for the array.
NodeHeader **NewChildArray(const NodeHeader *node, int32_t slots, int32_t count, int32_t needed) {
    auto allocate = [](int32_t n) {
        return static_cast<NodeHeader **>(AllocateMemory(static_cast<uint32_t>(n) * sizeof(NodeHeader *)));
    };
    NodeHeader **children = allocate(slots);
    if (children != nullptr && slots > needed && !RecordChildArray(children, slots)) {
        FreeMemory(children);
        children = allocate(needed);  // unrecorded, so it must hold no more than it will be taken to
    }
    if (children == nullptr) return nullptr;
    if (count > 0) std::memcpy(children, node->children, static_cast<size_t>(count) * sizeof(NodeHeader *));
    return children;
}

// A camera, light or target linked below (delta 1) or unlinked from (delta -1) a mesh whose hierarchy has
// the given mesh root: one node more or less in the hierarchy, and nothing to queue.
void CountNonMeshNode(Mesh *root, int32_t delta) {
    ForEachListingScene(ListedKind::Mesh, root, [delta](Scene *scene) { ResizeSceneNodeArrays(scene, delta); });
}

// DetachChildFromNode. A teardown hands in the mesh root of a mesh parent (knownRoot) and keeps the
// polygon counts of the meshes between that root and the parent itself (DeleteNodeChildren); the
// detach then takes the child's polygons from the root alone, and never walks up the hierarchy.
int32_t DetachChild(NodeHeader *parent, NodeHeader *child, Mesh *knownRoot) {
    if (parent->childCount < 1) return 0;
    int32_t slot = -1;
    for (int32_t i = 0; i < parent->childCount; ++i) {
        if (parent->children[i] == child) {
            slot = i;
            break;
        }
    }
    if (slot < 0) return 0;

    const int32_t slots = ChildSlots(parent);
    const int32_t count = parent->childCount - 1;
    if (count == 0) {
        FreeNodeChildren(parent);
    } else {
        // The children after it move down, keeping their order. An array four times too large is
        // replaced by one twice as large as needed (without memory the old one stays).
        std::memmove(parent->children + slot, parent->children + slot + 1, (count - slot) * sizeof(NodeHeader *));
        if (count <= slots / 4) {
            if (NodeHeader **children = NewChildArray(parent, 2 * count, count, count)) {
                FreeMemory(parent->children);
                parent->children = children;
            }
        }
    }
    child->parent = nullptr;
    parent->childCount = static_cast<int16_t>(count);

    if (!IsMeshNode(parent)) return 1;
    Mesh *parentMesh = MeshOfNode(parent);
    if (!IsMeshNode(child)) {
        CountNonMeshNode(knownRoot != nullptr ? knownRoot : FindMeshRoot(parentMesh), -1);
        return 1;
    }

    Mesh *childMesh = MeshOfNode(child);
    const int32_t moved = childMesh->subtreePolygonCount;
    Mesh *root = knownRoot;
    if (root != nullptr) {
        root->subtreePolygonCount -= moved;
    } else {
        AddSubtreePolygons(parentMesh, -moved);
        root = FindMeshRoot(parentMesh);
    }

    bool held = false;
    int32_t movedNodes = 0;
    ForEachListingScene(ListedKind::Mesh, root, [&](Scene *scene) {
        if (!held) movedNodes = CountNodeSubtree(child);
        held = true;
        BooksOf(scene).nodeCount -= movedNodes;
        RebuildScenePolygonBuffer(scene, scene->totalPolygonCount - moved);
        if (AssignMeshToScene(scene, childMesh, 0) == nullptr) RebuildSceneNodeArrays(scene);
    });
    if (!held) GiveMeshOwnRenderBuffer(root);
    // A child that became a top-level mesh nowhere (not active, or no scene) is queued on its own.
    if (!IsMeshListedByAnyScene(childMesh)) GiveMeshOwnRenderBuffer(childMesh);
    return 1;
}

}  // namespace

void FreeNodeChildren(NodeHeader *node) {
    FreeMemory(node->children);  // forgets it in the record of the engine's arrays
    node->children = nullptr;
}

extern "C" {

KIRO_API int32_t AttachChildToNode(NodeHeader *parent, NodeHeader *child) {
    for (NodeHeader *above = parent; above != nullptr; above = above->parent) {
        if (above == child) return 0;  // a node cannot hang below itself: the walks would never end
    }
    if (child->parent != nullptr) DetachChildFromNode(child->parent, child);
    if (parent->childCount >= INT16_MAX) return 0;  // the child count is 16-bit

    const int32_t count = parent->childCount + 1;
    const int32_t slots = ChildSlots(parent);
    if (count > slots) {
        const int32_t grown = slots == 0 ? 1 : slots < kFirstSpareSlots ? kFirstSpareSlots : 2 * slots;
        NodeHeader **children = NewChildArray(parent, grown, parent->childCount, count);
        if (children == nullptr) children = NewChildArray(parent, count, parent->childCount, count);
        if (children == nullptr) return 0;  // nothing linked
        FreeMemory(parent->children);
        parent->children = children;
    }
    parent->children[count - 1] = child;
    parent->childCount = static_cast<int16_t>(count);
    child->parent = parent;

    if (!IsMeshNode(parent)) return 1;  // nothing below a camera or light is counted
    if (!IsMeshNode(child)) {
        CountNonMeshNode(FindMeshRoot(MeshOfNode(parent)), 1);
        return 1;
    }

    Mesh *childMesh = MeshOfNode(child);
    const int32_t moved = childMesh->subtreePolygonCount;
    RemoveMeshFromEveryScene(childMesh, 0);  // no longer a top-level mesh anywhere; lights stay bound
    AddSubtreePolygons(MeshOfNode(parent), moved);
    DropMeshRenderBuffer(childMesh);

    Mesh *root = FindMeshRoot(childMesh);
    bool held = false;
    int32_t movedNodes = 0;
    ForEachListingScene(ListedKind::Mesh, root, [&](Scene *scene) {
        if (!held) movedNodes = CountNodeSubtree(child);
        held = true;
        RebuildScenePolygonBuffer(scene, scene->totalPolygonCount + moved);
        BooksOf(scene).nodeCount += movedNodes;
        RebuildSceneNodeArrays(scene);  // one entry per node of the grown hierarchy
    });
    if (!held) GiveMeshOwnRenderBuffer(root);
    return 1;
}

KIRO_API int32_t DetachChildFromNode(NodeHeader *parent, NodeHeader *child) {
    return DetachChild(parent, child, nullptr);
}
}

void DeleteNodeChildren(NodeHeader *node) {
    // Depth first, each node's children from its first slot on, every node detached from its parent
    // once its own children are gone: the order of a recursive teardown, without the recursion. The
    // walk keeps the mesh root of each node it passes, so that no detach walks up to find it, and takes
    // a mesh's polygons from the mesh above it when it goes down into that mesh (unless the one above is
    // a root, whose count scenes and render buffers read on the way); each detach then takes them from
    // the root alone. Every count below the root is read only when its mesh is detached, when all its
    // descendants are gone and it holds what the detaches one by one would have left in it.
    Mesh *const topRoot = IsMeshNode(node) ? FindMeshRoot(MeshOfNode(node)) : nullptr;
    const int32_t topPolygons = topRoot != nullptr ? MeshOfNode(node)->subtreePolygonCount : 0;
    hierarchy_walk::Path path;
    NodeHeader *at = node;
    Mesh *root = topRoot;
    for (;;) {
        if (at->childCount > 0) {
            NodeHeader *child = at->children[0];
            path.Push({at, 0, root});
            if (IsMeshNode(at) && IsMeshNode(child)) {
                if (MeshOfNode(at) != root)
                    MeshOfNode(at)->subtreePolygonCount -= MeshOfNode(child)->subtreePolygonCount;
            } else {
                root = IsMeshNode(child) ? MeshOfNode(child) : nullptr;
            }
            at = child;
            continue;
        }
        if (path.Depth() == 0) break;
        NodeHeader *child = at;
        hierarchy_walk::Level above;
        if (!path.Pop(&above)) {
            // A level the walk let go: the parent link leads back, and the root is the child's own when
            // both are meshes.
            above.node = child->parent;
            if (above.node == nullptr) break;
            above.root = !IsMeshNode(above.node) ? nullptr
                         : IsMeshNode(child)     ? root
                                                 : FindMeshRoot(MeshOfNode(above.node));
        }
        if (DetachChild(above.node, child, IsMeshNode(above.node) ? above.root : nullptr) == 0) break;
        if ((child->type & NodeTypeMask) == NodeTypeMesh) {
            Mesh *mesh = MeshOfNode(child);
            RemoveMeshFromEveryScene(mesh, 1);
            FreeMeshRecord(mesh);
        }
        at = above.node;
        root = above.root;
    }
    // The meshes between the root and a node that hangs below it lose what the node lost.
    if (topRoot != nullptr && MeshOfNode(node) != topRoot) {
        const int32_t lost = topPolygons - MeshOfNode(node)->subtreePolygonCount;
        for (NodeHeader *above = node->parent; above != &topRoot->node; above = above->parent) {
            MeshOfNode(above)->subtreePolygonCount -= lost;
        }
    }
}
