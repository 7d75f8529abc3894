// Rotation matrices from quaternions and from direction pairs: orthonormal, right-handed, and
// agreeing with the quaternion rotation computed in double precision.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/quaternion.h"

namespace {

// Holds matrices built from quaternions or direction pairs to two standards: they must be proper
// rotations, and they must move vectors where independent double-precision arithmetic says.
// Matrices act on column vectors through their first three columns. Before a call the output is
// filled with a marker value, which shows whether the fourth column was written: the quaternion
// routine sets it to zero, the direction-pair routine leaves it alone.
struct Vec {
    double x, y, z;
};

// Takes the dot product of each row with v. The fourth column is left out, so a marker value there
// cannot disturb the result.
Vec Rotate(const Matrix3x4 &m, const Vector3 &v) {
    return {m.m[0][0] * double(v.x) + m.m[0][1] * double(v.y) + m.m[0][2] * double(v.z),
            m.m[1][0] * double(v.x) + m.m[1][1] * double(v.y) + m.m[1][2] * double(v.z),
            m.m[2][0] * double(v.x) + m.m[2][1] * double(v.y) + m.m[2][2] * double(v.z)};
}

// q v q* for a unit quaternion, in double precision.
Vec RotateByQuaternion(const Quaternion &q, const Vector3 &v) {
    // Uses t = 2(u x v) and v + w t + u x t, with u the vector part, instead of two quaternion
    // products. For q = {0, 0, 1, 0} and v = (1, 0, 0), t is (0, 2, 0) and x becomes 1 - 2 = -1, a
    // half turn. This holds only for unit q.
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    const double tx = 2 * (y * v.z - z * v.y), ty = 2 * (z * v.x - x * v.z), tz = 2 * (x * v.y - y * v.x);
    return {v.x + w * tx + (y * tz - z * ty), v.y + w * ty + (z * tx - x * tz), v.z + w * tz + (x * ty - y * tx)};
}

// Unit, mutually perpendicular rows alone would also admit a mirror image such as diag(1, 1, -1).
// The determinant, -1 for that one, rules it out.
void ExpectOrthonormalRotation(const Matrix3x4 &m, double tolerance) {
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            double dot = 0;
            for (int k = 0; k < 3; ++k) dot += double(m.m[a][k]) * m.m[b][k];
            EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, tolerance) << "rows " << a << ", " << b;
        }
    }
    const double det = m.m[0][0] * (double(m.m[1][1]) * m.m[2][2] - double(m.m[1][2]) * m.m[2][1]) -
                       m.m[0][1] * (double(m.m[1][0]) * m.m[2][2] - double(m.m[1][2]) * m.m[2][0]) +
                       m.m[0][2] * (double(m.m[1][0]) * m.m[2][1] - double(m.m[1][1]) * m.m[2][0]);
    EXPECT_NEAR(det, 1.0, tolerance);
}

// Normalised normal draws favour no direction, unlike points drawn from a cube, which crowd
// towards its corners.
Vector3 RandomDirection(std::mt19937 &rng) {
    std::normal_distribution<float> normal;
    const Vector3 v{normal(rng), normal(rng), normal(rng)};
    const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / n, v.y / n, v.z / n};
}

Matrix3x4 Filled(float value) {
    Matrix3x4 m;
    for (auto &row : m.m)
        for (float &e : row) e = value;
    return m;
}

TEST(CreateMatrixFromQuaternion, RotatesAsTheQuaternionDoes) {
    std::mt19937 rng(10);
    std::normal_distribution<float> normal;
    for (int i = 0; i < 200; ++i) {
        const Quaternion raw{normal(rng), normal(rng), normal(rng), normal(rng)};  // not unit: 2/n normalises
        const double n =
            std::sqrt(double(raw.x) * raw.x + double(raw.y) * raw.y + double(raw.z) * raw.z + double(raw.w) * raw.w);
        // The reference formula needs a unit quaternion, while the routine under test gets the raw
        // one and has to normalise it itself.
        const Quaternion unit{float(raw.x / n), float(raw.y / n), float(raw.z / n), float(raw.w / n)};
        // From here to the end of the loop body the name normal means this matrix and hides the
        // distribution, so random draws from it must stay above this line.
        Matrix3x4 normal = Filled(7), transposed = Filled(7);
        CreateMatrixFromQuaternion(&raw, &normal, MatrixLayoutNormal);
        CreateMatrixFromQuaternion(&raw, &transposed, MatrixLayoutTransposed);
        // Checking one layout is enough: the other is compared below as its exact transpose, and
        // the transpose of a rotation is a rotation.
        ExpectOrthonormalRotation(transposed, 1e-5);
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(normal.m[r][3], 0.0f);
            EXPECT_EQ(transposed.m[r][3], 0.0f);
            for (int c = 0; c < 3; ++c) EXPECT_EQ(normal.m[r][c], transposed.m[c][r]);
        }
        // The transposed layout is the matrix that rotates a column vector as q v q* does.
        const Vector3 v = RandomDirection(rng);
        const Vec expected = RotateByQuaternion(unit, v);
        const Vec actual = Rotate(transposed, v);
        EXPECT_NEAR(actual.x, expected.x, 1e-5);
        EXPECT_NEAR(actual.y, expected.y, 1e-5);
        EXPECT_NEAR(actual.z, expected.z, 1e-5);
    }
}

