// Projection of mesh vertices (lazy and skinned) and the exported camera helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/camera_internal.h"
#include "identity_matrix.h"
#include "kiro/camera.h"
#include "kiro/projection.h"
#include "kiro/skeleton.h"
#include "kiro/viewport.h"
#include "raster/render_state.h"
#include "render/scene_pass/mesh_projection.h"

namespace {

// A mesh record with its own vertex array and projected bits, projected by an identity model-view
// matrix shifted 100 units along z, through a 200 x 100 viewport with focal 100 and planes 10 to 1000.
struct ProjectionFixture : ::testing::Test {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> bits;
    Mesh mesh{};
    Viewport viewport{};
    Camera camera{};

    void SetUp() override {
        viewport.centreX = 100.0f;
        viewport.centreY = 50.0f;
        viewport.ySign = -1.0f;
        camera.focal = 100.0f;
        camera.nearPlane = 10.0f;
        camera.farPlane = 1000.0f;
        CurrentClipper = {0.0f, 200.0f, 0.0f, 100.0f, 199.0f, 99.0f};
        mesh.modelViewMatrix = IdentityMatrix();
        mesh.modelViewMatrix.m[2][3] = 100.0f;
    }

    void SetVertices(const std::vector<Vector3> &positions) {
        vertices.assign(positions.size(), MeshVertex{});
        for (size_t i = 0; i < positions.size(); ++i) vertices[i].modelPosition = positions[i];
        bits.assign((positions.size() + 31) / 32 + 1, 0xFFFFFFFFu);
        mesh.vertices = vertices.data();
        mesh.vertexCount = static_cast<int32_t>(positions.size());
        mesh.projectedBits = bits.data();
        SetupMeshProjection(&mesh, &viewport, &camera);
    }

