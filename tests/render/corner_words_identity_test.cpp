// The Gouraud driver told by the corners' words that no corner has a vertex colour against the driver
// that reads every corner's word, over random lit faces with and without vertex colours, in a pass
// (corners kept) and outside one; and the projection's OR of the words against the words themselves.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/fast_sqrt.h"
#include "identity_matrix.h"
#include "kiro/camera.h"
#include "kiro/light.h"
#include "kiro/material.h"
#include "kiro/render_flags.h"
#include "kiro/render_state.h"
#include "kiro/viewport.h"
#include "raster/render_state.h"
#include "render/lighting/corner_shades.h"
#include "render/lighting/gouraud_corners.h"
#include "render/lighting/shading.h"
#include "render/scene_pass/lazy_projection.h"
#include "render/scene_pass/mesh_projection.h"
#include "shaded_corners.h"

namespace {

// Each face is lit by both drivers from the same inputs, with the word-reading result as the
// reference. A face's three corners are all free of vertex colours in about (5/6)^3, or 58
// percent, of cases, so both kinds of face come up often.
TEST(CornerWordsIdentity, AFaceWithoutVertexColoursIsShadedAsTheWordReadingDriverShadesIt) {
    InitFastRSqrtTable();
    InitFastSqrtTable();
    std::mt19937 random(32);
    std::uniform_int_distribution<uint32_t> pick(0, 1u << 30);
    std::uniform_real_distribution<float> coordinate(-20.0f, 20.0f), colour(0.0f, 200.0f), unit(-1.0f, 1.0f);
    Camera camera{};
    camera.eyeLighting = {0.0f, 0.0f, -40.0f};
    camera.viewMatrix = IdentityMatrix();
    CurrentCamera = &camera;
    for (int trial = 0; trial < 40; ++trial) {
        // Few vertex colours, so that many faces have none and some have one to three.
        MeshVertex vertices[10]{};
        for (MeshVertex &v : vertices) {
            v.modelPosition = {coordinate(random), coordinate(random), coordinate(random)};
            v.word = pick(random) & 0xFFu;  // outcode and other low bits only
            // Bits above the low byte stand for a vertex colour. The 0x100 keeps them non-zero
            // even when the shifted draw is 0, and the low byte drawn above survives: 0x12 with a
            // draw of 2 becomes 0x312.
            if (pick(random) % 6 == 0) v.word |= (pick(random) << 8) | 0x100u;
        }
        Vector3 normals[6];
        for (Vector3 &n : normals) n = {unit(random), unit(random), unit(random)};
        Material materials[2]{};
        for (Material &m : materials) {
            m.flags = pick(random) % 2 == 0 ? static_cast<uint32_t>(MaterialFlagSpecular) : 0u;
            for (int c = 0; c < 3; ++c) {
                m.ambient[c] = colour(random) * 0.2f;
                m.diffuse[c] = colour(random);
                m.specular[c] = colour(random);
            }
            m.specularLevel = 1.5f;
            m.shininess = 8.0f;
        }
        Light light{};
        light.flags = LightFlagOn | LightFlagDiffuse | LightFlagSpecular | LightTypeOmni;
        light.positionWorking = {coordinate(random) * 3.0f, coordinate(random) * 3.0f, -60.0f};
        light.color[0] = 1.0f;
        light.color[1] = 0.7f;
        light.color[2] = 0.4f;
        light.intensity = 0.9f;
        // One slot more than the most lights a mesh takes, so a null entry follows the last light
        // however many are set.
        std::vector<Light *> lights(KIRO_MESH_MAX_LIGHTS + 1, nullptr);
        lights[0] = &light;
        constexpr int Count = 60;
        // The mesh keeps a raw pointer to this storage, so the vector must not grow once that
        // pointer is taken.
        std::vector<MeshPolygon> polygons(Count);
        std::vector<uint32_t> renderFlags(Count);
        std::vector<Material *> polygonMaterials(Count);
        for (int p = 0; p < Count; ++p) {
            for (int k = 0; k < 3; ++k) {
                // 180 corners fall on only 60 pairs of vertex and normal, so in a pass many
                // corners meet a pair seen before, often with another material, side or texture
                // class. One face may also use a vertex twice.
                polygons[p].vertexIndex[k] = pick(random) % 10;
                polygons[p].normalIndex[k] = pick(random) % 6;
            }
            polygons[p].flags = pick(random) % 3 == 0 ? static_cast<uint32_t>(PolygonFlagBackSide) : 0u;
            const uint32_t textures[3] = {0u, MeshTextureSlot0, MeshTextureSlot2};
            renderFlags[p] = MeshShadeGouraud | MeshRenderSolid | textures[pick(random) % 3];
            polygonMaterials[p] = &materials[pick(random) % 2];
        }
        Mesh mesh{};
        mesh.kind = MeshKindRigid;
        mesh.vertexCount = 10;
        mesh.polygonCount = Count;
        mesh.vertices = vertices;
        mesh.cornerNormals = normals;
        mesh.cornerNormalCount = 6;
        mesh.polygons = polygons.data();
        mesh.worldMatrix = IdentityMatrix();
        mesh.lights = lights.data();
        SetupMeshLights(&mesh);

        // Takes a face's colours out and leaves a marker in their place, so a driver that writes
        // nothing cannot pass on the colours the other one left.
        auto result = [&](int p, uint32_t flags) {
            Shaded s{};
            for (int k = 0; k < 3; ++k) {
                s.colors[k] = polygons[p].colors[k];
                s.speculars[k] = polygons[p].speculars[k];
                polygons[p].colors[k] = polygons[p].speculars[k] = 0xDEADu;
            }
            s.flags = flags;
            return s;
        };
        // A bit is set in the OR when at least one corner has it, so nothing above the low byte
        // means no corner has a colour. 0x12, 0x05 and 0x340 give 0x357: some corner has one, but
        // not which.
        auto cornerWords = [&](int p) {
            uint32_t words = 0;
            for (int k = 0; k < 3; ++k) words |= vertices[polygons[p].vertexIndex[k]].word;
            return words;
        };
        for (int inPass = 0; inPass < 2; ++inPass) {
            std::vector<Shaded> reading(Count);
            for (int p = 0; p < Count; ++p) {
                // The first round would otherwise start from zeroed fields while the second driver
                // starts from the marker, and a field neither driver writes would then differ.
                for (int k = 0; k < 3; ++k) polygons[p].colors[k] = polygons[p].speculars[k] = 0xDEADu;
                uint32_t flags = renderFlags[p];
                ShadeFaceGouraud(&mesh, &polygons[p], &flags, polygonMaterials[p]);
                reading[p] = result(p, flags);
            }
            // The reference colours are complete by now, so they come from outside a pass in both
            // rounds.
            if (inPass == 1) BeginCornerShadePass(&mesh);
            // Fetched after the pass has begun, so that it belongs to this pass, and used for all
            // its faces.
            const KeptCorners kept = KeptCornersOf(&mesh);
            for (int p = 0; p < Count; ++p) {
                uint32_t flags = renderFlags[p];
                ShadeRigidFaceGouraud(&mesh, &polygons[p], &flags, polygonMaterials[p], kept, cornerWords(p));
                const Shaded told = result(p, flags);
                // EXPECT rather than ASSERT: leaving the test here would skip the end of the pass
                // and leave CurrentCamera pointing at a dead local.
                EXPECT_EQ(std::memcmp(&told, &reading[p], sizeof told), 0)
                    << "trial " << trial << " polygon " << p << (inPass ? " in a pass" : " outside a pass")
                    << ", corner words " << std::hex << cornerWords(p);
            }
            if (inPass == 1) EndCornerShadePass();
        }
    }
    CurrentCamera = nullptr;
}

TEST(CornerWordsIdentity, TheProjectionGivesTheOrOfTheProjectedCornersWords) {
    Viewport viewport{};
    viewport.width = 256.0f;
    viewport.height = 192.0f;
    viewport.scissorX1 = 256.0f;
    viewport.scissorY1 = 192.0f;
    viewport.ySign = -1.0f;
    Camera camera{};
    camera.focal = 100.0f;
    camera.nearPlane = 1.0f;
    camera.farPlane = 1000.0f;
    SetRenderInfos(&viewport, &camera);
    std::mt19937 random(33);
    std::uniform_int_distribution<uint32_t> word(0, 0xFFFFFFFFu), index(0, 5);
    std::uniform_real_distribution<float> coordinate(-300.0f, 300.0f);
    for (int trial = 0; trial < 2000; ++trial) {
        MeshVertex vertices[6]{};
        for (MeshVertex &v : vertices) {
            // Depths run from 100 to 700, between the near plane at 1 and the far plane at 1000,
            // while x and y spread widely to both sides.
            v.modelPosition = {coordinate(random), coordinate(random), coordinate(random) + 400.0f};
            v.word = word(random);
        }
        // Six vertices need six bits, so one word is enough; 0x05 marks vertices 0 and 2.
        uint32_t bits[1] = {word(random) & 0x3Fu};  // some corners projected already
        Mesh mesh{};
        mesh.vertexCount = 6;
        mesh.vertices = vertices;
        mesh.projectedBits = bits;
        mesh.modelViewMatrix = IdentityMatrix();
        SetupMeshProjection(&mesh, &viewport, &camera);
        LoadProjectionLanes();
        const uint32_t indices[3] = {index(random), index(random), index(random)};
        // Starts non-zero so that a call that leaves it unwritten, or merely ORs into it, shows
        // up.
        uint32_t words = 0xDEADu;
        ProjectTriangleCorners(&mesh, indices, nullptr, &words);
        // The vertices' words are read after the call, so any change the projection makes to them
        // counts in the expected value. A repeated index does not alter the OR.
        EXPECT_EQ(words, vertices[indices[0]].word | vertices[indices[1]].word | vertices[indices[2]].word)
            << "trial " << trial;
    }
}

}  // namespace
