// Small validated meshes for the scene-model tests.
#pragma once

#include <cstdint>

#include "kiro/mesh.h"

// A validated rigid mesh of `triangles` separate triangles (3 vertices each); null on failure.
inline Mesh *MakeTriangleMesh(int32_t triangles = 1, uint32_t color = 0x00FFFFFF) {
    Mesh *mesh = CreateMesh(3 * triangles, triangles, color);
    if (mesh == nullptr) return nullptr;
    for (int32_t t = 0; t < triangles; ++t) {
        const float x = static_cast<float>(t);
        SetMeshVertex(mesh, 3 * t + 0, x, 0.0f, 0.0f);
        SetMeshVertex(mesh, 3 * t + 1, x + 1.0f, 0.0f, 0.0f);
        SetMeshVertex(mesh, 3 * t + 2, x, 1.0f, 0.0f);
        SetMeshTriPolygon(mesh, t, 3 * t + 0, 3 * t + 1, 3 * t + 2, 0, 0);
    }
    return ValidateMesh(mesh);
}
