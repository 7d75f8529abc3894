// The host SDK stand-in's decomposition and matrix maths on every transform a host can hold (rotations,
// mirrors, non-uniform scales under rotations, zero scales): each split must recompose to its input.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <decomp.h>

#include "kiro_testing/host_scene.h"

namespace {

Matrix3 Rotation(const Quat &q) {
    Matrix3 m;
    q.MakeMatrix(m);
    return m;
}

// The transform the parts describe, as decomp.h defines them.
Matrix3 Recompose(const AffineParts &p) {
    const Matrix3 u = Rotation(p.u);
    return u * ScaleMatrix(p.k) * Inverse(u) * ScaleMatrix(Point3(p.f, p.f, p.f)) * Rotation(p.q) * TransMatrix(p.t);
}

double Largest(const Matrix3 &m) {
    double most = 0.0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) most = std::max(most, std::fabs(double(m.GetRow(i)[j])));
    return most;
}

void ExpectSame(const Matrix3 &actual, const Matrix3 &expected, double relative = 5e-6) {
    const double tolerance = relative * std::max(1.0, Largest(expected));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(actual.GetRow(i)[j], expected.GetRow(i)[j], tolerance) << i << "," << j;
}

double Determinant(const Matrix3 &m) { return (m.GetRow(0) ^ m.GetRow(1)) % m.GetRow(2); }

void ExpectUnit(const Quat &q) {
    EXPECT_NEAR(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w, 1.0, 1e-6);
}

Matrix3 Turn(float angle, Point3 axis) { return Rotation(QFromAngAxis(angle, axis)); }

