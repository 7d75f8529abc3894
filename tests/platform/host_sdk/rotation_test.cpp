// The host SDK stand-in's rotation convention, on which every exported rotation depends: rows are row
// vectors (p * M), world = local * parent, decomp_affine gives q with R(q) = the rotation rows, the
// product is Hamilton's and a / b = Inverse(b) * a.
#include <gtest/gtest.h>

#include <cmath>

#include <decomp.h>

#include "kiro_testing/host_scene.h"
#include "same_rotation.h"

namespace {

using host_sdk_test::ExpectSameRotation;

Quat RotationOf(const Matrix3 &m) {
    AffineParts parts;
    decomp_affine(m, &parts);
    return parts.q.Normalize();
}

Matrix3 SetRotateMatrix(const Quat &q) {
    Matrix3 m;
    m.SetRotate(q);
    return m;
}

}  // namespace

TEST(HostRotationConvention, AnUnanimatedChildOfARotatedParentSamplesAsTheIdentity) {
    kiro::testing::HostScene scene;
    Matrix3 parentTM =
        SetRotateMatrix(QFromAngAxis(0.9f, Point3(0.3f, 1.0f, 0.2f))) * TransMatrix(Point3(10.0f, -4.0f, 2.5f));
    Matrix3 childLocal =
        SetRotateMatrix(QFromAngAxis(-0.4f, Point3(1.0f, 0.0f, 0.5f))) * TransMatrix(Point3(1.0f, 2.0f, 3.0f));
    INode *parent = scene.AddDummy("Parent").World(parentTM);
    INode *child = scene.AddMesh("Child").Under(parent).Local(childLocal);

    // The references at time 0, then the sample at a later time (nothing moves).
    Quat q0 = RotationOf(child->GetNodeTM(0));
    Quat qp = RotationOf(child->GetParentTM(0));
    TimeValue t = 3200;
    Matrix3 local = child->GetNodeTM(t) * Inverse(child->GetParentTM(t));
    Quat sample = (RotationOf(local) / q0) * qp;
    ExpectSameRotation(sample, Quat(0.0f, 0.0f, 0.0f, 1.0f));
    // and the local rotation is the one the child was given.
    ExpectSameRotation(RotationOf(local), RotationOf(childLocal));
}

TEST(HostRotationConvention, WorldIsLocalTimesParent) {
    kiro::testing::HostScene scene;
    Matrix3 parentTM = RotateZMatrix(0.5f) * TransMatrix(Point3(5.0f, 0.0f, 0.0f));
    INode *parent = scene.AddDummy("Parent").World(parentTM);
    INode *child = scene.AddMesh("Child").Under(parent).Local(TransMatrix(Point3(1.0f, 0.0f, 0.0f)));
    Point3 origin = Point3() * child->GetNodeTM(0);
    // The child's offset is turned by the parent, then the parent's translation is added.
    EXPECT_NEAR(origin.x, 5.0f + std::cos(0.5f), 1e-5f);
    EXPECT_NEAR(origin.y, -std::sin(0.5f), 1e-5f) << "p * M turns row vectors by the transpose of R(q)";
    EXPECT_NEAR(origin.z, 0.0f, 1e-6f);
    // Moving the parent carries the child.
    kiro::testing::NodeBuilder(scene, parent).World(TransMatrix(Point3(0.0f, 7.0f, 0.0f)));
    Point3 moved = Point3() * child->GetNodeTM(0);
    EXPECT_NEAR(moved.x, 1.0f, 1e-5f);
    EXPECT_NEAR(moved.y, 7.0f, 1e-5f);
}

TEST(HostRotationConvention, DecompositionGivesTheRowsRotationScaleParityAndTranslation) {
    struct Case {
        Point3 scale;
        float parity;
    };
    const Case cases[] = {
        {Point3(1.0f, 1.0f, 1.0f), 1.0f}, {Point3(2.0f, 0.5f, 3.0f), 1.0f}, {Point3(1.0f, 1.0f, -2.0f), -1.0f}};
    Quat q = QFromAngAxis(1.2f, Point3(-0.2f, 0.7f, 0.4f));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scale.z);
        Matrix3 m = ScaleMatrix(c.scale) * SetRotateMatrix(q) * TransMatrix(Point3(1.0f, 2.0f, 3.0f));
        AffineParts parts;
        decomp_affine(m, &parts);
        EXPECT_EQ(parts.f, c.parity);
        EXPECT_NEAR(parts.k.x, std::fabs(c.scale.x), 1e-5f);
        EXPECT_NEAR(parts.k.y, std::fabs(c.scale.y), 1e-5f);
        EXPECT_NEAR(parts.k.z, std::fabs(c.scale.z), 1e-5f);
        EXPECT_EQ(parts.t, Point3(1.0f, 2.0f, 3.0f));
        if (c.parity > 0.0f) ExpectSameRotation(parts.q, q);
        // R(q) equals the unscaled rotation rows, read as a column-vector matrix.
        Matrix3 rows = SetRotateMatrix(parts.q);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(rows.GetRow(i)[j], m.GetRow(i)[j] * c.parity / parts.k[i], 1e-5f);
    }
}

TEST(HostRotationConvention, HamiltonProductAndDivision) {
    Quat a = QFromAngAxis(0.8f, Point3(1.0f, 2.0f, 0.5f));
    Quat b = QFromAngAxis(-1.1f, Point3(0.0f, 1.0f, 3.0f));
    // R(a * b) = R(a) R(b): the rows of the product's matrix are those of the matrix product.
    EXPECT_TRUE(SetRotateMatrix(a * b).Equals(SetRotateMatrix(a) * SetRotateMatrix(b), 1e-5f));
    // a / b undoes a product from the left: b * (a / b) = a.
    ExpectSameRotation(b * (a / b), a);
    ExpectSameRotation(a / b, Inverse(b) * a);
    // i * j = k.
    Quat k = Quat(1.0f, 0.0f, 0.0f, 0.0f) * Quat(0.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(k, Quat(0.0f, 0.0f, 1.0f, 0.0f));
}