    // The model x at which a vertex at model z 0 lands on screen column x.
    static float ModelXForScreen(float x) { return (x - 100.0f) * 100.0f / 100.0f; }
};

TEST_F(ProjectionFixture, SetupClearsOnlyTheWordsOfTheMeshAndChoosesTheProjector) {
    SetVertices(std::vector<Vector3>(40, Vector3{0, 0, 0}));
    EXPECT_EQ(bits[0], 0u);
    EXPECT_EQ(bits[1], 0u);
    EXPECT_EQ(bits[2], 0xFFFFFFFFu);  // ceil(40 / 32) = 2 words
    EXPECT_EQ(MeshProjection.projector, &ProjectMeshVertex);
    mesh.flags = MeshFlagCrossesNearFar;
    SetupMeshProjection(&mesh, &viewport, &camera);
    EXPECT_EQ(MeshProjection.projector, &ProjectMeshVertexClamped);
}

TEST_F(ProjectionFixture, ProjectsThroughModelViewPivotAndFocal) {
    mesh.pivot = {1.0f, 0.0f, 0.0f};
    SetVertices({{9.0f, 20.0f, 100.0f}});
    vertices[0].word = 0xABCDEF03u | 0xFC;  // colour and influence bits survive, outcodes are recomputed
    const float z = ProjectMeshVertex(&vertices[0]);
    EXPECT_EQ(z, 200.0f);
    EXPECT_EQ(vertices[0].viewPosition.x, 10.0f);
    EXPECT_EQ(vertices[0].viewPosition.y, 20.0f);
    EXPECT_EQ(vertices[0].inverseZ, 1.0f / 200.0f);
    EXPECT_FLOAT_EQ(vertices[0].screenX, 105.0f);
    EXPECT_FLOAT_EQ(vertices[0].screenY, 40.0f);  // view up is screen up
    EXPECT_EQ(vertices[0].word, 0xABCDEF03u);
}

TEST_F(ProjectionFixture, ScreenOutcodesAreStrict) {
    struct Case {
        float screenX, screenY;
        uint32_t code;
    };
    const Case cases[] = {
        {200.0f, 50.0f, 0},      {200.01f, 50.0f, 32},       {0.0f, 50.0f, 0},    {-0.5f, 50.0f, 16},
        {100.0f, 0.0f, 0},       {100.0f, -0.5f, 64},        {100.0f, 100.0f, 0}, {100.0f, 100.5f, 128},
        {-1.0f, -1.0f, 16 | 64}, {201.0f, 101.0f, 32 | 128},
    };
    for (const Case &c : cases) {
        // Screen y = 50 - model y at depth 100.
        SetVertices({{ModelXForScreen(c.screenX), 50.0f - c.screenY, 0.0f}});
        ProjectMeshVertex(&vertices[0]);
        EXPECT_EQ(vertices[0].word & 0xFC, c.code) << c.screenX << ", " << c.screenY;
    }
}

TEST_F(ProjectionFixture, ClampedProjectorHoldsNearAndFarCornersAtThePlanes) {
    SetVertices({{3.0f, 4.0f, -90.0f}, {3.0f, 4.0f, 950.0f}, {3.0f, 4.0f, 0.0f}});
    vertices[0].screenX = vertices[1].screenX = -7.0f;
    EXPECT_EQ(ProjectMeshVertexClamped(&vertices[0]), 10.0f);  // view z exactly the near distance
    EXPECT_EQ(vertices[0].word & 0xFC, 4u);
    EXPECT_EQ(vertices[0].inverseZ, 1.0f / 10.0f);
    EXPECT_EQ(vertices[0].viewPosition.z, 10.0f);
    EXPECT_EQ(vertices[0].viewPosition.x, 3.0f);
    EXPECT_EQ(vertices[0].screenX, -7.0f);  // no screen position
    EXPECT_EQ(ProjectMeshVertexClamped(&vertices[1]), 1000.0f);
    EXPECT_EQ(vertices[1].word & 0xFC, 8u);
    EXPECT_EQ(vertices[1].inverseZ, 1.0f / 1000.0f);
    EXPECT_EQ(vertices[1].viewPosition.z, 1050.0f);
    EXPECT_EQ(vertices[1].screenX, -7.0f);
    EXPECT_EQ(ProjectMeshVertexClamped(&vertices[2]), 100.0f);
    EXPECT_EQ(vertices[2].word & 0xFC, 0u);
    EXPECT_FLOAT_EQ(vertices[2].screenX, 103.0f);
}

TEST_F(ProjectionFixture, LazyTriangleRejectsOnlyCornersSharingAnOutcode) {
    SetVertices({{-150, 0, 0}, {-120, 10, 0}, {-130, -10, 0}, {150, 0, 0}});
    const uint32_t allLeft[3] = {0, 1, 2};
    EXPECT_EQ(ProjectTriangleLazy(&mesh, allLeft, nullptr), 1);
    const uint32_t twoLeftOneRight[3] = {0, 1, 3};
    EXPECT_EQ(ProjectTriangleLazy(&mesh, twoLeftOneRight, nullptr), 0);
    EXPECT_EQ(ProjectTriangleLazyNoKey(&mesh, 0, 1, 2), 1);
    EXPECT_EQ(bits[0], 0xFu);
}

TEST_F(ProjectionFixture, SharedCornersAreProjectedOnceAndTheirStoredDepthEntersTheKey) {
    SetVertices({{0, 0, 10}, {5, 0, 20}, {0, 5, 30}, {5, 5, 40}});
    float key = -1.0f;
    EXPECT_EQ(ProjectTriangleLazyKey(&mesh, 0, 1, 2, &key), 0);
    EXPECT_EQ(key, 110.0f + 120.0f + 130.0f);  // the sum, not the mean
    // Moving the mesh now shows which corners are projected again: only vertex 3.
    mesh.modelViewMatrix.m[2][3] = 500.0f;
    EXPECT_EQ(ProjectTriangleLazyKey(&mesh, 1, 2, 3, &key), 0);
    EXPECT_EQ(key, 120.0f + 130.0f + 540.0f);
    EXPECT_EQ(vertices[1].viewPosition.z, 120.0f);
    EXPECT_EQ(bits[0], 0xFu);
}

TEST_F(ProjectionFixture, ClampedCornerKeyIsThePlaneOnlyWhenThisTriangleProjectedIt) {
    mesh.flags = MeshFlagCrossesNearFar;
    SetVertices({{0, 0, -95}, {5, 0, 0}, {0, 5, 0}, {5, 5, 0}});
    float key = 0.0f;
    ProjectTriangleLazyKey(&mesh, 0, 1, 2, &key);
    EXPECT_EQ(key, 10.0f + 100.0f + 100.0f);
    ProjectTriangleLazyKey(&mesh, 0, 2, 3, &key);
    EXPECT_EQ(key, 5.0f + 100.0f + 100.0f);  // vertex 0's true view z
}

// A two-bone skeleton: bone 0 at the origin, bone 1 at (10, 0, 0) with a skinning matrix that
// turns a quarter about z and lifts by (0, 0, 5).
struct SkinFixture : ProjectionFixture {
    Bone bones[2]{};
    Bone *bonePointers[2] = {&bones[0], &bones[1]};
    Skeleton skeleton{};
    std::vector<SkinWeight> weights;