TEST(HostDecomposition, EveryTransformRecomposesToItself) {
    struct Case {
        std::string name;
        Matrix3 m;
    };
    std::vector<Case> cases = {
        {"identity", Matrix3()},
        {"rotation and translation", Turn(1.1f, Point3(0.2f, -1.0f, 0.4f)) * TransMatrix(Point3(3.0f, -7.0f, 11.0f))},
        {"scale along the local axes", ScaleMatrix(Point3(2.0f, 0.5f, 3.0f)) * Turn(-0.7f, Point3(1.0f, 1.0f, 0.0f))},
        {"mirrored", ScaleMatrix(Point3(1.0f, -1.0f, 1.0f)) * Turn(0.4f, Point3(0.0f, 0.0f, 1.0f)) *
                         TransMatrix(Point3(1.0f, 2.0f, 3.0f))},
        {"mirrored on every axis", ScaleMatrix(Point3(-2.0f, -2.0f, -2.0f)) * Turn(2.0f, Point3(1.0f, 0.0f, 0.0f))},
        // A child turned under a parent scaled along other axes: a sheared world transform.
        {"non-uniform scale under a rotation", Turn(0.785398f, Point3(1.0f, 0.0f, 0.0f)) *
                                                   ScaleMatrix(Point3(1.0f, 2.0f, 0.5f)) *
                                                   TransMatrix(Point3(0.0f, 5.0f, 0.0f))},
        {"shear under a mirror", Turn(0.5f, Point3(0.0f, 1.0f, 1.0f)) * ScaleMatrix(Point3(3.0f, 1.0f, -1.0f)) *
                                     Turn(-1.3f, Point3(1.0f, 0.0f, 2.0f))},
        {"nearly uniform stretch along turned axes", Turn(0.3f, Point3(0.0f, 0.0f, 1.0f)) *
                                                         ScaleMatrix(Point3(1.0f, 1.0001f, 1.0f)) *
                                                         Turn(-0.3f, Point3(0.0f, 0.0f, 1.0f))},
        {"large and small scales", ScaleMatrix(Point3(1000.0f, 0.01f, 1.0f)) * Turn(1.0f, Point3(1.0f, 1.0f, 1.0f)) *
                                       ScaleMatrix(Point3(1.0f, 3.0f, 1.0f))},
        {"a zero scale", ScaleMatrix(Point3(1.0f, 0.0f, 2.0f)) * Turn(0.6f, Point3(1.0f, 2.0f, 3.0f)) *
                             TransMatrix(Point3(4.0f, 0.0f, 0.0f))},
        {"two zero scales", ScaleMatrix(Point3(0.0f, 3.0f, 0.0f)) * Turn(0.6f, Point3(1.0f, 2.0f, 3.0f))},
        {"all zero", ScaleMatrix(Point3(0.0f, 0.0f, 0.0f)) * TransMatrix(Point3(1.0f, 2.0f, 3.0f))},
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<float> entry(-3.0f, 3.0f);
    for (int i = 0; i < 40; ++i) {
        Matrix3 m(
            Point3(entry(random), entry(random), entry(random)), Point3(entry(random), entry(random), entry(random)),
            Point3(entry(random), entry(random), entry(random)), Point3(entry(random), entry(random), entry(random)));
        if (std::fabs(Determinant(m)) > 1e-2) cases.push_back({"random " + std::to_string(i), m});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AffineParts parts;
        decomp_affine(c.m, &parts);
        ExpectSame(Recompose(parts), c.m);
        ExpectUnit(parts.q);
        ExpectUnit(parts.u);
        for (int a = 0; a < 3; ++a) EXPECT_GE(parts.k[a], 0.0f);
        EXPECT_EQ(parts.f, Determinant(c.m) < 0.0 ? -1.0f : 1.0f);
        EXPECT_EQ(parts.t, c.m.GetTrans());
        // The essential rotation is a proper rotation: no mirror hides in it.
        EXPECT_GT(Determinant(Rotation(parts.q)), 0.0);
    }
}

// A shear-free transform keeps the simple form: the scale along the rows, no stretch rotation.
TEST(HostDecomposition, AScaleAlongTheRowsHasNoStretchRotation) {
    const Quat q = QFromAngAxis(1.2f, Point3(-0.2f, 0.7f, 0.4f));
    AffineParts parts;
    decomp_affine(ScaleMatrix(Point3(2.0f, 0.5f, 3.0f)) * Rotation(q), &parts);
    EXPECT_TRUE(parts.u.IsIdentity());
    EXPECT_NEAR(parts.k.x, 2.0f, 1e-5);
    EXPECT_NEAR(parts.k.y, 0.5f, 1e-5);
    EXPECT_NEAR(parts.k.z, 3.0f, 1e-5);
}

// The shear of a non-uniformly scaled, rotated parent is in the decomposition: turning the stretch axes
// recovers where the child's vertex lies in the world.
TEST(HostDecomposition, TheWorldVertexOfAShearedChildIsRecovered) {
    kiro::testing::HostScene scene;
    INode *parent = scene.AddDummy("Parent").World(ScaleMatrix(Point3(1.0f, 2.0f, 0.5f)));
    INode *child = scene.AddMesh("Child").Under(parent).Local(Turn(0.785398f, Point3(1.0f, 0.0f, 0.0f)));
    const Matrix3 world = child->GetNodeTM(0);
    AffineParts parts;
    decomp_affine(world, &parts);
    const Point3 vertex(0.0f, 1.0f, 0.0f);
    const Point3 expected = vertex * world;
    const Point3 recovered = vertex * Recompose(parts);
    EXPECT_NEAR(recovered.x, expected.x, 1e-5);
    EXPECT_NEAR(recovered.y, expected.y, 1e-5);
    EXPECT_NEAR(recovered.z, expected.z, 1e-5);
    EXPECT_NEAR(expected.y, 2 * 0.707107, 1e-5);
    EXPECT_NEAR(expected.z, -0.5 * 0.707107, 1e-5);
    EXPECT_FALSE(parts.u.IsIdentity()) << "the stretch lies along the parent's axes, not the child's";
}

// What the stand-in's other maths can and cannot do with such transforms.
TEST(HostDecomposition, OtherMathsOnShearedAndSingularTransforms) {
    const Matrix3 sheared = Turn(0.785398f, Point3(1.0f, 0.0f, 0.0f)) * ScaleMatrix(Point3(1.0f, 2.0f, 0.5f));
    // The quaternion of a scaled or sheared matrix is the rotation nearest to it.
    AffineParts parts;
    decomp_affine(sheared, &parts);
    const Quat q(sheared);
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(q[c], parts.q[c], 1e-6);
    const Quat plain(ScaleMatrix(Point3(3.0f, 3.0f, 3.0f)) * Turn(0.5f, Point3(0.0f, 0.0f, 1.0f)));
    EXPECT_NEAR(plain.z, std::sin(0.25f), 1e-6);
    // NoScale makes every row a unit row; the rows of a sheared matrix stay at their angle (it cannot take
    // out a stretch along other axes than the rows).
    Matrix3 unscaled = sheared;
    unscaled.NoScale();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(unscaled.GetRow(i).Length(), 1.0f, 1e-6);
    EXPECT_GT(std::fabs(unscaled.GetRow(1) % unscaled.GetRow(2)), 0.1f);
    // Inverse undoes every transform that has an inverse, the sheared one too; a singular one gives the
    // identity.
    ExpectSame(sheared * Inverse(sheared), Matrix3());
    EXPECT_TRUE(Inverse(ScaleMatrix(Point3(1.0f, 0.0f, 1.0f))).Equals(Matrix3(), 0.0f));
}

}  // namespace
