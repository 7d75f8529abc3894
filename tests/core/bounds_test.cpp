// Bounding spheres and the bounding box mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "common/test_allocator.h"
#include "core/fast_sqrt.h"
#include "kiro/bounds.h"
#include "kiro/memory.h"
#include "kiro/mesh.h"

namespace {

// Checks bounding spheres built from points, merged with one another or attached to a mesh, and
// then the box mesh made from a mesh's vertices. Expected values come from hand-worked cases or
// from double-precision recomputation over seeded random input, so a failure repeats on the next
// run with the same library. The suite fills the square root tables once before its first test.
// The test allocator, once a test installs it, stays in place for the tests that follow.
class BoundsTest : public ::testing::Test {
protected:
    // Runs once for the suite, ahead of all its tests; a test of table-driven roots placed outside
    // this fixture would have to fill the tables itself.
    static void SetUpTestSuite() {
        InitFastSqrtTable();
        InitFastRSqrtTable();
    }
};

// The table-driven square root after its refinement step is good to a few parts in a million.
constexpr float kFastSqrtTolerance = 1e-4f;

// Widens to double before subtracting, so that the reference distance adds almost no rounding of
// its own to the float results being judged.
double Distance(const Vector3 &a, const Vector3 &b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

BVSphere MakeSphere(Vector3 centre, float radius) {
    BVSphere s{};
    s.centre = centre;
    s.radius = radius;
    return s;
}

TEST_F(BoundsTest, NewSphereIsZeroAndDeletingNullIsHarmless) {
    BVSphere *sphere = CreateBVSphere();
    ASSERT_NE(sphere, nullptr);
    const BVSphere zero{};
    // Comparing the whole record covers the flags and any field added later, not just centre and
    // radius.
    EXPECT_EQ(std::memcmp(sphere, &zero, sizeof zero), 0);
    DeleteBVSphere(sphere);
    DeleteBVSphere(nullptr);
}

// The expected centre is the mean of the points and the radius the distance to the farthest one.
// For the square the mean is (1, 1, 0) and each corner lies sqrt(1 + 1) away.
TEST_F(BoundsTest, ComputeSphereCases) {
    struct Case {
        const char *name;
        std::vector<Vector3> points;
        Vector3 centre;
        float radius;
    };
    const Case cases[] = {
        {"one point", {{3, -4, 5}}, {3, -4, 5}, 0.0f},
        {"two opposite points", {{1, 0, 0}, {-1, 0, 0}}, {0, 0, 0}, 1.0f},
        {"repeated point", {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}, {2, 2, 2}, 0.0f},
        {"square", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {1, 1, 0}, std::sqrt(2.0f)},
    };
    for (const Case &c : cases) {
        // Starts from a sphere that matches no case, so a result that kept or merely enlarged the
        // old values would show.
        BVSphere sphere = MakeSphere({9, 9, 9}, 9);
        ComputeBVSphere(&sphere, c.points.data(), static_cast<int32_t>(c.points.size()));
        EXPECT_NEAR(sphere.centre.x, c.centre.x, 1e-6f) << c.name;
        EXPECT_NEAR(sphere.centre.y, c.centre.y, 1e-6f) << c.name;
        EXPECT_NEAR(sphere.centre.z, c.centre.z, 1e-6f) << c.name;
        // The tolerance scales with the radius and vanishes at 0, so coinciding points must give
        // exactly zero, with no residue from the approximate root.
        if (c.radius == 0.0f) {
            EXPECT_EQ(sphere.radius, 0.0f) << c.name;
        } else {
            EXPECT_NEAR(sphere.radius, c.radius, kFastSqrtTolerance * c.radius) << c.name;
        }
    }
}

TEST_F(BoundsTest, ComputeSphereOfNoPointLeavesItUnchanged) {
    BVSphere sphere = MakeSphere({1, 2, 3}, 4);
    ComputeBVSphere(&sphere, nullptr, 0);
    EXPECT_EQ(sphere.centre.x, 1.0f);
    EXPECT_EQ(sphere.centre.z, 3.0f);
    EXPECT_EQ(sphere.radius, 4.0f);
}

// Against a double-precision centroid: the same centre, and no point outside the radius.
TEST_F(BoundsTest, ComputedSphereContainsEveryPoint) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
    for (int trial = 0; trial < 20; ++trial) {
        // Sizes run from 1 point to 134, so the first trial also covers a lone point.
        std::vector<Vector3> points(1 + trial * 7);
        double sx = 0, sy = 0, sz = 0;
        for (Vector3 &p : points) {
            // The y range becomes -20 to 80, which puts the centroid well away from the origin; a
            // centre wrongly left near zero would fail.
            p = {coordinate(random), coordinate(random) * 0.5f + 30.0f, coordinate(random)};
            sx += p.x, sy += p.y, sz += p.z;
        }
        BVSphere sphere{};
        ComputeBVSphere(&sphere, points.data(), static_cast<int32_t>(points.size()));
        const double n = static_cast<double>(points.size());
        EXPECT_NEAR(sphere.centre.x, sx / n, 1e-3);
        EXPECT_NEAR(sphere.centre.y, sy / n, 1e-3);
        EXPECT_NEAR(sphere.centre.z, sz / n, 1e-3);
        double farthest = 0;
        // Measured from the computed centre, not the reference one, so that the centre's rounding
        // is not charged to the radius.
        for (const Vector3 &p : points) farthest = std::max(farthest, Distance(p, sphere.centre));
        // The fixed part of the slack covers small spheres, the relative part the error of the
        // table-driven root.
        EXPECT_NEAR(sphere.radius, farthest, 1e-3 + kFastSqrtTolerance * farthest);
        for (const Vector3 &p : points) EXPECT_LE(Distance(p, sphere.centre), sphere.radius * (1 + kFastSqrtTolerance));
    }
}

// When neither sphere holds the other, the result spans both outer ends. In "apart, unequal" the
// ends on z are -1 and 13, which gives radius 7 and centre 6. When one holds the other, the larger
// is the answer unchanged; "inner tangent" sits on that border, since 1 + 1 = 2. "itself" has no
// direction between the centres, so it also catches a division by a zero distance.
TEST_F(BoundsTest, MergeSphereCases) {
    struct Case {
        const char *name;
        BVSphere sphere;
        Vector3 otherCentre;
        float otherRadius;
        Vector3 centre;
        float radius;
    };
    const Case cases[] = {
        {"other inside", MakeSphere({0, 0, 0}, 2), {0.5f, 0, 0}, 1, {0, 0, 0}, 2},
        {"other encloses", MakeSphere({0, 0, 0}, 1), {0, 0, 0}, 5, {0, 0, 0}, 5},
        {"inner tangent", MakeSphere({0, 0, 0}, 2), {1, 0, 0}, 1, {0, 0, 0}, 2},
        {"apart", MakeSphere({0, 0, 0}, 1), {4, 0, 0}, 1, {2, 0, 0}, 3},
        {"apart, unequal", MakeSphere({0, 0, 0}, 1), {0, 0, 10}, 3, {0, 0, 6}, 7},
        {"itself", MakeSphere({1, 2, 3}, 4), {1, 2, 3}, 4, {1, 2, 3}, 4},
        {"point onto point", MakeSphere({0, 0, 0}, 0), {0, 6, 8}, 0, {0, 3, 4}, 5},
    };
    for (const Case &c : cases) {
        BVSphere sphere = c.sphere;
        MergeBVSphere(&sphere, &c.otherCentre, c.otherRadius);
        EXPECT_NEAR(sphere.centre.x, c.centre.x, 1e-4f) << c.name;
        EXPECT_NEAR(sphere.centre.y, c.centre.y, 1e-4f) << c.name;
        EXPECT_NEAR(sphere.centre.z, c.centre.z, 1e-4f) << c.name;
        EXPECT_NEAR(sphere.radius, c.radius, 1e-4f) << c.name;
    }
}

// Random pairs: the result encloses both spheres and is no larger than the smallest enclosing sphere.
TEST_F(BoundsTest, MergedSphereIsTheSmallestEnclosingBoth) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
    std::uniform_real_distribution<float> size(0.0f, 8.0f);
    for (int trial = 0; trial < 200; ++trial) {
        const BVSphere a = MakeSphere({coordinate(random), coordinate(random), coordinate(random)}, size(random));
        const Vector3 otherCentre{coordinate(random), coordinate(random), coordinate(random)};
        const float otherRadius = size(random);
        BVSphere merged = a;
        MergeBVSphere(&merged, &otherCentre, otherRadius);
        // Float error grows with the size of the result, so the slack does too.
        const double slack = 1e-4 * (1.0 + merged.radius);
        EXPECT_LE(Distance(merged.centre, a.centre) + a.radius, merged.radius + slack) << trial;
        EXPECT_LE(Distance(merged.centre, otherCentre) + otherRadius, merged.radius + slack) << trial;
        const double d = Distance(a.centre, otherCentre);
        // The half sum is the answer only when neither sphere contains the other. Radii 2 and 1 at
        // distance 4 give 3.5; at distance 0.5 the half sum is 1.75, too small for the first
        // sphere, and its radius 2 wins.
        const double smallest = std::max({double(a.radius), double(otherRadius), (d + a.radius + otherRadius) / 2});
        EXPECT_LE(merged.radius, smallest + slack) << trial;
    }
}