    void SetUp() override {
        ProjectionFixture::SetUp();
        bones[0].skinningMatrix = IdentityMatrix();
        bones[1].restPosition = {10.0f, 0.0f, 0.0f};
        Matrix3x4 &c = bones[1].skinningMatrix;
        c = IdentityMatrix();
        c.m[0][0] = 0.0f;
        c.m[0][1] = -1.0f;
        c.m[1][0] = 1.0f;
        c.m[1][1] = 0.0f;
        c.m[2][3] = 5.0f;
        skeleton.boneCount = 2;
        skeleton.bones = bonePointers;
        camera.viewMatrix = IdentityMatrix();
        camera.viewMatrix.m[2][3] = -100.0f;  // eye at (0, 0, -100) looking along +z
        mesh.skeleton = &skeleton;
    }
};

TEST_F(SkinFixture, BlendsBonesWithoutPivotAndProjectsFromTheEye) {
    SetVertices({{12.0f, 0.0f, 0.0f}, {4.0f, 6.0f, 0.0f}, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 1000.0f}});
    mesh.pivot = {100.0f, 100.0f, 100.0f};  // not used by skinning
    weights.assign(4, SkinWeight{});
    vertices[0].word = 1;  // all on bone 1: (2, 0, 0) turned to (0, 2, 0), lifted to z 5
    weights[0] = {{1.0f, 0.0f, 0.0f}, 1u};
    vertices[1].word = 2;  // half bone 0, half bone 1
    weights[1] = {{0.5f, 0.5f, 0.0f}, 0u | (1u << 8)};
    vertices[2].word = 0xFF000000u;  // no influence: at the origin, colour bits kept
    vertices[3].word = 1;
    weights[3] = {{1.0f, 0.0f, 0.0f}, 0u};
    mesh.skinWeights = weights.data();
    SkinAndProjectMesh(&mesh, &viewport, &camera);

    EXPECT_EQ(vertices[0].worldPosition.x, 0.0f);
    EXPECT_EQ(vertices[0].worldPosition.y, 2.0f);
    EXPECT_EQ(vertices[0].worldPosition.z, 5.0f);
    EXPECT_EQ(vertices[0].viewPosition.z, 105.0f);
    EXPECT_EQ(vertices[0].inverseZ, 1.0f / 105.0f);
    EXPECT_FLOAT_EQ(vertices[0].screenY, 50.0f - 2.0f * 100.0f / 105.0f);

    // Bone 1 maps (4, 6) - (10, 0) = (-6, 6) to (-6, -6, 5); half of it plus half of (4, 6, 0).
    EXPECT_FLOAT_EQ(vertices[1].worldPosition.x, -1.0f);
    EXPECT_FLOAT_EQ(vertices[1].worldPosition.y, 0.0f);
    EXPECT_FLOAT_EQ(vertices[1].worldPosition.z, 2.5f);

