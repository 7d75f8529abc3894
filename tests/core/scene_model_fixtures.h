// Small builders shared by the scene-model tests.
#pragma once

#include <cstdint>

#include "kiro/engine.h"
#include "kiro/qvobject.h"

namespace kiro_test {

// A packed, active mesh of polygonCount triangles over polygonCount + 2 vertices (a fan), as a client
// that fills the fixed arrays and activates the mesh would make it.
inline Mesh *MakeActiveMesh(int32_t polygonCount) {
    Mesh *mesh = CreateMesh(polygonCount + 2, polygonCount, 0x808080);
    if (mesh == nullptr) return nullptr;
    for (int32_t v = 0; v < polygonCount + 2; ++v)
        SetMeshVertex(mesh, v, static_cast<float>(v), static_cast<float>(v % 2), 0.0f);
    for (int32_t p = 0; p < polygonCount; ++p) SetMeshTriPolygon(mesh, p, 0, p + 1, p + 2, 0, 0);
    mesh->flags |= MeshFlagActive;
    return mesh;
}

// The order array at the start of a render buffer holds the identity permutation.
inline bool HoldsIdentityOrder(const uint32_t *order, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        if (order[i] != static_cast<uint32_t>(i)) return false;
    }
    return true;
}

// A record that only takes part in hierarchies, for tests that need a non-mesh node.
struct BareNode {
    NodeHeader node;
    explicit BareNode(uint16_t type) : node{} { node.type = type; }
};

}  // namespace kiro_test
