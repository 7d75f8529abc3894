// Face normals, polygon planes and corner normals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "core/fast_sqrt.h"
#include "kiro/memory.h"
#include "kiro/mesh.h"
#include "kiro/normals.h"

namespace {

// A mesh record over arrays owned by the test, so that normals can be checked on any layout.
// Triangles are given in the order a client hands them to the polygon setters and stored reversed,
// as the setters store them.
class TestMesh {
public:
    // Every vertex starts zeroed and receives a position alone, so the normal code has nothing
    // else to work from.
    explicit TestMesh(std::vector<Vector3> positions) {
        for (const Vector3 &p : positions) {
            MeshVertex v{};
            v.modelPosition = p;
            vertices_.push_back(v);
        }
    }
    // The vertex and polygon arrays belong to the vectors. The corner normals are the one array
    // that the code under test allocates for this record.
    ~TestMesh() { FreeMemory(mesh_.cornerNormals); }

    // AddTriangle(0, 1, 2) stores (2, 1, 0). The group is the only thing put into the flags, and
    // the plane stays zero until a normal is calculated.
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c, uint32_t group = 0) {
        MeshPolygon p{};
        p.vertexIndex[0] = c;
        p.vertexIndex[1] = b;
        p.vertexIndex[2] = a;
        p.flags = group << PolygonSmoothingShift;
        polygons_.push_back(p);
    }
    // The pointers are taken afresh on each call, because adding a vertex or polygon may move a
    // vector's storage. The corner normals are left alone, so results survive between calls.
    Mesh *Get() {
        mesh_.vertexCount = static_cast<int32_t>(vertices_.size());
        mesh_.vertices = vertices_.data();
        mesh_.polygonCount = static_cast<int32_t>(polygons_.size());
        mesh_.polygons = polygons_.data();
        return &mesh_;
    }
    const MeshPolygon &Polygon(size_t i) const { return polygons_[i]; }
    // Valid only after CalcMeshVerticesNormal, which fills both the normal array and the polygon's
    // indices into it.
    const Vector3 &CornerNormal(const MeshPolygon &p, int k) const { return mesh_.cornerNormals[p.normalIndex[k]]; }
    // Face normals come first because the corner normals are built from them; in the other order
    // the averages would be taken over zero planes.
    void ComputeAll() {
        CalcMeshPolygonsNormal(Get());
        CalcMeshVerticesNormal(Get());
    }

private:
    Mesh mesh_{};
    std::vector<MeshVertex> vertices_;
    std::vector<MeshPolygon> polygons_;
};

// CalcFastRSqrt keeps ten mantissa bits: unit vectors are unit to about one part in a thousand.
constexpr float kUnitTolerance = 2e-3f;

void ExpectNear(const Vector3 &actual, const Vector3 &expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The length is taken in double so that the reference value does not share the error of the fast
// root. The vector must not be zero.
Vector3 Normalised(double x, double y, double z) {
    const double length = std::sqrt(x * x + y * y + z * z);
    return {static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length)};
}

class NormalsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitFastRSqrtTable(); }
};