    EXPECT_EQ(vertices[2].worldPosition.x, 0.0f);
    EXPECT_EQ(vertices[2].worldPosition.y, 0.0f);
    EXPECT_EQ(vertices[2].worldPosition.z, 0.0f);
    EXPECT_EQ(vertices[2].word, 0xFF000000u);

    EXPECT_EQ(vertices[3].word & 0xFC, 8u);  // view z 1100 beyond the far plane
    EXPECT_EQ(vertices[3].inverseZ, 1.0f / 1000.0f);
}

TEST_F(SkinFixture, InfluencesNamingNoBoneOrAMissingSkeletonAddNothing) {
    SetVertices({{12.0f, 0.0f, 0.0f}, {12.0f, 0.0f, 0.0f}});
    weights.assign(2, SkinWeight{});
    vertices[0].word = 2;
    weights[0] = {{1.0f, 1.0f, 0.0f}, 1u | (7u << 8)};  // bone 7 does not exist
    vertices[1].word = 1;
    weights[1] = {{1.0f, 0.0f, 0.0f}, 0u};
    mesh.skinWeights = weights.data();
    SkinAndProjectMesh(&mesh, &viewport, &camera);
    EXPECT_EQ(vertices[0].worldPosition.y, 2.0f);  // bone 1 alone
    EXPECT_EQ(vertices[0].worldPosition.z, 5.0f);

    mesh.skeleton = nullptr;  // a skinned mesh whose skeleton was removed
    SkinAndProjectMesh(&mesh, &viewport, &camera);
    EXPECT_EQ(vertices[1].worldPosition.x, 0.0f);
    mesh.skeleton = &skeleton;
    mesh.skinWeights = nullptr;
    SkinAndProjectMesh(&mesh, &viewport, &camera);
    EXPECT_EQ(vertices[0].worldPosition.x, 0.0f);
}

TEST_F(SkinFixture, SkinnedEnvironmentCoordinatesUseTheBlendedNormalInViewSpace) {
    SetVertices({{12.0f, 0.0f, 0.0f}, {0, 0, 0}, {0, 0, 0}});
    weights.assign(3, SkinWeight{});
    vertices[0].word = 1;
    weights[0] = {{2.0f, 0.0f, 0.0f}, 1u};  // not unit: the blended normal is normalised
    Vector3 normals[1] = {{1.0f, 0.0f, 0.0f}};
    mesh.cornerNormals = normals;
    mesh.skinWeights = weights.data();
    MeshPolygon polygon{};
    polygon.vertexIndex[0] = 0;
    polygon.vertexIndex[1] = 1;  // no influence: zero normal becomes (1, 1, 1)
    polygon.vertexIndex[2] = 2;
    CurrentCamera = &camera;
    CalcSkinnedEnvMapUV(&mesh, &polygon);
    EXPECT_FLOAT_EQ(polygon.corners[0].u1, 0.0f);
    EXPECT_FLOAT_EQ(polygon.corners[0].v1, 1.0f);  // (1, 0, 0) turned to (0, 1, 0)
    EXPECT_EQ(polygon.corners[1].u1, 1.0f);
    EXPECT_EQ(polygon.corners[1].v1, 1.0f);
}

TEST(EnvironmentCoordinates, AreTheViewSpaceXAndYOfTheCornerNormals) {
    Mesh mesh{};
    mesh.modelViewMatrix = IdentityMatrix();
    mesh.modelViewMatrix.m[0][0] = 0.0f;  // a quarter turn about z
    mesh.modelViewMatrix.m[0][1] = -1.0f;
    mesh.modelViewMatrix.m[1][0] = 1.0f;
    mesh.modelViewMatrix.m[1][1] = 0.0f;
    mesh.modelViewMatrix.m[0][3] = 50.0f;  // translation plays no part
    Vector3 normals[2] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.6f, 0.8f}};
    mesh.cornerNormals = normals;
    MeshPolygon polygon{};
    polygon.normalIndex[0] = 1;
    polygon.normalIndex[1] = 0;
    polygon.normalIndex[2] = 1;
    polygon.corners[0].u0 = 7.0f;
    CalcEnvMapUV(&mesh, &polygon);
    EXPECT_FLOAT_EQ(polygon.corners[0].u1, -0.6f);
    EXPECT_FLOAT_EQ(polygon.corners[0].v1, 0.0f);
    EXPECT_FLOAT_EQ(polygon.corners[1].u1, 0.0f);
    EXPECT_FLOAT_EQ(polygon.corners[1].v1, 1.0f);
    EXPECT_EQ(polygon.corners[0].u0, 7.0f);  // set 0 untouched
}