// The two-sphere call leaves its first argument as it was, unlike MergeBVSphere, whose name
// differs by one letter. The spheres lie apart, so a real merge would move the centre and raise
// the radius to about 7.8.
TEST_F(BoundsTest, MergeSpheresEntryPointChangesNothing) {
    BVSphere a = MakeSphere({1, 2, 3}, 1);
    const BVSphere b = MakeSphere({10, 0, 0}, 5);
    MergeBVSpheres(&a, &b);
    EXPECT_EQ(a.centre.x, 1.0f);
    EXPECT_EQ(a.radius, 1.0f);
}

// A mesh record over test-owned vertices.
struct VertexMesh {
    Mesh mesh{};
    std::vector<MeshVertex> vertices;
    explicit VertexMesh(const std::vector<Vector3> &positions) {
        for (const Vector3 &p : positions) {
            MeshVertex v{};
            v.modelPosition = p;
            vertices.push_back(v);
        }
        mesh.vertexCount = static_cast<int32_t>(vertices.size());
        // Taken only after the last push_back, since growing the vector may move its storage.
        mesh.vertices = vertices.data();
    }
    // Also runs for meshes that never got a sphere, which DeleteBVSphere accepts as null.
    ~VertexMesh() { DeleteBVSphere(mesh.sphere); }
};

