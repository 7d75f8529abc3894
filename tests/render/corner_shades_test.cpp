// Corner colours kept within a mesh pass: every polygon of a pass gets exactly the colours it gets
// when lit alone, whatever it shares with the polygons before it (vertex, normal, material, side,
// texture class), and nothing kept leaks out of the pass or into another mesh.
#include <gtest/gtest.h>

#include <array>

#include "core/fast_sqrt.h"
#include "identity_matrix.h"
#include "kiro/camera.h"
#include "kiro/light.h"
#include "kiro/material.h"
#include "kiro/mesh.h"
#include "raster/render_state.h"
#include "render/lighting/corner_shades.h"
#include "render/lighting/shading.h"

// A namespace of its own: the fixture bears the name of the engine's corner table, which the engine's
// headers name unqualified.
namespace corner_shades_test {
namespace {

struct Lit {
    std::array<uint32_t, 3> colors;
    std::array<uint32_t, 3> speculars;
    uint32_t flags;
    bool operator==(const Lit &) const = default;
};

// Every polygon uses vertex 0; each differs from polygon 0 in one thing the corner colour depends on.
class CornerShades : public ::testing::Test {
protected:
    enum Polygon { Base, SameAgain, OtherNormal, OtherMaterial, BackSide, Textured, Count };

    void SetUp() override {
        InitFastRSqrtTable();
        InitFastSqrtTable();
        camera.eyeLighting = {0.0f, 0.0f, -10.0f};
        camera.viewMatrix = IdentityMatrix();
        CurrentCamera = &camera;

        const Vector3 positions[4] = {
            {1.0f, 2.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {0.0f, 10.0f, 0.0f}, {-5.0f, 3.0f, 1.0f}};
        for (int v = 0; v < 4; ++v) vertices[v].modelPosition = vertices[v].worldPosition = positions[v];
        normals[0] = {0.0f, 0.0f, 1.0f};
        normals[1] = {0.6f, 0.0f, 0.8f};
        normals[2] = {0.0f, 0.6f, 0.8f};
        for (int p = 0; p < Count; ++p) {
            MeshPolygon &polygon = polygons[p];
            polygon.plane = {{0.0f, 0.0f, 1.0f}, 0.0f};
            polygon.vertexIndex[0] = 0;
            polygon.vertexIndex[1] = 1 + p % 2;
            polygon.vertexIndex[2] = 3;
            polygon.normalIndex[0] = p == OtherNormal ? 1 : 0;
            polygon.normalIndex[1] = 2;
            polygon.normalIndex[2] = 0;
        }
        // A light behind the plane as well, so that the back side is lit too.
        polygons[BackSide].flags = PolygonFlagBackSide;
        mesh.kind = MeshKindRigid;
        mesh.vertexCount = 4;
        mesh.polygonCount = Count;
        mesh.vertices = vertices;
        mesh.cornerNormals = normals;
        mesh.polygons = polygons;
        mesh.worldMatrix = IdentityMatrix();
        mesh.lights = lights.data();
        for (int l = 0; l < 2; ++l) {
            light[l].flags = LightFlagOn | LightFlagDiffuse | LightFlagSpecular | LightTypeOmni;
            light[l].positionWorking = {3.0f, -2.0f, l == 0 ? -10.0f : 10.0f};
            light[l].color[0] = 1.0f;
            light[l].color[1] = 0.8f;
            light[l].color[2] = 0.5f;
            light[l].intensity = 1.0f;
            lights[l] = &light[l];
        }
        for (int m = 0; m < 2; ++m) {
            Material &mat = materials[m];
            mat.flags = MaterialFlagSpecular;
            mat.ambient[0] = 10.0f + 20.0f * m;
            mat.diffuse[0] = mat.diffuse[1] = mat.diffuse[2] = 120.0f - 40.0f * m;
            mat.specular[0] = mat.specular[1] = mat.specular[2] = 60.0f;
            mat.specularLevel = 1.0f;
            mat.shininess = 4.0f;
        }
        SetupMeshLights(&mesh);
    }
    void TearDown() override { CurrentCamera = nullptr; }

    Lit Shade(int p) {
        uint32_t flags = MeshShadeGouraud | (p == Textured ? static_cast<uint32_t>(MeshTextureSlot0) : 0u);
        ShadeFaceGouraud(&mesh, &polygons[p], &flags, &materials[p == OtherMaterial ? 1 : 0]);
        return {{polygons[p].colors[0], polygons[p].colors[1], polygons[p].colors[2]},
                {polygons[p].speculars[0], polygons[p].speculars[1], polygons[p].speculars[2]},
                flags};
    }

    std::array<Lit, Count> ShadeEachAlone() {
        std::array<Lit, Count> alone;
        for (int p = 0; p < Count; ++p) alone[p] = Shade(p);
        return alone;
    }

    Camera camera{};
    MeshVertex vertices[4]{};
    Vector3 normals[3]{};
    MeshPolygon polygons[Count]{};
    Mesh mesh{};
    std::array<Light *, KIRO_MESH_MAX_LIGHTS + 1> lights{};
    Light light[2]{};
    Material materials[2]{};
};

TEST_F(CornerShades, APassGivesEveryPolygonTheColorsItGetsAlone) {
    const std::array<Lit, Count> alone = ShadeEachAlone();
    // The cases differ where they should, so a wrongly shared corner would show.
    for (int p : {OtherNormal, OtherMaterial, BackSide, Textured}) {
        EXPECT_NE(alone[p].colors[0], alone[Base].colors[0]) << "polygon " << p;
    }
    for (int order = 0; order < 2; ++order) {
        BeginCornerShadePass(&mesh);
        for (int i = 0; i < Count; ++i) {
            const int p = order == 0 ? i : Count - 1 - i;
            EXPECT_EQ(Shade(p), alone[p]) << "polygon " << p << (order == 0 ? " forwards" : " backwards");
        }
        EndCornerShadePass();
    }
}

TEST_F(CornerShades, NothingKeptLeaksOutOfThePassOrIntoAnotherMesh) {
    BeginCornerShadePass(&mesh);
    const Lit before = Shade(Base);
    // A second mesh with the same layout but its vertex 0 elsewhere, lit during the first one's pass.
    Mesh other = mesh;
    MeshVertex moved[4];
    std::copy(std::begin(vertices), std::end(vertices), moved);
    moved[0].modelPosition = moved[0].worldPosition = {-4.0f, -4.0f, 0.0f};
    other.vertices = moved;
    uint32_t flags = MeshShadeGouraud;
    MeshPolygon copy = polygons[Base];
    ShadeFaceGouraud(&other, &copy, &flags, &materials[0]);
    EXPECT_NE(copy.colors[0], before.colors[0]);
    EndCornerShadePass();

    // After the pass the light moves: the same polygon must see it.
    light[0].positionWorking = {-3.0f, 4.0f, -6.0f};
    SetupMeshLights(&mesh);
    EXPECT_NE(Shade(Base).colors[0], before.colors[0]);
}

}  // namespace
}  // namespace corner_shades_test