TEST(ProjectOneVertex, ShiftsThePointByTheFocalLengthAndGrowsTheRectangle) {
    const float centre[2] = {256.0f, 192.0f};
    int32_t rect[4] = {1000, -1000, 1000, -1000};
    float in[3] = {0.0f, 0.0f, -128.0f};
    float out[3];
    EXPECT_EQ(ProjectOneVertex(out, in, centre, 512.0f, 384.0f, rect, 128.0f), 0u);
    EXPECT_EQ(in[2], 1.0f);  // z + focal was 0
    EXPECT_EQ(out[0], 256.0f);
    EXPECT_EQ(out[1], 192.0f);
    EXPECT_EQ(out[2], 1.0f);
    EXPECT_EQ(rect[0], 256);
    EXPECT_EQ(rect[1], 256);

    float far[3] = {-300.0f, 250.0f, 0.0f};  // z becomes 128: s = 1
    EXPECT_EQ(ProjectOneVertex(out, far, centre, 512.0f, 384.0f, rect, 128.0f), 16u | 64u);
    EXPECT_EQ(out[0], -44.0f);
    EXPECT_EQ(out[1], -58.0f);
    EXPECT_EQ(rect[0], -44);
    EXPECT_EQ(rect[1], 256);
    EXPECT_EQ(rect[2], -58);
    EXPECT_EQ(rect[3], 192);

    float right[3] = {300.0f, -200.5f, 0.0f};
    EXPECT_EQ(ProjectOneVertex(out, right, centre, 512.0f, 384.0f, rect, 128.0f), 32u | 128u);
    EXPECT_EQ(rect[1], 556);
    EXPECT_EQ(rect[3], 392);  // 392.5 rounds to even
}

TEST(CreateLookAtMatrix, LooksAlongTheAxisAndHandlesTheVerticalCase) {
    Matrix3x4 m{};
    const float eye[3] = {0.0f, 0.0f, 10.0f};
    const float target[3] = {0.0f, 0.0f, 0.0f};
    CreateLookAtMatrix(eye, target, &m);
    const float expected[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 10}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(m.m[r][c], expected[r][c]) << r << "," << c;
    }

    const float above[3] = {2.0f, 7.0f, 3.0f};
    const float below[3] = {2.0f, 1.0f, 3.0f};
    CreateLookAtMatrix(above, below, &m);
    EXPECT_EQ(m.m[0][0], 1.0f);
    EXPECT_EQ(m.m[1][1], -4.371139e-08f);
    EXPECT_EQ(m.m[1][2], -1.0f);
    EXPECT_EQ(m.m[2][1], 1.0f);
    EXPECT_EQ(m.m[2][2], -4.371139e-08f);
    EXPECT_EQ(m.m[1][3], 7.0f);

    CreateLookAtMatrix(below, above, &m);  // straight below: the quarter turn the other way
    EXPECT_EQ(m.m[1][2], 1.0f);
    EXPECT_EQ(m.m[2][1], -1.0f);

    // A general direction gives an orthonormal rotation whose last row points from target to eye.
    const float eye2[3] = {3.0f, 4.0f, 12.0f};
    CreateLookAtMatrix(eye2, target, &m);
    EXPECT_FLOAT_EQ(m.m[2][0], 3.0f / 13.0f);
    EXPECT_FLOAT_EQ(m.m[2][1], 4.0f / 13.0f);
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            const float dot = m.m[a][0] * m.m[b][0] + m.m[a][1] * m.m[b][1] + m.m[a][2] * m.m[b][2];
            EXPECT_NEAR(dot, a == b ? 1.0f : 0.0f, 1e-6f);
        }
    }
    EXPECT_EQ(m.m[0][1], 0.0f);  // the right axis stays horizontal

    CreateLookAtMatrix(target, target, &m);  // eye on the target: (1, 1, 1), whose y of 1 is the vertical case
    EXPECT_EQ(m.m[2][1], 1.0f);
    EXPECT_EQ(m.m[2][2], -4.371139e-08f);
}

