// Free-standing bones and the bone setters.
#include <gtest/gtest.h>

#include <cmath>

#include "core/quaternion.h"
#include "kiro/bounds.h"
#include "kiro/memory.h"
#include "kiro/skeleton.h"

namespace {

// Checks a new bone's starting state, then which of its matrices the orientation and position
// setters write. Each test gets a fresh bone from the fixture, and matrices are compared element
// by element for exact equality. The setters' last argument decides whether the rest data follows
// the pose: in these tests 0 and 2 leave it alone, while 1 and 3 write it.
void ExpectMatrix(const Matrix3x4 &actual, const Matrix3x4 &expected) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(actual.m[i][j], expected.m[i][j]) << i << "," << j;
}

Matrix3x4 Identity() {
    Matrix3x4 m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 1;
    return m;
}

class BoneTest : public ::testing::Test {
protected:
    void SetUp() override {
        bone = CreateBone();
        ASSERT_NE(bone, nullptr);
    }
    void TearDown() override {
        // The sphere is a separate block reached through the bone, so it has to go first.
        DeleteBVSphere(bone->sphere);
        FreeMemory(bone);
    }
    Bone *bone = nullptr;
};

TEST_F(BoneTest, CreatedWithoutParentOrChildren) {
    EXPECT_EQ(bone->flags, 0);
    EXPECT_EQ(bone->parent, -1);
    EXPECT_EQ(bone->childCount, 0);
    EXPECT_NE(bone->sphere, nullptr);
    ExpectMatrix(bone->restMatrix, Identity());
    ExpectMatrix(bone->skinningMatrix, Identity());
    // Unlike the other two matrices, the pose starts as all zeros, not as the identity.
    ExpectMatrix(bone->poseMatrix, Matrix3x4{});
    EXPECT_EQ(GetBoneChildIndices(bone), nullptr);
    SetBoneRoot(bone);
    EXPECT_EQ(bone->flags, BoneFlagRoot);
    // Any distinct address will do here; the test only compares the pointer it gets back.
    QvObject *object = reinterpret_cast<QvObject *>(&bone->restPosition);
    SetBoneQvObject(bone, object);
    EXPECT_EQ(GetBoneQvObject(bone), object);
}

TEST_F(BoneTest, OrientationSetsPoseAndOptionallyRest) {
    // A half angle of 0.5 turns by 1 radian about z, so the two layouts differ in the sign of
    // their sine terms and a mix-up shows.
    const float h = static_cast<float>(std::sin(0.5));
    const Quaternion q = {0, 0, h, static_cast<float>(std::cos(0.5))};
    Matrix3x4 normal, transposed;
    CreateMatrixFromQuaternion(&q, &normal, MatrixLayoutNormal);
    CreateMatrixFromQuaternion(&q, &transposed, MatrixLayoutTransposed);
    const Vector3 position = {4, 5, 6};
    SetBonePosition(bone, &position, 0);

    SetBoneOrientation(bone, &q, 2);  // pose only
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(bone->poseMatrix.m[i][j], transposed.m[i][j]);
    EXPECT_EQ(bone->poseMatrix.m[2][3], 6.0f) << "the pose translation stays";
    ExpectMatrix(bone->restMatrix, Identity());

    SetBoneOrientation(bone, &q, 1);
    // The rest matrix takes the normal layout, the pose the transposed one.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(bone->restMatrix.m[i][j], normal.m[i][j]);
    EXPECT_EQ(bone->restMatrix.m[0][3], 0.0f);
}

TEST_F(BoneTest, PositionSetsPoseAndOptionallyRest) {
    const Vector3 pose = {1, 2, 3}, rest = {7, 8, 9};
    SetBonePosition(bone, &pose, 2);
    EXPECT_EQ(bone->poseMatrix.m[0][3], 1.0f);
    EXPECT_EQ(bone->restPosition.x, 0.0f);
    EXPECT_EQ(bone->restMatrix.m[0][3], 0.0f);
    SetBonePosition(bone, &rest, 3);
    EXPECT_EQ(bone->poseMatrix.m[1][3], 8.0f);
    EXPECT_EQ(bone->restPosition.y, 8.0f);
    EXPECT_EQ(bone->restMatrix.m[2][3], 9.0f);
    EXPECT_EQ(bone->restMatrix.m[0][0], 1.0f) << "the rest rotation stays";
}

}  // namespace
