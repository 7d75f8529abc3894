// One triangle in z = 0 facing the eye at (0, 0, -10), with an identity view: the scene the lighting
// tests shade, each choosing its own normals, lights and material.
#pragma once

#include <array>

#include "core/fast_sqrt.h"
#include "identity_matrix.h"
#include "kiro/camera.h"
#include "kiro/light.h"
#include "kiro/mesh.h"
#include "raster/render_state.h"

// The triangle (0, 0, 0), (10, 0, 0), (0, 10, 0) with plane normal (0, 0, 1), vertex and normal indices 0,
// 1, 2, in a rigid mesh with an identity world matrix whose light table is `lights`; the camera is made
// current (Release clears it) and the fast square-root tables are ready.
struct LitTriangleScene {
    void Place() {
        InitFastRSqrtTable();
        InitFastSqrtTable();
        camera.eyeLighting = {0.0f, 0.0f, -10.0f};
        camera.viewMatrix = IdentityMatrix();
        CurrentCamera = &camera;
        vertices[0].modelPosition = {0.0f, 0.0f, 0.0f};
        vertices[1].modelPosition = {10.0f, 0.0f, 0.0f};
        vertices[2].modelPosition = {0.0f, 10.0f, 0.0f};
        polygon.plane = {{0.0f, 0.0f, 1.0f}, 0.0f};
        for (uint32_t k = 0; k < 3; ++k) {
            polygon.vertexIndex[k] = k;
            polygon.normalIndex[k] = k;
        }
        mesh.kind = MeshKindRigid;
        mesh.vertexCount = 3;
        mesh.polygonCount = 1;
        mesh.vertices = vertices;
        mesh.cornerNormals = normals;
        mesh.polygons = &polygon;
        mesh.worldMatrix = IdentityMatrix();
        mesh.lights = lights.data();
    }
    void Release() { CurrentCamera = nullptr; }

    Camera camera{};
    MeshVertex vertices[3]{};
    Vector3 normals[3]{};
    MeshPolygon polygon{};
    Mesh mesh{};
    std::array<Light *, KIRO_MESH_MAX_LIGHTS + 1> lights{};
};