TEST(CreateMatrixFromQuaternion, EdgeCases) {
    const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    // The zero quaternion has no length to divide by and must give the identity. The comparison
    // takes -0 and +0 as equal, so the second case asks for the right values and not for the sign
    // of zeros.
    for (const Quaternion q : {Quaternion{0, 0, 0, 1}, Quaternion{-0.0f, 0, -0.0f, 1}, Quaternion{0, 0, 0, 0}}) {
        // The identity is its own transpose, so each layout value must give the same matrix,
        // including 5, which is neither named layout.
        for (int32_t layout : {MatrixLayoutNormal, MatrixLayoutTransposed, 5}) {
            Matrix3x4 m = Filled(7);
            CreateMatrixFromQuaternion(&q, &m, layout);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c) EXPECT_EQ(m.m[r][c], identity[r][c]) << r << "," << c;
        }
    }
    const Quaternion oneRadian{0, 0, std::sin(0.5f), std::cos(0.5f)};
    Matrix3x4 m;
    CreateMatrixFromQuaternion(&oneRadian, &m, MatrixLayoutTransposed);
    // The half angle of 0.5 makes a turn of one radian about z, which takes the x axis to (cos 1,
    // sin 1). That is the first column, so the minus sign belongs to the entry in row 0, column 1.
    EXPECT_NEAR(m.m[0][0], std::cos(1.0f), 1e-6f);
    EXPECT_NEAR(m.m[0][1], -std::sin(1.0f), 1e-6f);
    EXPECT_NEAR(m.m[1][0], std::sin(1.0f), 1e-6f);
    EXPECT_NEAR(m.m[1][1], std::cos(1.0f), 1e-6f);
    EXPECT_EQ(m.m[0][2], 0.0f);
    EXPECT_NEAR(m.m[2][2], 1.0f, 1e-6f);
}

TEST(CreateMatrixFromTo, MapsFromOntoTo) {
    std::mt19937 rng(11);
    for (int i = 0; i < 500; ++i) {
        const Vector3 from = RandomDirection(rng);
        const Vector3 to = RandomDirection(rng);
        Matrix3x4 m = Filled(3);
        CreateMatrixFromTo(&from, &to, &m);
        const Vec mapped = Rotate(m, from);
        EXPECT_NEAR(mapped.x, to.x, 1e-5);
        EXPECT_NEAR(mapped.y, to.y, 1e-5);
        EXPECT_NEAR(mapped.z, to.z, 1e-5);
        // Mapping one vector correctly does not make a rotation, since many matrices send from
        // onto to. This check excludes those that stretch, shear or mirror.
        ExpectOrthonormalRotation(m, 1e-4);
        for (int r = 0; r < 3; ++r) EXPECT_EQ(m.m[r][3], 3.0f);  // translation untouched
    }
}

TEST(CreateMatrixFromTo, QuarterTurnFromZToX) {
    const Vector3 from{0, 0, 1}, to{1, 0, 0};
    Matrix3x4 m = Filled(0);
    CreateMatrixFromTo(&from, &to, &m);
    // The turn is about y, the cross product of z and x. The columns show where each axis goes: x
    // to -z, y to itself and z to x.
    const float expected[3][3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(m.m[r][c], expected[r][c]) << r << "," << c;
}

// Parallel and opposite directions have no cross product to turn about: parallel gives the
// identity, opposite a half turn about a perpendicular axis.
TEST(CreateMatrixFromTo, ParallelAndOppositeDirectionsGiveDefinedRotations) {
    std::mt19937 rng(12);
    for (int i = 0; i < 100; ++i) {
        Vector3 from = RandomDirection(rng);
        // The first six rounds use the axes in both directions, for example (0, -1, 0) at i = 4.
        // There a helper axis chosen to find a perpendicular could itself be parallel to from.
        if (i < 6) {
            from = Vector3{0, 0, 0};
            (&from.x)[i % 3] = i < 3 ? 1.0f : -1.0f;  // the coordinate axes too
        }
        const Vector3 opposite{-from.x, -from.y, -from.z};
        Matrix3x4 same = Filled(9), flipped = Filled(9);
        CreateMatrixFromTo(&from, &from, &same);
        CreateMatrixFromTo(&from, &opposite, &flipped);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                // Normalising a zero cross product would give NaN, so the entries are checked
                // first, and the test stops before using them.
                ASSERT_TRUE(std::isfinite(same.m[r][c]));
                ASSERT_TRUE(std::isfinite(flipped.m[r][c]));
            }
            EXPECT_EQ(flipped.m[r][3], 9.0f);
        }
        ExpectOrthonormalRotation(same, 1e-5);
        // Negating each component would also send from to its opposite, but that matrix has
        // determinant -1 and fails here.
        ExpectOrthonormalRotation(flipped, 1e-5);
        const Vec kept = Rotate(same, from);
        EXPECT_NEAR(kept.x, from.x, 1e-6);
        EXPECT_NEAR(kept.y, from.y, 1e-6);
        EXPECT_NEAR(kept.z, from.z, 1e-6);
        const Vec turned = Rotate(flipped, from);
        EXPECT_NEAR(turned.x, opposite.x, 1e-5);
        EXPECT_NEAR(turned.y, opposite.y, 1e-5);
        EXPECT_NEAR(turned.z, opposite.z, 1e-5);
    }
}

TEST(CreateMatrixFromTo, LeavesTheMatrixAloneForADotProductAboveOne) {
    // With from of length 2 the dot product is 2, which is the cosine of no angle. The call must
    // then write nothing, so all twelve entries keep the marker.
    const Vector3 from{2, 0, 0}, to{1, 0.1f, 0};
    Matrix3x4 m = Filled(4);
    CreateMatrixFromTo(&from, &to, &m);
    for (auto &row : m.m)
        for (float e : row) EXPECT_EQ(e, 4.0f);
}

}  // namespace
