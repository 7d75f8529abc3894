// The scene pass's short forms against the scalar ones they stand for, bit for bit: the vertex
// projection formed in matrix-column lanes against ProjectVertexInside, the face side with the pivot
// at the origin against the side with the pivot's term taken off, and the drawn-side test against the
// cull-mode cascade it replaces.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "common/same_bits.h"
#include "hostile_floats.h"
#include "kiro/camera.h"
#include "kiro/viewport.h"
#include "raster/render_state.h"
#include "render/scene_pass/face_side.h"
#include "render/scene_pass/lazy_projection.h"
#include "render/scene_pass/mesh_projection.h"

namespace {

// Ordinary values most often, then both zeros, huge, infinite, NaN and denormal ones.
float AnyPassLanesFloat(std::mt19937 &random) {
    std::uniform_int_distribution<int> kind(0, 19);
    std::uniform_real_distribution<float> small(-300.0f, 300.0f), unit(-1.5f, 1.5f), large(-1e30f, 1e30f);
    switch (kind(random)) {
    case 0: return 0.0f;
    case 1: return -0.0f;
    case 2: return large(random);
    case 3: return NaN;
    case 4: return Inf;
    case 5: return -Inf;
    case 6: return std::numeric_limits<float>::denorm_min() * static_cast<float>(kind(random) + 1);
    case 7: return std::numeric_limits<float>::max();
    case 8:
    case 9: return unit(random);
    default: return small(random);
    }
}

TEST(ProjectionLanesIdentity, EveryVertexProjectsAsTheScalarProjectionDoes) {
    std::mt19937 random(20261216);
    std::uniform_int_distribution<uint32_t> word(0, 0xFFFFFFFFu);
    CurrentClipper = {0.0f, 256.0f, 0.0f, 192.0f, 255.0f, 191.0f};
    for (int trial = 0; trial < 20000; ++trial) {
        Viewport viewport{};
        viewport.centreX = trial % 9 == 0 ? AnyPassLanesFloat(random) : 128.0f;
        viewport.centreY = trial % 11 == 0 ? AnyPassLanesFloat(random) : 96.0f;
        viewport.ySign = trial % 2 == 0 ? -1.0f : 1.0f;
        Camera camera{};
        camera.focal = trial % 13 == 0 ? AnyPassLanesFloat(random) : 180.0f;
        camera.nearPlane = 1.0f;
        camera.farPlane = 5000.0f;
        Mesh mesh{};
        for (auto &row : mesh.modelViewMatrix.m) {
            for (float &m : row) m = trial % 3 == 0 ? AnyPassLanesFloat(random) : AnyPassLanesFloat(random) * 0.01f;
        }
        if (trial % 4 == 0) mesh.modelViewMatrix.m[2][3] = 400.0f;  // mostly in front of the eye
        mesh.pivot = trial % 2 == 0
                         ? Vector3{0.0f, 0.0f, 0.0f}
                         : Vector3{AnyPassLanesFloat(random), AnyPassLanesFloat(random), AnyPassLanesFloat(random)};
        MeshVertex vertex{};
        vertex.word = word(random);  // colour and influence bits survive, outcodes are replaced
        vertex.modelPosition = {AnyPassLanesFloat(random), AnyPassLanesFloat(random), AnyPassLanesFloat(random)};
        vertex.worldPosition = {AnyPassLanesFloat(random), AnyPassLanesFloat(random),
                                AnyPassLanesFloat(random)};  // never read
        vertex.viewPosition = {AnyPassLanesFloat(random), AnyPassLanesFloat(random), AnyPassLanesFloat(random)};
        vertex.screenX = vertex.screenY = vertex.inverseZ = -7.0f;
        uint32_t bits[1] = {0};
        mesh.vertices = &vertex;
        mesh.vertexCount = 1;
        mesh.projectedBits = bits;
        SetupMeshProjection(&mesh, &viewport, &camera);
        LoadProjectionLanes();

        MeshVertex expected = vertex;
        const float expectedZ = ProjectVertexInside(&expected);
        MeshVertex actual = vertex;
        const float z = ProjectVertexLanes(&actual);
        EXPECT_TRUE(SameFloat(z, expectedZ)) << "trial " << trial;
        EXPECT_EQ(actual.word, expected.word) << "trial " << trial;
        EXPECT_TRUE(SameFloat(actual.viewPosition.x, expected.viewPosition.x)) << "trial " << trial;
        EXPECT_TRUE(SameFloat(actual.viewPosition.y, expected.viewPosition.y)) << "trial " << trial;
        EXPECT_TRUE(SameFloat(actual.viewPosition.z, expected.viewPosition.z)) << "trial " << trial;
        EXPECT_TRUE(SameFloat(actual.screenX, expected.screenX)) << "trial " << trial;
        EXPECT_TRUE(SameFloat(actual.screenY, expected.screenY)) << "trial " << trial;
        EXPECT_TRUE(SameFloat(actual.inverseZ, expected.inverseZ)) << "trial " << trial;
        // The rest of the vertex is left alone.
        EXPECT_EQ(std::bit_cast<uint32_t>(actual.worldPosition.x), std::bit_cast<uint32_t>(vertex.worldPosition.x));
        EXPECT_EQ(std::bit_cast<uint32_t>(actual.modelPosition.z), std::bit_cast<uint32_t>(vertex.modelPosition.z));
    }
}

TEST(FaceSideIdentity, APivotAtTheOriginDecidesAsTheFullPlaneTestDoes) {
    std::mt19937 random(7);
    const float zeros[2] = {0.0f, -0.0f};
    for (int trial = 0; trial < 200000; ++trial) {
        const Vector3 n = {AnyPassLanesFloat(random), AnyPassLanesFloat(random), AnyPassLanesFloat(random)};
        const Vector3 eye = {AnyPassLanesFloat(random), AnyPassLanesFloat(random), AnyPassLanesFloat(random)};
        const float d = AnyPassLanesFloat(random);
        const Vector3 pivot = {zeros[trial & 1], zeros[(trial >> 1) & 1], zeros[(trial >> 2) & 1]};
        ASSERT_TRUE(PivotAtOrigin(pivot));
        // The side as the processors form it, from the same normal: infinite and NaN normals, huge
        // values, zeros of both signs and denormals all come through.
        const float side = Dot(n, eye) + d;
        const bool expected = side - Dot(n, pivot) >= 0.0f;
        EXPECT_EQ(EyeOnBackSide(side, n, pivot, true), expected)
            << "trial " << trial << ": side " << side << ", n " << n.x << " " << n.y << " " << n.z;
        EXPECT_EQ(EyeOnBackSide(side, n, pivot, false), expected) << "trial " << trial;
    }
    // Any other pivot takes the full test.
    for (int trial = 0; trial < 20000; ++trial) {
        const Vector3 n = {AnyPassLanesFloat(random), AnyPassLanesFloat(random), AnyPassLanesFloat(random)};
        const Vector3 pivot = {AnyPassLanesFloat(random), AnyPassLanesFloat(random), AnyPassLanesFloat(random)};
        const float side = AnyPassLanesFloat(random);
        if (PivotAtOrigin(pivot)) continue;
        EXPECT_EQ(EyeOnBackSide(side, n, pivot, false), side - Dot(n, pivot) >= 0.0f) << "trial " << trial;
    }
}

// The decision as the processors once wrote it: the cull material's both-sides flag turns the mode
// into both, then front draws the front, back the back, both either, and any other mode nothing.
bool ReferenceFaceDrawn(uint32_t cull, const MeshPolygon &polygon, bool backSide) {
    const Material *cullMaterial = (cull & MeshCullBack) ? polygon.backMaterial : polygon.frontMaterial;
    const uint32_t cullMode = (cullMaterial->flags & MeshCullBoth) ? static_cast<uint32_t>(MeshCullBoth) : cull;
    if (cullMode == MeshCullFront) return !backSide;
    if (cullMode == MeshCullBack) return backSide;
    return cullMode == MeshCullBoth;
}

TEST(FaceSideIdentity, EveryCullModeDrawsTheSidesTheCascadeDid) {
    Material front{}, back{};
    MeshPolygon polygon{};
    polygon.frontMaterial = &front;
    polygon.backMaterial = &back;
    const uint32_t materialFlags[] = {0u, MeshCullBoth, 0xFFFFFFFFu & ~static_cast<uint32_t>(MeshCullBoth),
                                      0xFFFFFFFFu};
    for (uint32_t cull = 0; cull <= MeshCullMask; cull += 8) {  // every combination of the three bits
        for (uint32_t frontFlags : materialFlags) {
            for (uint32_t backFlags : materialFlags) {
                front.flags = frontFlags;
                back.flags = backFlags;
                for (bool backSide : {false, true}) {
                    EXPECT_EQ(FaceDrawn(polygon, backSide, DrawnSides(cull), CullMaterialSide(cull)),
                              ReferenceFaceDrawn(cull, polygon, backSide))
                        << "cull " << cull << ", flags " << frontFlags << "/" << backFlags << ", back " << backSide;
                }
            }
        }
    }
}

}  // namespace
