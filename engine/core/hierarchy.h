// Node-hierarchy helpers of the scene model (not exported).
#pragma once

#include <cstdint>

#include "kiro/mesh.h"
#include "kiro/node.h"

// True for a mesh node (NodeTypeMesh, or the mesh-like type 2); false for null and for cameras,
// lights and their targets.
inline bool IsMeshNode(const NodeHeader *node) {
    if (node == nullptr) return false;
    const uint16_t type = node->type & NodeTypeMask;
    return type == NodeTypeMesh || type == NodeTypeMeshLike;
}

// A mesh's node header is its first member, so the two pointers convert into each other.
inline Mesh *MeshOfNode(NodeHeader *node) { return reinterpret_cast<Mesh *>(node); }
inline NodeHeader *NodeOfMesh(Mesh *mesh) { return &mesh->node; }

// The highest mesh reached from mesh through mesh parents only: the mesh a scene lists for it. The walk
// stops below a camera or light, so no mesh field is ever read from or written into one.
Mesh *FindMeshRoot(Mesh *mesh);

// Adds delta to the subtree polygon count of mesh and of every mesh above it up to its mesh root.
void AddSubtreePolygons(Mesh *mesh, int32_t delta);

// Frees a node's children array, the engine's or one a client made; the node then has none. Its children
// are not touched.
void FreeNodeChildren(NodeHeader *node);

// Detaches and deletes the node's subtree depth first: meshes are taken out of every scene and freed
// (FreeMeshRecord keeps client-bound ones), cameras and lights are only detached. In time that grows with
// the subtree's nodes, whatever its depth.
void DeleteNodeChildren(NodeHeader *node);