// A camera looking from (0, 0, -200) at the origin through a 512 x 384 viewport with fov 90: focal 256.
struct CameraHelperFixture : ::testing::Test {
    Viewport *viewport = nullptr;
    Camera *camera = nullptr;

    void SetUp() override {
        viewport = CreateViewport(nullptr, 512, 384, 0, 0);
        const Vector3 eye = {0.0f, 0.0f, -200.0f};
        const Vector3 target = {0.0f, 0.0f, 0.0f};
        camera = CreateCamera(&eye, &target, 0.0f, 90.0f, 10.0f);
        ASSERT_NE(viewport, nullptr);
        ASSERT_NE(camera, nullptr);
    }
    void TearDown() override {
        DeleteCamera(camera);
        DeleteViewport(viewport);
    }
};

TEST_F(CameraHelperFixture, RayThroughTheCentreIsTheViewDirection) {
    Rayon ray{};
    const float centre[2] = {256.0f, 192.0f};
    CreateRayonFromMouse(&ray, centre, viewport, camera);
    EXPECT_EQ(camera->focal, 256.0f);
    EXPECT_EQ(ray.direction.x, camera->viewMatrix.m[2][0]);
    EXPECT_EQ(ray.direction.y, camera->viewMatrix.m[2][1]);
    EXPECT_EQ(ray.direction.z, camera->viewMatrix.m[2][2]);
    EXPECT_EQ(ray.origin.z, -200.0f);

    const float corner[2] = {0.0f, 0.0f};  // top left: left and up of the axis
    CreateRayonFromMouse(&ray, corner, viewport, camera);
    const float length = std::sqrt(256.0f * 256.0f + 192.0f * 192.0f + 256.0f * 256.0f);
    EXPECT_FLOAT_EQ(ray.direction.x, -256.0f / length);
    EXPECT_FLOAT_EQ(ray.direction.y, 192.0f / length);
    EXPECT_FLOAT_EQ(ray.direction.z, 256.0f / length);
}

TEST_F(CameraHelperFixture, UnTransformKeepsItsFormula) {
    // For this unrotated camera the formula gives the point under the cursor on the plane z = 0.
    const float screen[2] = {256.0f + 64.0f, 192.0f + 32.0f};
    float out[3];
    UnTransformOneVertex(out, screen, viewport, camera);
    EXPECT_FLOAT_EQ(out[0], 64.0f * 200.0f / 256.0f);
    EXPECT_FLOAT_EQ(out[1], -32.0f * 200.0f / 256.0f);
    EXPECT_EQ(out[2], 0.0f);

    // Turned round to look along -z from (0, 0, 200), the same cursor lies over (-50, -25, 0) on that
    // plane; the formula, which mixes view and world space, gives the mirror image.
    const Vector3 eye = {0.0f, 0.0f, 200.0f};
    SetCameraPosition(camera, &eye, 0);
    camera->eyeWorking = eye;
    UpdateCameraViewMatrix(camera);
    UnTransformOneVertex(out, screen, viewport, camera);
    EXPECT_FLOAT_EQ(out[0], 50.0f);
    EXPECT_FLOAT_EQ(out[1], 25.0f);
    EXPECT_EQ(out[2], 0.0f);
}

}  // namespace
