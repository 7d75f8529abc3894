// Parent-and-children links between meshes, cameras and lights. Linking a mesh below another mesh
// moves its polygons into the books of its root, because a scene lists only the roots of its mesh
// hierarchies and sizes its render queue for everything below them.
#include <cstring>

#include "core/child_arrays.h"
#include "core/hierarchy.h"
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
// node of its own or put in place of the engine's, holds exactly the node's children.
constexpr int32_t kFirstChildSlots = 4;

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

// A camera, light or target linked below (delta 1) or unlinked from (delta -1) a mesh: one node more
// or less in the hierarchy, and nothing to queue.
void CountNonMeshNode(NodeHeader *parent, int32_t delta) {
    Mesh *root = FindMeshRoot(MeshOfNode(parent));
    ForEachListingScene(ListedKind::Mesh, root, [delta](Scene *scene) { ResizeSceneNodeArrays(scene, delta); });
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
        const int32_t grown = slots == 0 ? kFirstChildSlots : 2 * slots;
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
        CountNonMeshNode(parent, 1);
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
    if (parent->childCount < 1) return 0;
    int32_t slot = -1;
    for (int32_t i = 0; i < parent->childCount; ++i) {
        if (parent->children[i] == child) {
            slot = i;
            break;
        }
    }
    if (slot < 0) return 0;

    const int32_t count = parent->childCount - 1;
    if (count == 0) {
        FreeNodeChildren(parent);
    } else {
        // The children after it move down, keeping their order. An array four times too large is
        // replaced by one twice as large as needed (without memory the old one stays).
        std::memmove(parent->children + slot, parent->children + slot + 1, (count - slot) * sizeof(NodeHeader *));
        if (count <= ChildSlots(parent) / 4) {
            if (NodeHeader **children = NewChildArray(parent, 2 * count, count, count)) {
                FreeMemory(parent->children);
                parent->children = children;
            }
        }
    }
    child->parent = nullptr;
    parent->childCount = static_cast<int16_t>(count);

    if (!IsMeshNode(parent)) return 1;
    if (!IsMeshNode(child)) {
        CountNonMeshNode(parent, -1);
        return 1;
    }

    Mesh *childMesh = MeshOfNode(child);
    const int32_t moved = childMesh->subtreePolygonCount;
    Mesh *parentMesh = MeshOfNode(parent);
    AddSubtreePolygons(parentMesh, -moved);

    Mesh *root = FindMeshRoot(parentMesh);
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
}

void DeleteNodeChildren(NodeHeader *node) {
    const int32_t count = node->childCount;
    for (int32_t i = 0; i < count && node->childCount > 0; ++i) {
        NodeHeader *child = node->children[0];
        if (child->childCount > 0) DeleteNodeChildren(child);
        DetachChildFromNode(node, child);
        if ((child->type & NodeTypeMask) == NodeTypeMesh) {
            Mesh *mesh = MeshOfNode(child);
            RemoveMeshFromEveryScene(mesh, 1);
            FreeMeshRecord(mesh);
        }
    }
}
