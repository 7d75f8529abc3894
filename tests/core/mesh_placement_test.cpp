// Model orientation and position, pivots, and world transforms through mesh hierarchies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "core/mesh_placement.h"
#include "kiro/camera.h"
#include "kiro/mesh.h"
#include "kiro/mesh_modes.h"
#include "kiro/node.h"
#include "small_meshes.h"

namespace {

// Model position, angles, quaternion orientation, pivots and world transforms are checked here by
// calling the setters and comparing matrix elements. Row i and column j sit in m[i][j], with the
// translation in column 3. This helper compares just the 3x3 rotation part, so tests that care
// about position check column 3 or a returned vector themselves. The hierarchy tests share a
// fixture in which a child mesh hangs below a parent, and they read results after the world
// transform is evaluated.
void ExpectRotation(const Matrix3x4 &m, const double expected[3][3], double tolerance) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.m[i][j], expected[i][j], tolerance) << i << "," << j;
    }
}

// Rz(z) Ry(y) Rx(x) in double precision, angles in degrees.
void ReferenceAngles(double x, double y, double z, double out[3][3]) {
    const double p = x * std::numbers::pi / 180, q = y * std::numbers::pi / 180, r = z * std::numbers::pi / 180;
    const double rx[3][3] = {{1, 0, 0}, {0, std::cos(p), -std::sin(p)}, {0, std::sin(p), std::cos(p)}};
    const double ry[3][3] = {{std::cos(q), 0, std::sin(q)}, {0, 1, 0}, {-std::sin(q), 0, std::cos(q)}};
    const double rz[3][3] = {{std::cos(r), -std::sin(r), 0}, {std::sin(r), std::cos(r), 0}, {0, 0, 1}};
    // Rz times Ry comes first and Rx is multiplied on the right, so a column vector is turned
    // about x, then y, then z. Swapping the factors would give another rotation as soon as two
    // angles are non-zero.
    double zy[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) zy[i][j] = rz[i][0] * ry[0][j] + rz[i][1] * ry[1][j] + rz[i][2] * ry[2][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = zy[i][0] * rx[0][j] + zy[i][1] * rx[1][j] + zy[i][2] * rx[2][j];
}

TEST(MeshModelAngles, NinetyDegreesAboutY) {
    Mesh *mesh = MakeTriangleMesh();
    ASSERT_NE(mesh, nullptr);
    SetMeshModelPosition(mesh, 1, 2, 3);
    // The position is set first, so the checks below also show that setting angles keeps the
    // translation.
    SetMeshModelAngles(mesh, 0, 90, 0);
    const double expected[3][3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
    ExpectRotation(mesh->modelMatrix, expected, 1e-6);
    Vector3 position;
    EXPECT_EQ(GetMeshModelPosition(mesh, &position), &position);
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_EQ(position.y, 2.0f);
    EXPECT_EQ(position.z, 3.0f);
    DeleteMesh(mesh);
}

TEST(MeshModelAngles, MatchTheDoublePrecisionProduct) {
    Mesh *mesh = MakeTriangleMesh();
    ASSERT_NE(mesh, nullptr);
    // With y at 90 degrees the x and z turns act about the same axis: {90, 90, 90} gives the same
    // matrix as {0, 90, 0}.
    const float angles[][3] = {{30, 0, 0}, {0, 0, 45}, {10, 20, 30}, {-75, 130, 200}, {90, 90, 90}};
    for (const auto &a : angles) {
        // One mesh serves all the cases, so each call has to replace the previous rotation. If
        // angles accumulated, the second case would already fail.
        SetMeshModelAngles(mesh, a[0], a[1], a[2]);
        double expected[3][3];
        ReferenceAngles(a[0], a[1], a[2], expected);
        ExpectRotation(mesh->modelMatrix, expected, 2e-6);
    }
    DeleteMesh(mesh);
}

TEST(MeshModelOrientation, SetsTheRotationAndKeepsTheTranslation) {
    Mesh *mesh = MakeTriangleMesh();
    ASSERT_NE(mesh, nullptr);
    SetMeshModelPosition(mesh, 4, 5, 6);
    // A quaternion holds the sine and cosine of half the angle: for 90 degrees both are sin 45 =
    // 0.7071, with the scalar last.
    const float h = static_cast<float>(std::sin(std::numbers::pi / 4));
    const Quaternion quarterTurnZ = {0, 0, h, h};
    SetMeshModelOrientation(mesh, &quarterTurnZ, 1);
    const double usual[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    ExpectRotation(mesh->modelMatrix, usual, 1e-6);
    // With a last argument of 0 the matrix is transposed, which for a rotation is the opposite
    // turn: the x axis goes to -y instead of +y.
    SetMeshModelOrientation(mesh, &quarterTurnZ, 0);
    const double transposed[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    ExpectRotation(mesh->modelMatrix, transposed, 1e-6);
    EXPECT_EQ(mesh->modelMatrix.m[0][3], 4.0f);
    EXPECT_EQ(mesh->modelMatrix.m[1][3], 5.0f);
    EXPECT_EQ(mesh->modelMatrix.m[2][3], 6.0f);
    DeleteMesh(mesh);
}

TEST(MeshPivots, PivotAndInitialPivot) {
    Mesh *mesh = MakeTriangleMesh();
    ASSERT_NE(mesh, nullptr);
    SetMeshPivot(mesh, 1, -2, 3);
    Vector3 pivot;
    GetMeshPivot(mesh, &pivot);
    EXPECT_EQ(pivot.x, 1.0f);
    EXPECT_EQ(pivot.y, -2.0f);
    EXPECT_EQ(pivot.z, 3.0f);
    SetMeshInitialPivot(7, 8, 9);
    EXPECT_EQ(GetMeshInitialPivot().y, 8.0f);
    // The initial pivot belongs to no mesh, so it outlives this one. Zeroing it keeps (7, 8, 9)
    // from reaching later tests in the same process.
    SetMeshInitialPivot(0, 0, 0);
    EXPECT_EQ(GetMeshInitialPivot().x, 0.0f);
    DeleteMesh(mesh);
}

class MeshHierarchyTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent = MakeTriangleMesh();
        child = MakeTriangleMesh();
        // A fatal failure in SetUp makes the test body be skipped, so the bodies can use both
        // meshes without checking them.
        ASSERT_NE(parent, nullptr);
        ASSERT_NE(child, nullptr);
        AttachChildToNode(&parent->node, &child->node);
    }
    // The child is deleted with its parent while attached, so tests must not delete it themselves.
    void TearDown() override { DeleteMesh(parent); }

    Mesh *parent = nullptr;
    Mesh *child = nullptr;
};

TEST_F(MeshHierarchyTest, ChildPositionIsGivenInItsParentsSpace) {
    SetMeshModelPosition(parent, 2, 0, 0);
    parent->animationMatrix.m[0][3] = 8;
    // The child's offset is taken from the parent's model position: 5 - 2 = 3. The parent's world
    // x is 2 + 8 = 10, so the child lands at 13, not at 15 as adding both positions would give.
    SetMeshModelPosition(child, 5, 0, 0);
    Vector3 world;
    EXPECT_EQ(GetMeshPosition(child, &world), &world);
    EXPECT_FLOAT_EQ(world.x, 13.0f);
    EXPECT_FLOAT_EQ(world.y, 0.0f);
    EXPECT_FLOAT_EQ(world.z, 0.0f);
    GetMeshPosition(parent, &world);
    EXPECT_FLOAT_EQ(world.x, 10.0f);
}

TEST_F(MeshHierarchyTest, ChildTurnsAboutItsParentsModelPosition) {
    // Parent at (2, 0, 0) turned a quarter turn about z: a child one unit further along x ends up
    // one unit above the parent, and turned as well.
    SetMeshModelPosition(parent, 2, 0, 0);
    SetMeshModelAngles(parent, 0, 0, 90);
    SetMeshModelPosition(child, 3, 0, 0);
    // The offset (3 - 2, 0, 0) = (1, 0, 0) turns into (0, 1, 0), and adding the parent's position
    // gives (2, 1, 0).
    EvaluateMeshTransform(child);
    EXPECT_NEAR(child->worldMatrix.m[0][3], 2.0, 1e-6);
    EXPECT_NEAR(child->worldMatrix.m[1][3], 1.0, 1e-6);
    EXPECT_NEAR(child->worldMatrix.m[2][3], 0.0, 1e-6);
    const double turned[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    ExpectRotation(child->worldMatrix, turned, 1e-6);
}

TEST_F(MeshHierarchyTest, WalkStopsAtCamerasAndLeavesTheirRecordsAlone) {
    const Vector3 eye = {1, 2, 3}, target = {4, 5, 6};
    Camera *camera = CreateCamera(&eye, &target, 0, 60, 10);
    ASSERT_NE(camera, nullptr);
    Mesh *belowCamera = MakeTriangleMesh();
    ASSERT_NE(belowCamera, nullptr);
    AttachChildToNode(&child->node, &camera->node);
    AttachChildToNode(&camera->node, &belowCamera->node);
    SetMeshModelPosition(parent, 100, 0, 0);
    SetMeshModelPosition(belowCamera, 1, 2, 3);
    unsigned char before[sizeof(Camera)];
    // The snapshot must follow the attach calls, since those change the links in the camera's own
    // node. From here on a single changed byte fails the comparison.
    std::memcpy(before, camera, sizeof(Camera));

    EvaluateMeshTransform(parent);
    EXPECT_EQ(std::memcmp(before, camera, sizeof(Camera)), 0);

    // A mesh below a camera is placed on its own: the camera is no mesh to compose with.
    Vector3 world;
    GetMeshPosition(belowCamera, &world);
    EXPECT_EQ(world.x, 1.0f);
    EXPECT_EQ(world.y, 2.0f);
    EXPECT_EQ(world.z, 3.0f);
    EXPECT_EQ(std::memcmp(before, camera, sizeof(Camera)), 0);

    // Deleting a mesh hierarchy detaches cameras without freeing them, so the camera has to be
    // deleted here, before TearDown.
    DeleteCamera(camera);
    DeleteMesh(belowCamera);
}

}  // namespace