TEST_F(BoundsTest, MeshSphereUsesTheExactRootAndContainsEveryVertex) {
    VertexMesh m({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {0, 0, 3}, {-1, -1, -1}});
    CreateMeshBVSphere(&m.mesh);
    ASSERT_NE(m.mesh.sphere, nullptr);
    const BVSphere &s = *m.mesh.sphere;
    // The mean of x is (0 + 3 + 0 + 0 - 1) / 5 = 0.4, and y and z come out the same by symmetry.
    EXPECT_FLOAT_EQ(s.centre.x, 0.4f);
    EXPECT_FLOAT_EQ(s.centre.y, 0.4f);
    double farthest = 0;
    for (const MeshVertex &v : m.vertices) farthest = std::max(farthest, Distance(v.modelPosition, s.centre));
    // Allows only a few units in the last place, far tighter than the table-driven tolerance, so
    // an approximate root would not normally pass.
    EXPECT_FLOAT_EQ(s.radius, static_cast<float>(farthest));
    EXPECT_EQ(s.flags, 0);
}

// The mesh owns its sphere: a new one takes the old one's place and the old one goes back, and when
// the new one cannot be had the old one stays.
TEST_F(BoundsTest, MeshSphereReplacesTheOldOne) {
    // Must come before the first sphere is made, or that sphere would be missing from the live
    // count.
    TestAllocator::Install();
    VertexMesh m({{0, 0, 0}, {2, 0, 0}});
    m.mesh.sphere = CreateBVSphere();
    const size_t live = TestAllocator::Live();
    BVSphere *const old = m.mesh.sphere;
    CreateMeshBVSphere(&m.mesh);
    EXPECT_NE(m.mesh.sphere, old);
    // The mean of the two vertices is (1, 0, 0), one unit from each.
    EXPECT_EQ(m.mesh.sphere->radius, 1.0f);
    EXPECT_EQ(TestAllocator::Live(), live) << "the old sphere was not given back";
    BVSphere *const kept = m.mesh.sphere;
    // Makes the very next allocation fail, which is the one for the replacement sphere.
    TestAllocator::FailAt(1);
    CreateMeshBVSphere(&m.mesh);
    // Clears the request so that no later allocation can fail by it.
    TestAllocator::FailAt(0);
    EXPECT_EQ(m.mesh.sphere, kept);
    EXPECT_EQ(TestAllocator::Live(), live);
}

