// The host maths a bone's pose goes through: Euler angles and back, scale removal, and the rest pose
// stored in the files' axis order.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <decomp.h>

#include "bones_fixture.h"

namespace bones_test {
namespace {

// The rotation a quaternion makes, in double, as this host applies it to a point.
void RotationRows(const Quat &q, double r[3][3]) {
    Matrix3 m;
    q.MakeMatrix(m);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = m.GetRow(i)[j];
}

// Gives the largest difference among the nine matrix elements. Comparing matrices instead of
// quaternions makes q and -q equal, so callers need not settle the sign first.
double RotationDistance(const Quat &a, const Quat &b) {
    double ra[3][3], rb[3][3], worst = 0.0;
    RotationRows(a, ra);
    RotationRows(b, rb);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) worst = std::max(worst, std::fabs(ra[i][j] - rb[i][j]));
    return worst;
}

// The oracle: the Euler angles are checked against rotation matrices built axis by axis.
TEST(EulerAngles, AnglesRebuildTheRotationAxisByAxis) {
    // The fixed seed gives the same samples on each run with the same library, so the sample
    // number in a failure leads back to the same quaternion.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> component(-1.0f, 1.0f);
    for (int i = 0; i < 2000; ++i) {
        Quat q(component(random), component(random), component(random), component(random));
        q.Normalize();
        float angles[3];
        QuatToEuler(q, angles);
        // The middle angle stays within a quarter turn either way. Larger turns have to show in
        // the outer two angles, which keeps the angles from naming one rotation in two ways.
        EXPECT_LE(std::fabs(angles[1]), 1.5707964f);
        // Vectors are rows in this host and are multiplied from the left, so the turn about x is
        // applied first, then y, then z. Building the matrix this way checks QuatToEuler on its
        // own; the round trip below would also pass if both conversions shared a wrong order.
        const Matrix3 rebuilt = RotateXMatrix(angles[0]) * RotateYMatrix(angles[1]) * RotateZMatrix(angles[2]);
        EXPECT_LT(RotationDistance(q, Quat(rebuilt)), 2e-5) << "sample " << i;
        Quat back;
        EulerToQuat(angles, back);
        EXPECT_LT(RotationDistance(q, back), 2e-5) << "sample " << i;
    }
}

TEST(EulerAngles, RoundTripHoldsAtGimbalLockAndForPlainTurns) {
    struct Case {
        const char *name;
        float angle;
        Point3 axis;
    };
    // At a quarter turn about y the x and z axes fall together, and only a combination of their
    // two angles is fixed. The cases therefore compare the rotations and never the angles.
    const Case cases[] = {
        {"identity", 0.0f, Point3(1.0f, 0.0f, 0.0f)},
        {"quarter turn about y", 1.5707964f, Point3(0.0f, 1.0f, 0.0f)},
        {"quarter turn back about y", -1.5707964f, Point3(0.0f, 1.0f, 0.0f)},
        {"half turn about x", 3.1415927f, Point3(1.0f, 0.0f, 0.0f)},
        {"half turn about z", 3.1415927f, Point3(0.0f, 0.0f, 1.0f)},
        {"turn about a diagonal", 2.0f, Point3(1.0f, 1.0f, 1.0f)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Quat q = QFromAngAxis(c.angle, c.axis);
        float angles[3];
        QuatToEuler(q, angles);
        // Rounding can push the argument of an inverse sine just past 1, which would give NaN at
        // the quarter turns.
        for (float a : angles) EXPECT_TRUE(std::isfinite(a));
        Quat back;
        EulerToQuat(angles, back);
        EXPECT_LT(RotationDistance(q, back), 2e-6);
    }
    // The identity must come back exactly and not just within a tolerance, so a bone without
    // rotation gathers no noise.
    float angles[3];
    QuatToEuler(Quat(), angles);
    Quat back;
    EulerToQuat(angles, back);
    EXPECT_EQ(back, Quat());
}

TEST(HostMatrix, NoScaleKeepsRotationAndTranslation) {
    Matrix3 tm = Pose(0.7f, Point3(0.0f, 0.0f, 1.0f), Point3(1.0f, 2.0f, 3.0f));
    // With the scale on the left, each of the three axis rows is multiplied by its factor, 2, 3 or
    // 0.5, and the translation row is untouched. Removing the scale must therefore leave the
    // translation as it is.
    Matrix3 scaled = ScaleMatrix(Point3(2.0f, 3.0f, 0.5f)) * tm;
    scaled.NoScale();
    EXPECT_TRUE(scaled.Equals(tm, 1e-6f));
    // Rows of length zero can't be brought to unit length: dividing by the length would give NaN.
    // The zero matrix has to come through unchanged.
    Matrix3 zero(0);
    zero.NoScale();
    EXPECT_TRUE(zero.Equals(Matrix3(0)));
}

TEST_F(BonesTest, RestPoseIsStoredInTheFilesAxisOrder) {
    INode *bone = scene.AddBoneHelper("Bone").World(Pose(0.5f, Point3(0.0f, 0.0f, 1.0f), Point3(1.0f, 2.0f, 3.0f)));
    const BonePose pose = BoneRestPose(bone, true);
    EXPECT_FLOAT_EQ(pose.position.x, 1.0f);
    EXPECT_FLOAT_EQ(pose.position.y, 3.0f);
    EXPECT_FLOAT_EQ(pose.position.z, 2.0f);
    // The rotation swaps y and z just as the position does. A turn of 0.5 about the host's z has
    // the component sin(0.25), about 0.247, and it must appear in the stored y.
    const Quat q = QFromAngAxis(0.5f, Point3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(pose.rotation.x, q.x, 1e-6f);
    EXPECT_NEAR(pose.rotation.y, q.z, 1e-6f);
    EXPECT_NEAR(pose.rotation.z, q.y, 1e-6f);
    EXPECT_NEAR(pose.rotation.w, q.w, 1e-6f);

    // A scaled node gives the same rotation: the scale is removed before the decomposition.
    INode *scaled = scene.AddBoneHelper("Scaled").World(ScaleMatrix(Point3(4.0f, 4.0f, 4.0f)) *
                                                        Pose(0.5f, Point3(0.0f, 0.0f, 1.0f), Point3(1.0f, 2.0f, 3.0f)));
    const BonePose unscaled = BoneRestPose(scaled, true);
    EXPECT_NEAR(unscaled.rotation.x, pose.rotation.x, 1e-6f);
    EXPECT_NEAR(unscaled.rotation.w, pose.rotation.w, 1e-6f);
}

TEST_F(BonesTest, ChildRestRotationIsRelativeOnceARootBoneWasSeen) {
    INode *root = scene.AddBoneHelper("Root").World(Pose(0.5f, Point3(0.0f, 0.0f, 1.0f), Point3(0.0f, 0.0f, 0.0f)));
    INode *child =
        scene.AddBoneHelper("Child").Under(root).World(Pose(0.8f, Point3(0.0f, 0.0f, 1.0f), Point3(5.0f, 0.0f, 0.0f)));
    const Quat world = QFromAngAxis(0.8f, Point3(0.0f, 0.0f, 1.0f));
    // All turns are about z, so the angles simply subtract: 0.8 for the child less 0.5 for the
    // root leaves 0.3.
    const Quat relative = QFromAngAxis(0.3f, Point3(0.0f, 0.0f, 1.0f));

    // This is state shared between calls, and the result for a bone that isn't a root depends on
    // it: the world rotation while it is 0, the rotation relative to the parent once it is 1. The
    // test sets it both times, so it doesn't depend on what ran before.
    RootBoneSeen = 0;
    BonePose pose = BoneRestPose(child, false);
    // Stored y and z are swapped back here to give a quaternion in the host's order.
    EXPECT_LT(RotationDistance(Quat(pose.rotation.x, pose.rotation.z, pose.rotation.y, pose.rotation.w), world), 1e-5);
    RootBoneSeen = 1;
    pose = BoneRestPose(child, false);
    EXPECT_LT(RotationDistance(Quat(pose.rotation.x, pose.rotation.z, pose.rotation.y, pose.rotation.w), relative),
              1e-5);
    // The position is the world position either way.
    EXPECT_NEAR(pose.position.x, 5.0f, 1e-5f);
}

}  // namespace
}  // namespace bones_test