// The stored corners are (0,1,0), (1,0,0), (0,0,0). Their edges (1,-1,0) and (-1,0,0) have the
// cross product (0,0,-1), so the face points to -z although the triangle was given
// counter-clockwise in the xy plane.
TEST_F(NormalsTest, FaceNormalFollowsTheStoredCornerOrder) {
    TestMesh m({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    m.AddTriangle(0, 1, 2);
    CalcMeshPolygonsNormal(m.Get());
    ExpectNear(m.Polygon(0).plane.normal, {0, 0, -1}, kUnitTolerance);
    EXPECT_NEAR(m.Polygon(0).plane.d, 0.0f, 1e-6f);
}

// The three points lie on one line, so the cross product is zero and has no length to divide by.
// The result must be exactly zero, not NaN, or it would spoil the sums at vertices 0 and 1, which
// the second triangle shares.
TEST_F(NormalsTest, CollinearTriangleHasNoNormalAndAddsNothing) {
    TestMesh m({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 1, 0}});
    m.AddTriangle(0, 1, 2);
    m.AddTriangle(0, 3, 1);
    m.ComputeAll();
    const MeshPolygon &line = m.Polygon(0);
    EXPECT_EQ(line.plane.normal.x, 0.0f);
    EXPECT_EQ(line.plane.normal.y, 0.0f);
    EXPECT_EQ(line.plane.normal.z, 0.0f);
    EXPECT_EQ(line.plane.d, 0.0f);
    // The shared vertices 0 and 1 carry the other triangle's normal alone.
    const Vector3 other = m.Polygon(1).plane.normal;
    for (int k = 0; k < 3; ++k) ExpectNear(m.CornerNormal(m.Polygon(1), k), other, kUnitTolerance);
}

// Random triangles against a double-precision cross product: unit length, the right direction, and
// every corner on the plane.
TEST_F(NormalsTest, RandomTrianglesGetUnitNormalsAndPlanesThroughTheirCorners) {
    // A fixed seed keeps the triangles the same on each run. The 300 points give 100 triangles
    // without a shared vertex.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
    std::vector<Vector3> positions;
    for (int i = 0; i < 300; ++i) positions.push_back({coordinate(random), coordinate(random), coordinate(random)});
    TestMesh m(positions);
    for (uint32_t t = 0; t < 100; ++t) m.AddTriangle(3 * t, 3 * t + 1, 3 * t + 2);
    CalcMeshPolygonsNormal(m.Get());

    for (size_t t = 0; t < 100; ++t) {
        const MeshPolygon &p = m.Polygon(t);
        const Vector3 &a = positions[p.vertexIndex[0]], &b = positions[p.vertexIndex[1]],
                      &c = positions[p.vertexIndex[2]];
        // The corners are read back in stored order, so the reference direction includes the
        // reversal made by AddTriangle. Edges b - a and c - b give the same cross product as b - a
        // and c - a.
        const double e1x = b.x - a.x, e1y = b.y - a.y, e1z = b.z - a.z;
        const double e2x = c.x - b.x, e2y = c.y - b.y, e2z = c.z - b.z;
        const Vector3 expected = Normalised(e1y * e2z - e1z * e2y, e1z * e2x - e1x * e2z, e1x * e2y - e1y * e2x);
        const Vector3 &n = p.plane.normal;
        EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0f, kUnitTolerance) << "triangle " << t;
        ExpectNear(n, expected, kUnitTolerance);
        for (const Vector3 *corner : {&a, &b, &c}) {
            // The plane satisfies n·p + d = 0. An error in the length of n scales d as well, which
            // is why this bound can be tighter than the unit tolerance even with coordinates up to
            // 50.
            const float distance = n.x * corner->x + n.y * corner->y + n.z * corner->z + p.plane.d;
            EXPECT_NEAR(distance, 0.0f, 1e-3f) << "triangle " << t;
        }
    }
}