TEST_F(BoundsTest, MeshSphereOfAMeshWithoutVerticesKeepsTheOldPointer) {
    VertexMesh m({});
    BVSphere *marker = CreateBVSphere();
    m.mesh.sphere = marker;
    CreateMeshBVSphere(&m.mesh);
    // The sphere was not replaced or freed, so the destructor can still give it back.
    EXPECT_EQ(m.mesh.sphere, marker);
}

}  // namespace

namespace {

// The caller owns the mesh and returns it with DeleteMesh. Only the vertices are filled in, which
// is all the box tests need from a source.
Mesh *MeshOfPoints(const std::vector<Vector3> &positions) {
    const int32_t count = static_cast<int32_t>(positions.size());
    Mesh *mesh = CreateMesh(count, 1, 0);
    for (int32_t i = 0; i < count; ++i) SetMeshVertex(mesh, i, positions[i].x, positions[i].y, positions[i].z);
    return mesh;
}

// Exact comparison is right here, because box corners are picked from the source's coordinates and
// not computed.
void ExpectPosition(const Mesh *mesh, int32_t vertex, Vector3 expected) {
    const Vector3 &p = mesh->vertices[vertex].modelPosition;
    EXPECT_EQ(p.x, expected.x) << "vertex " << vertex;
    EXPECT_EQ(p.y, expected.y) << "vertex " << vertex;
    EXPECT_EQ(p.z, expected.z) << "vertex " << vertex;
}

TEST_F(BoundsTest, BoxCornersAndExtentMaxima) {
    // Each maximum comes from a different vertex: x from the third, y from the second, z from the
    // fourth. Taking one "largest" vertex whole would fail.
    Mesh *source = MeshOfPoints({{0, 0, 0}, {-1, 5, 2}, {4, -2, -3}, {1, 1, 6}});
    Mesh *box = CreateAABB(source);
    ASSERT_NE(box, nullptr);
    // Corners 0 to 3 go round the low z side from (min x, max y), and 4 to 7 repeat that round at
    // high z, so corner i + 4 lies straight across from corner i.
    const Vector3 expected[8] = {{-1, 5, -3}, {4, 5, -3}, {4, -2, -3}, {-1, -2, -3},
                                 {-1, 5, 6},  {4, 5, 6},  {4, -2, 6},  {-1, -2, 6}};
    ASSERT_EQ(box->vertexCount, 8);
    ASSERT_EQ(box->polygonCount, 12);
    for (int32_t i = 0; i < 8; ++i) ExpectPosition(box, i, expected[i]);
    // The maxima are recorded on the source mesh, as a side effect of making its box.
    EXPECT_EQ(source->extentMax.x, 4.0f);
    EXPECT_EQ(source->extentMax.y, 5.0f);
    EXPECT_EQ(source->extentMax.z, 6.0f);
    DeleteMesh(box);
    DeleteMesh(source);
}

// Every face lies on one side of the box and is a smoothing group of its own; the box draws as an
// unlit white wireframe and is not itself validated.
TEST_F(BoundsTest, BoxFacesGroupsAndModes) {
    // The six bounds are all different numbers, so a coordinate value alone tells which side a
    // polygon lies on.
    Mesh *source = MeshOfPoints({{-1, -2, -3}, {4, 5, 6}});
    Mesh *box = CreateAABB(source);
    ASSERT_NE(box, nullptr);
    struct Face {
        int axis;
        float value;
    };
    // Listed in polygon order, two triangles to a side: polygons 6 and 7 both give t / 2 = 3, the
    // side at x = -1.
    const Face faces[6] = {{2, -3}, {0, 4}, {2, 6}, {0, -1}, {1, 5}, {1, -2}};
    for (int32_t t = 0; t < 12; ++t) {
        const MeshPolygon &p = box->polygons[t];
        const Face &face = faces[t / 2];
        EXPECT_EQ((p.flags & PolygonSmoothingMask) >> PolygonSmoothingShift, static_cast<uint32_t>(t / 2)) << t;
        // All three corners share the side's coordinate, which proves the triangle lies flat in
        // that side.
        for (int k = 0; k < 3; ++k) {
            const Vector3 &v = box->vertices[p.vertexIndex[k]].modelPosition;
            const float coordinate = face.axis == 0 ? v.x : face.axis == 1 ? v.y : v.z;
            EXPECT_EQ(coordinate, face.value) << "polygon " << t;
        }
    }
    EXPECT_EQ(box->flags, 0x300021u);
    EXPECT_EQ(box->kind, 0);
    // The box carries no sphere or box of its own.
    EXPECT_EQ(box->sphere, nullptr);
    EXPECT_EQ(box->box, nullptr);
    EXPECT_EQ(box->defaultMaterial.flags & MeshRenderModeMask, static_cast<uint32_t>(MeshRenderWire));
    EXPECT_EQ(box->defaultMaterial.flags & MeshShadeMask, static_cast<uint32_t>(MeshShadeUnlit));
    const float white[4] = {255.0f, 255.0f, 255.0f, 0.0f};
    EXPECT_EQ(std::memcmp(box->defaultMaterial.diffuse, white, sizeof white), 0);
    DeleteMesh(box);
    DeleteMesh(source);
}

TEST_F(BoundsTest, BoxOfOneVertexCollapsesOntoIt) {
    Mesh *source = MeshOfPoints({{2, -7, 0.5f}});
    Mesh *box = CreateAABB(source);
    ASSERT_NE(box, nullptr);
    for (int32_t i = 0; i < 8; ++i) ExpectPosition(box, i, {2, -7, 0.5f});
    EXPECT_EQ(source->extentMax.x, 2.0f);
    // With a single vertex at y = -7, a maximum that started from 0 would stay at 0; likewise a
    // minimum from 0 would miss x = 2.
    EXPECT_EQ(source->extentMax.y, -7.0f);
    EXPECT_EQ(source->extentMax.z, 0.5f);
    DeleteMesh(box);
    DeleteMesh(source);
}

TEST_F(BoundsTest, BoxOfAMeshWithoutVerticesLiesAtTheOrigin) {
    Mesh *source = CreateMesh(0, 0, 0);
    ASSERT_NE(source, nullptr);
    Mesh *box = CreateAABB(source);
    ASSERT_NE(box, nullptr);
    // With no vertex to set the bounds, they must end as zeros; extreme starting values left over
    // from a min/max search would show up in these corners.
    for (int32_t i = 0; i < 8; ++i) ExpectPosition(box, i, {0, 0, 0});
    EXPECT_EQ(source->extentMax.x, 0.0f);
    DeleteMesh(box);
    DeleteMesh(source);
}

}  // namespace