TEST_F(NormalsTest, CalcMeshPolygonNormalWritesOnlyItsPolygon) {
    TestMesh m({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    m.AddTriangle(0, 1, 2);
    m.AddTriangle(0, 2, 1);
    Mesh *mesh = m.Get();
    CalcMeshPolygonNormal(mesh, &mesh->polygons[1]);
    ExpectNear(mesh->polygons[1].plane.normal, {0, 0, 1}, kUnitTolerance);
    // Polygon 0 still has the zero plane it was added with; a calculated one would have z = -1.
    EXPECT_EQ(mesh->polygons[0].plane.normal.z, 0.0f);
}

TEST_F(NormalsTest, SingleTriangleHasThreeCornerNormalsEqualToItsFace) {
    TestMesh m({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    m.AddTriangle(0, 1, 2);
    m.ComputeAll();
    ASSERT_EQ(m.Get()->cornerNormalCount, 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(m.Polygon(0).normalIndex[k], static_cast<uint32_t>(k));
        ExpectNear(m.CornerNormal(m.Polygon(0), k), {0, 0, -1}, kUnitTolerance);
    }
}

// Two triangles folded along the edge 1-2, one facing -z and the other +x.
std::vector<Vector3> FoldedPair() { return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, 1}}; }

// Six corners use four distinct vertices, and one group gives one normal per vertex. At vertices 1
// and 2 the faces (0,0,-1) and (1,0,0) average to about (0.707, 0, -0.707).
TEST_F(NormalsTest, SharedVerticesOfOneGroupAverageTheFaces) {
    TestMesh m(FoldedPair());
    m.AddTriangle(0, 1, 2, 3);
    m.AddTriangle(1, 3, 2, 3);
    m.ComputeAll();
    ASSERT_EQ(m.Get()->cornerNormalCount, 4);
    const Vector3 n0 = m.Polygon(0).plane.normal, n1 = m.Polygon(1).plane.normal;
    const Vector3 shared = Normalised(double(n0.x) + n1.x, double(n0.y) + n1.y, double(n0.z) + n1.z);
    for (size_t t = 0; t < 2; ++t) {
        const MeshPolygon &p = m.Polygon(t);
        for (int k = 0; k < 3; ++k) {
            const bool isShared = p.vertexIndex[k] == 1 || p.vertexIndex[k] == 2;
            ExpectNear(m.CornerNormal(p, k), isShared ? shared : p.plane.normal, 2 * kUnitTolerance);
        }
    }
    // The shared vertices resolve to one normal each, whichever triangle asks.
    EXPECT_EQ(m.Polygon(0).normalIndex[0], m.Polygon(1).normalIndex[0]);  // vertex 2 in both
}

// Groups are numbered in ascending order whatever the polygon order; normals never cross groups.
TEST_F(NormalsTest, GroupsKeepTheirNormalsApartAndAreNumberedInAscendingOrder) {
    struct Case {
        uint32_t firstGroup, secondGroup;
        int32_t expectedCount;
        size_t numberedFirst;
    };
    // With two groups the shared vertices 1 and 2 need a normal in each, so 4 becomes 3 + 3 = 6.
    // In {5, 2} the second polygon has the lower group and takes indices 0 to 2, although it was
    // added last.
    const Case cases[] = {
        {3, 3, 4, 0},
        {1, 4, 6, 0},
        {5, 2, 6, 1},
        {31, 0, 6, 1},
    };
    for (const Case &c : cases) {
        TestMesh m(FoldedPair());
        m.AddTriangle(0, 1, 2, c.firstGroup);
        m.AddTriangle(1, 3, 2, c.secondGroup);
        m.ComputeAll();
        EXPECT_EQ(m.Get()->cornerNormalCount, c.expectedCount) << c.firstGroup << "/" << c.secondGroup;
        const MeshPolygon &first = m.Polygon(c.numberedFirst);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(first.normalIndex[k], static_cast<uint32_t>(k));
        if (c.expectedCount == 6) {
            for (size_t t = 0; t < 2; ++t) {
                for (int k = 0; k < 3; ++k)
                    ExpectNear(m.CornerNormal(m.Polygon(t), k), m.Polygon(t).plane.normal, kUnitTolerance);
            }
        }
    }
}

// A box of six quads in six groups shades flat: every corner normal is its face's normal.
TEST_F(NormalsTest, BoxWithOneGroupPerFaceHasTwentyFourFaceNormals) {
    // Each of the 8 vertices belongs to three faces, hence 8 * 3 = 24 normals. The two triangles
    // of a quad share a group and two vertices, so a quad needs 4 normals and not 6.
    TestMesh m({{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}});
    const uint32_t quads[6][4] = {{0, 1, 2, 3}, {1, 5, 6, 2}, {5, 4, 7, 6}, {4, 0, 3, 7}, {4, 5, 1, 0}, {3, 2, 6, 7}};
    for (uint32_t g = 0; g < 6; ++g) {
        const uint32_t *q = quads[g];
        m.AddTriangle(q[0], q[1], q[3], g);
        m.AddTriangle(q[1], q[2], q[3], g);
    }
    m.ComputeAll();
    EXPECT_EQ(m.Get()->cornerNormalCount, 24);
    for (size_t t = 0; t < 12; ++t) {
        const MeshPolygon &p = m.Polygon(t);
        EXPECT_NEAR(std::fabs(p.plane.d), 1.0f, kUnitTolerance);
        for (int k = 0; k < 3; ++k) ExpectNear(m.CornerNormal(p, k), p.plane.normal, kUnitTolerance);
    }
}

// Equal positions under different vertex indices are never merged.
TEST_F(NormalsTest, RepeatedPositionsUnderTwoIndicesGetTwoNormals) {
    // These are the positions of the folded pair, but the second triangle reaches the common edge
    // through vertices 3 and 4 instead of 1 and 2. Both triangles are in group 0, yet the result
    // is 6 normals, not 4.
    TestMesh m({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, 1}});
    m.AddTriangle(0, 1, 2);
    m.AddTriangle(3, 5, 4);
    m.ComputeAll();
    EXPECT_EQ(m.Get()->cornerNormalCount, 6);
}

TEST_F(NormalsTest, RecomputingGivesTheSameNormalsInAFreshArray) {
    TestMesh m(FoldedPair());
    m.AddTriangle(0, 1, 2, 1);
    m.AddTriangle(1, 3, 2, 1);
    m.ComputeAll();
    // The results are copied out because the second calculation replaces the array. The comparison
    // is bit for bit, so the repeat must follow the same order of operations.
    const std::vector<Vector3> first(m.Get()->cornerNormals, m.Get()->cornerNormals + m.Get()->cornerNormalCount);
    const MeshPolygon before = m.Polygon(1);
    CalcMeshVerticesNormal(m.Get());
    ASSERT_EQ(m.Get()->cornerNormalCount, static_cast<int32_t>(first.size()));
    EXPECT_EQ(std::memcmp(first.data(), m.Get()->cornerNormals, first.size() * sizeof(Vector3)), 0);
    EXPECT_EQ(std::memcmp(before.normalIndex, m.Polygon(1).normalIndex, sizeof before.normalIndex), 0);
}

// An empty mesh ends with a null array, not with an allocation of length zero.
TEST_F(NormalsTest, MeshWithoutPolygonsEndsWithoutCornerNormals) {
    TestMesh m({{0, 0, 0}});
    CalcMeshVerticesNormal(m.Get());
    EXPECT_EQ(m.Get()->cornerNormalCount, 0);
    EXPECT_EQ(m.Get()->cornerNormals, nullptr);
}

TEST_F(NormalsTest, EntryPointsWithoutEffectChangeNothing) {
    TestMesh m({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    m.AddTriangle(0, 1, 2);
    const MeshPolygon before = m.Polygon(0);
    // The plane is still zero at this point, so a call that calculated a normal would show up in
    // the comparison.
    UpdateMeshPolygonsNormal(m.Get());
    EXPECT_EQ(std::memcmp(&before, &m.Polygon(0), sizeof before), 0);

    // The first two positions are equal, so a call that really welded would have something to
    // merge. The copy is made with memcpy so that padding bytes match too.
    float positions[] = {0, 0, 0, 0, 0, 0, 1, 0, 0};
    uint32_t indices[] = {0, 1, 2, 2, 1, 0};
    WeldStream streams[2] = {{3, 2, positions, indices, {}}, {3, 1, positions, indices, {}}};
    WeldStream copy[2];
    std::memcpy(copy, streams, sizeof streams);
    WeldStreams(2, streams);
    WeldStreams(0, nullptr);
    EXPECT_EQ(std::memcmp(copy, streams, sizeof streams), 0);
    const float expectedPositions[] = {0, 0, 0, 0, 0, 0, 1, 0, 0};
    EXPECT_EQ(std::memcmp(positions, expectedPositions, sizeof positions), 0);
}

}  // namespace
