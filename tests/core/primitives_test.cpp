// The primitive generators: shapes, counts, topology, texture coordinates, names and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/fast_sqrt.h"
#include "kiro/bounds.h"
#include "kiro/mesh.h"
#include "kiro/mesh_modes.h"
#include "kiro/primitives.h"
#include "kiro/uvmapper.h"
#include "vector_length.h"

namespace {

// Both root tables are filled once, before the first mesh is generated, since building a mesh also
// calculates its normals and bounds.
class PrimitivesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        InitFastRSqrtTable();
        InitFastSqrtTable();
    }
};

// Owns a generated mesh for the length of a test.
struct Generated {
    Mesh *mesh;
    explicit Generated(Mesh *m) : mesh(m) {}
    ~Generated() { DeleteMesh(mesh); }
    // Copying is ruled out because two owners of one pointer would delete the mesh twice.
    Generated(const Generated &) = delete;
    Generated &operator=(const Generated &) = delete;
};

// Three different factors make a swapped or forgotten axis visible, which a uniform scale would
// hide.
const Vector3 kStretch{1.0f, 2.0f, 3.0f};
// NaN compares false with everything, so a refusal written as size <= 0 would let it through. The
// refused cases use it to require that a size is proved positive.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

enum class Topology {
    Open,          // a surface with a boundary: every edge used at most once in each direction
    ClosedSphere,  // watertight, consistently wound, Euler characteristic 2
    ClosedTorus,   // watertight, consistently wound, Euler characteristic 0
};

struct GeneratorCase {
    std::string name;
    std::function<Mesh *()> make;
    const char *word;
    int32_t vertices;
    int32_t polygons;
    Topology topology;
    bool convex;       // every face plane has the interior point behind it
    // The closed hemispheres use (0, 0.01, 0), because their base centre is a vertex at the origin
    // and the origin would give a plane value of 0.
    Vector3 interior;  // a point inside a convex shape
    // Zero skips the distance check, as for the stretched spheres, whose vertices no longer share
    // one radius.
    float radius;      // > 0: every vertex lies at this distance from the origin
    int32_t kind;
};

// The lambdas that capture by reference use kStretch, which has namespace scope and needs no
// capture. They therefore hold nothing of this function's locals and can be called after it
// returns; origin is copied into the table.
std::vector<GeneratorCase> GeneratorCases() {
    const Vector3 origin{0, 0, 0};
    // The counts follow from the arguments. A grid of r rows and c columns has (r + 1)(c + 1)
    // vertices and 2rc polygons: 3x5 gives 24 and 30. A sphere of b bands and s segments has (b -
    // 1)s + 2 and 2s(b - 1): 9x13 gives 106 and 208. Closed shapes can be cross-checked: polygons
    // are 2V - 4 on a sphere-like shape and 2V on a torus-like one.
    return {
        {"billboard", [] { return BillboardCreate(2, nullptr, 0xFF0000); }, "Billboard", 4, 2, Topology::Open, false,
         origin, 0, MeshKindBillboard},
        {"cube", [] { return CubeCreate(2, nullptr, 0); }, "Cube", 8, 12, Topology::ClosedSphere, true, origin, 0,
         MeshKindRigid},
        {"cube stretched", [&] { return CubeCreate(3, &kStretch, 0); }, "Cube", 8, 12, Topology::ClosedSphere, true,
         origin, 0, MeshKindRigid},
        {"chamfered cube S=1", [] { return ChCubeCreate(4, 1, nullptr, 1, 0); }, "Cube", 24, 44, Topology::ClosedSphere,
         true, origin, 0, MeshKindRigid},
        {"chamfered cube S=3", [] { return ChCubeCreate(4, 0.5f, nullptr, 3, 0); }, "Cube", 104, 204,
         Topology::ClosedSphere, true, origin, 0, MeshKindRigid},
        {"chamfered cube stretched", [&] { return ChCubeCreate(2, 0.25f, &kStretch, 2, 0); }, "Cube", 56, 108,
         Topology::ClosedSphere, true, origin, 0, MeshKindRigid},
        {"grid 1x1", [] { return GridCreate(10, nullptr, 1, 1, 0); }, "Grid", 4, 2, Topology::Open, false, origin, 0,
         MeshKindRigid},
        {"grid 3x5", [] { return GridCreate(10, nullptr, 3, 5, 0); }, "Grid", 24, 30, Topology::Open, false, origin, 0,
         MeshKindRigid},
        {"disk", [] { return DiskCreate(2, nullptr, 7, 0); }, "Disk", 8, 7, Topology::Open, false, origin, 0,
         MeshKindRigid},
        {"ring", [] { return RingCreate(3, 1, nullptr, 6, 0); }, "Ring", 12, 12, Topology::Open, false, origin, 0,
         MeshKindRigid},
        {"sphere 4x4", [] { return SphereCreate(2, nullptr, 4, 4, 0); }, "Sphere", 14, 24, Topology::ClosedSphere, true,
         origin, 2, MeshKindRigid},
        {"sphere 9x13", [] { return SphereCreate(5, nullptr, 9, 13, 0); }, "Sphere", 106, 208, Topology::ClosedSphere,
         true, origin, 5, MeshKindRigid},
        {"sphere stretched", [&] { return SphereCreate(1, &kStretch, 6, 8, 0); }, "Sphere", 42, 80,
         Topology::ClosedSphere, true, origin, 0, MeshKindRigid},
        {"hemisphere closed",
         [] { return HemisphereCreate(2, nullptr, 4, 4, 0, 0); },
         "HSphere",
         14,
         24,
         Topology::ClosedSphere,
         true,
         {0, 0.01f, 0},
         0,
         MeshKindRigid},
        {"hemisphere closed 6x10",
         [] { return HemisphereCreate(3, nullptr, 6, 10, 0, 0); },
         "HSphere",
         52,
         100,
         Topology::ClosedSphere,
         true,
         {0, 0.01f, 0},
         0,
         MeshKindRigid},
        {"hemisphere open", [] { return HemisphereCreate(2, nullptr, 4, 4, 0, 1); }, "HSphere", 13, 20, Topology::Open,
         false, origin, 0, MeshKindRigid},
        {"geosphere tetrahedron 1", [] { return GeoSphereCreate(2, nullptr, 1, 0, 0); }, "GeoSphere", 4, 4,
         Topology::ClosedSphere, true, origin, 2, MeshKindRigid},
        {"geosphere tetrahedron 4", [] { return GeoSphereCreate(2, nullptr, 4, 0, 0); }, "GeoSphere", 34, 64,
         Topology::ClosedSphere, true, origin, 2, MeshKindRigid},
        {"geosphere octahedron 2", [] { return GeoSphereCreate(1, nullptr, 2, 0, 1); }, "GeoSphere", 18, 32,
         Topology::ClosedSphere, true, origin, 1, MeshKindRigid},
        {"geosphere icosahedron 1", [] { return GeoSphereCreate(3, nullptr, 1, 0, 2); }, "GeoSphere", 12, 20,
         Topology::ClosedSphere, true, origin, 3, MeshKindRigid},
        {"geosphere icosahedron 3", [] { return GeoSphereCreate(3, nullptr, 3, 0, 2); }, "GeoSphere", 92, 180,
         Topology::ClosedSphere, true, origin, 3, MeshKindRigid},
        {"geosphere icosahedron stretched", [&] { return GeoSphereCreate(1, &kStretch, 2, 0, 2); }, "GeoSphere", 42, 80,
         Topology::ClosedSphere, true, origin, 0, MeshKindRigid},
        {"cylinder", [] { return CylinderCreate(1, 2, 3, nullptr, 6, 0); }, "Cylinder", 14, 24, Topology::ClosedSphere,
         true, origin, 0, MeshKindRigid},
        {"cone apex up", [] { return CylinderCreate(1, 0, 2, nullptr, 5, 0); }, "Cylinder", 7, 10,
         Topology::ClosedSphere, true, origin, 0, MeshKindRigid},
        {"cone apex down", [] { return CylinderCreate(0, 1, 2, nullptr, 5, 0); }, "Cylinder", 7, 10,
         Topology::ClosedSphere, true, origin, 0, MeshKindRigid},
        {"cylinder stretched", [&] { return CylinderCreate(1, 1, 1, &kStretch, 8, 0); }, "Cylinder", 18, 32,
         Topology::ClosedSphere, true, origin, 0, MeshKindRigid},
        {"tube", [] { return TubeCreate(1, 2, 1, nullptr, 6, 0); }, "Tube", 24, 48, Topology::ClosedTorus, false,
         origin, 0, MeshKindRigid},
        {"tube radii swapped", [] { return TubeCreate(2, 1, 1, nullptr, 5, 0); }, "Tube", 20, 40, Topology::ClosedTorus,
         false, origin, 0, MeshKindRigid},
        {"torus 4x4", [] { return TorusCreate(3, 1, nullptr, 4, 4, 0); }, "Torus", 16, 32, Topology::ClosedTorus, false,
         origin, 0, MeshKindRigid},
        {"torus 7x11 stretched", [&] { return TorusCreate(2, 0.5f, &kStretch, 7, 11, 0); }, "Torus", 77, 154,
         Topology::ClosedTorus, false, origin, 0, MeshKindRigid},
    };
}

// Watertight and consistently wound: every directed edge appears once and its reverse once. An open
// surface may miss the reverse along its boundary. Returns the number of undirected edges.
size_t CheckEdges(const Mesh *mesh, Topology topology, const std::string &name) {
    // Two neighbours with the same winding run along their common edge in opposite directions.
    // Counting directed edges therefore finds both faults at once: a flipped triangle repeats a
    // direction, and a hole leaves a direction without its reverse.
    std::map<std::pair<uint32_t, uint32_t>, int> directed;
    for (int32_t t = 0; t < mesh->polygonCount; ++t) {
        const uint32_t *v = mesh->polygons[t].vertexIndex;
        // For k = 2 the remainder wraps to corner 0, which closes the triangle: (a, b, c) gives
        // a-b, b-c and c-a.
        for (int k = 0; k < 3; ++k) ++directed[{v[k], v[(k + 1) % 3]}];
    }
    std::set<std::pair<uint32_t, uint32_t>> undirected;
    for (const auto &[edge, count] : directed) {
        EXPECT_EQ(count, 1) << name << ": edge " << edge.first << "-" << edge.second << " wound twice the same way";
        const auto reverse = directed.find({edge.second, edge.first});
        if (topology != Topology::Open) {
            EXPECT_TRUE(reverse != directed.end() && reverse->second == 1)
                << name << ": edge " << edge.first << "-" << edge.second << " has no opposite";
        }
        // Putting the smaller index first makes a-b and b-a the same entry, so an inner edge is
        // counted once for the Euler formula.
        undirected.insert({std::min(edge.first, edge.second), std::max(edge.first, edge.second)});
    }
    return undirected.size();
}

TEST_F(PrimitivesTest, EveryGeneratorBuildsAWellFormedMesh) {
    for (const GeneratorCase &c : GeneratorCases()) {
        SCOPED_TRACE(c.name);
        Generated g(c.make());
        const Mesh *mesh = g.mesh;
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->vertexCount, c.vertices);
        ASSERT_EQ(mesh->polygonCount, c.polygons);
        EXPECT_EQ(mesh->kind, c.kind);
        EXPECT_EQ(mesh->flags, static_cast<uint32_t>(MeshFlagsAtCreation));
        // Searching backwards from position 0 can match at the start only, so this is a prefix
        // test. The number after the word depends on how many meshes were made before.
        EXPECT_EQ(std::string(mesh->name).rfind(c.word, 0), 0u) << mesh->name;

        std::set<uint32_t> used;
        for (int32_t t = 0; t < mesh->polygonCount; ++t) {
            const MeshPolygon &p = mesh->polygons[t];
            for (int k = 0; k < 3; ++k) {
                // These are assertions because the later checks use the indices to read the vertex
                // array, and must not go on with one that is out of range.
                ASSERT_LT(p.vertexIndex[k], static_cast<uint32_t>(mesh->vertexCount)) << "polygon " << t;
                ASSERT_LT(p.normalIndex[k], static_cast<uint32_t>(mesh->cornerNormalCount)) << "polygon " << t;
                used.insert(p.vertexIndex[k]);
            }
            // A triangle without area would have a zero normal, so the unit length also shows that
            // the generator makes no degenerate polygons here.
            EXPECT_NEAR(Length(p.plane.normal), 1.0, 2e-3) << "polygon " << t;
        }
        EXPECT_EQ(used.size(), static_cast<size_t>(mesh->vertexCount)) << "every vertex belongs to a polygon";

        const size_t edges = CheckEdges(mesh, c.topology, c.name);
        if (c.topology != Topology::Open) {
            // The terms are converted to signed values first, since the edge count is unsigned and
            // may exceed the vertex count. The cube gives 8 - 18 + 12 = 2 and the 4x4 torus 16 -
            // 48 + 32 = 0.
            const long euler = long(mesh->vertexCount) - long(edges) + long(mesh->polygonCount);
            EXPECT_EQ(euler, c.topology == Topology::ClosedSphere ? 2 : 0);
        }

        if (c.convex) {
            for (int32_t t = 0; t < mesh->polygonCount; ++t) {
                const PolygonPlane &plane = mesh->polygons[t].plane;
                const Vector3 &n = plane.normal;
                // The plane value is positive on the side the normal points to, so the stored
                // normals of a convex shape point to its inside. For the cube of size 2 and the
                // origin the value is d = 1.
                const float side = n.x * c.interior.x + n.y * c.interior.y + n.z * c.interior.z + plane.d;
                EXPECT_GT(side, 1e-4f) << "polygon " << t << " does not have the interior behind it";
            }
        }
        if (c.radius > 0) {
            for (int32_t v = 0; v < mesh->vertexCount; ++v) {
                EXPECT_NEAR(Length(mesh->vertices[v].modelPosition), c.radius, 2e-6 * c.radius) << "vertex " << v;
            }
        }

        // The box and sphere bound every vertex; the extent maxima are the largest coordinates.
        ASSERT_NE(mesh->box, nullptr);
        ASSERT_NE(mesh->sphere, nullptr);
        // The maxima start from a real vertex and not from zero, so they would be right even if a
        // coordinate were negative throughout.
        Vector3 largest = mesh->vertices[0].modelPosition;
        for (int32_t v = 0; v < mesh->vertexCount; ++v) {
            const Vector3 &p = mesh->vertices[v].modelPosition;
            largest = {std::max(largest.x, p.x), std::max(largest.y, p.y), std::max(largest.z, p.z)};
            const Vector3 d{p.x - mesh->sphere->centre.x, p.y - mesh->sphere->centre.y, p.z - mesh->sphere->centre.z};
            // The small relative allowance covers rounding for the vertices that define the
            // radius.
            EXPECT_LE(Length(d), mesh->sphere->radius * (1 + 1e-6)) << "vertex " << v;
        }
        // The comparison is exact because a maximum is one of the coordinates itself and passes
        // through no arithmetic.
        EXPECT_EQ(mesh->extentMax.x, largest.x);
        EXPECT_EQ(mesh->extentMax.y, largest.y);
        EXPECT_EQ(mesh->extentMax.z, largest.z);

        // Texture coordinates of UV set 0 run over the texture once: from 0 to 1 on every textured
        // polygon (the geodesic sphere's mapper may step below 0 at its seam, checked on its own).
        const bool chamfered = c.name.rfind("chamfered", 0) == 0;
        const bool mapped = std::string(c.word) == "GeoSphere";
        for (int32_t t = 0; t < mesh->polygonCount; ++t) {
            const MeshPolygon &p = mesh->polygons[t];
            const bool textured = (p.flags & MeshTextureMask) == MeshTextureMask;
            // A chamfered cube stores its six flat faces first, two triangles each, so polygons 0
            // to 11 are textured and the rounded rest is not.
            EXPECT_EQ(textured, !chamfered || t < 12) << "polygon " << t;
            if (!textured || mapped) continue;
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(p.corners[k].u0, 0.0f) << "polygon " << t;
                EXPECT_LE(p.corners[k].u0, 1.0f + 1e-6f) << "polygon " << t;
                EXPECT_GE(p.corners[k].v0, 0.0f) << "polygon " << t;
                EXPECT_LE(p.corners[k].v0, 1.0f + 1e-6f) << "polygon " << t;
            }
        }
    }
}

// Reads the number at the end of a generated name.
int NameNumber(const Mesh *mesh, const std::string &word) {
    // The conversion drops a leading zero, so Cube07 gives 7. The prefix is checked first because
    // the cut at the word's length would otherwise land in the wrong place.
    const std::string name = mesh->name;
    EXPECT_EQ(name.rfind(word, 0), 0u) << name;
    return std::stoi(name.substr(word.size()));
}

std::string ExpectedName(const std::string &word, int number) {
    // One digit is padded and larger numbers are left as they are: 7 becomes 07, 12 stays 12.
    return word + (number < 10 ? "0" : "") + std::to_string(number);
}

TEST_F(PrimitivesTest, RefusedArgumentsGiveNullAndDoNotAdvanceTheCounter) {
    // The large counts are chosen to overflow in 32 bits. Two triangles in each of 2^30 ring
    // segments make 2^31, one above INT32_MAX, and a disk of INT32_MAX segments fails by its
    // centre vertex alone. For the 65536 x 65536 grid a 32-bit product of the sides would wrap to
    // 0, so the size has to be checked in wider arithmetic before anything is allocated.
    const std::vector<std::pair<const char *, std::function<Mesh *()>>> refused = {
        {"billboard size 0", [] { return BillboardCreate(0, nullptr, 0); }},
        {"billboard size -1", [] { return BillboardCreate(-1, nullptr, 0); }},
        {"billboard size NaN", [] { return BillboardCreate(kNaN, nullptr, 0); }},
        {"cube size 0", [] { return CubeCreate(0, nullptr, 0); }},
        {"cube size NaN", [] { return CubeCreate(kNaN, nullptr, 0); }},
        {"chamfered cube without flat face", [] { return ChCubeCreate(2, 1, nullptr, 2, 0); }},
        {"chamfered cube segments 0", [] { return ChCubeCreate(4, 1, nullptr, 0, 0); }},
        {"chamfered cube radius 0", [] { return ChCubeCreate(4, 0, nullptr, 2, 0); }},
        {"chamfered cube radius NaN", [] { return ChCubeCreate(4, kNaN, nullptr, 2, 0); }},
        {"grid rows 0", [] { return GridCreate(1, nullptr, 0, 3, 0); }},
        {"grid columns -1", [] { return GridCreate(1, nullptr, 3, -1, 0); }},
        {"grid size NaN", [] { return GridCreate(kNaN, nullptr, 3, 3, 0); }},
        {"disk 3 segments", [] { return DiskCreate(1, nullptr, 3, 0); }},
        {"disk radius 0", [] { return DiskCreate(0, nullptr, 8, 0); }},
        {"ring equal radii", [] { return RingCreate(1, 1, nullptr, 8, 0); }},
        {"ring inner above outer", [] { return RingCreate(1, 2, nullptr, 8, 0); }},
        {"ring inner 0", [] { return RingCreate(1, 0, nullptr, 8, 0); }},
        {"ring inner NaN", [] { return RingCreate(1, kNaN, nullptr, 8, 0); }},
        {"sphere 3 bands", [] { return SphereCreate(1, nullptr, 3, 8, 0); }},
        {"sphere 3 segments", [] { return SphereCreate(1, nullptr, 8, 3, 0); }},
        {"sphere radius 0", [] { return SphereCreate(0, nullptr, 8, 8, 0); }},
        {"hemisphere 3 bands", [] { return HemisphereCreate(1, nullptr, 3, 8, 0, 0); }},
        {"geosphere base 3", [] { return GeoSphereCreate(1, nullptr, 2, 0, 3); }},
        {"geosphere base -1", [] { return GeoSphereCreate(1, nullptr, 2, 0, -1); }},
        {"geosphere frequency 0", [] { return GeoSphereCreate(1, nullptr, 0, 0, 2); }},
        {"geosphere frequency -3", [] { return GeoSphereCreate(1, nullptr, -3, 0, 1); }},
        {"geosphere radius NaN", [] { return GeoSphereCreate(kNaN, nullptr, 2, 0, 1); }},
        {"cylinder radii 0 and 0", [] { return CylinderCreate(0, 0, 1, nullptr, 8, 0); }},
        {"cylinder radius -1", [] { return CylinderCreate(-1, 1, 1, nullptr, 8, 0); }},
        {"cylinder radius NaN", [] { return CylinderCreate(1, kNaN, 1, nullptr, 8, 0); }},
        {"cylinder 3 segments", [] { return CylinderCreate(1, 1, 1, nullptr, 3, 0); }},
        {"tube height 0", [] { return TubeCreate(1, 2, 0, nullptr, 8, 0); }},
        {"tube height NaN", [] { return TubeCreate(1, 2, kNaN, nullptr, 8, 0); }},
        {"tube radii 0 and 0", [] { return TubeCreate(0, 0, 1, nullptr, 8, 0); }},
        {"torus 3 sides", [] { return TorusCreate(2, 1, nullptr, 3, 8, 0); }},
        {"torus minor radius 0", [] { return TorusCreate(2, 0, nullptr, 8, 8, 0); }},
        // Counts that do not fit a mesh's 32-bit counts.
        {"grid 65536 x 65536", [] { return GridCreate(1, nullptr, 65536, 65536, 0); }},
        {"disk INT32_MAX segments", [] { return DiskCreate(1, nullptr, INT32_MAX, 0); }},
        {"ring 2^30 segments", [] { return RingCreate(2, 1, nullptr, 1 << 30, 0); }},
        {"chamfered cube 2^15 segments", [] { return ChCubeCreate(4, 1, nullptr, 1 << 15, 0); }},
        {"sphere 2^20 x 2^20", [] { return SphereCreate(1, nullptr, 1 << 20, 1 << 20, 0); }},
        {"hemisphere open 2^20 x 2^20", [] { return HemisphereCreate(1, nullptr, 1 << 20, 1 << 20, 0, 1); }},
        {"geosphere frequency 2^15", [] { return GeoSphereCreate(1, nullptr, 1 << 15, 0, 2); }},
        {"cylinder 2^30 segments", [] { return CylinderCreate(1, 1, 1, nullptr, 1 << 30, 0); }},
        {"tube 2^29 segments", [] { return TubeCreate(1, 2, 1, nullptr, 1 << 29, 0); }},
        {"torus 2^16 x 2^16", [] { return TorusCreate(2, 1, nullptr, 1 << 16, 1 << 16, 0); }},
    };
    // The two cubes enclose all the refused calls. Had a refused cube or chamfered cube taken a
    // number from their common counter, the second name would be more than one ahead.
    Generated before(CubeCreate(1, nullptr, 0));
    for (const auto &[name, make] : refused) EXPECT_EQ(make(), nullptr) << name;
    Generated after(CubeCreate(1, nullptr, 0));
    EXPECT_EQ(NameNumber(after.mesh, "Cube"), NameNumber(before.mesh, "Cube") + 1);
}

TEST_F(PrimitivesTest, CubesShareTheirCounterAndNamesKeepTwoDigits) {
    Generated first(CubeCreate(1, nullptr, 0));
    Generated second(CubeCreate(1, nullptr, 0));
    Generated chamfered(ChCubeCreate(4, 1, nullptr, 2, 0));
    // The counter runs on through the whole process, so the expected names are built from the
    // first number read and not from a fixed one.
    const int n = NameNumber(first.mesh, "Cube");
    EXPECT_EQ(std::string(second.mesh->name), ExpectedName("Cube", n + 1));
    EXPECT_EQ(std::string(chamfered.mesh->name), ExpectedName("Cube", n + 2));

    // Enough grids to pass from one digit to two: Grid09, Grid10, Grid11 ...
    std::vector<Mesh *> grids;
    // At least one grid is made, even if earlier tests have already brought the counter past 12.
    // Starting from Grid05, the loop would make eight grids and end with Grid12.
    do {
        grids.push_back(GridCreate(1, nullptr, 1, 1, 0));
    } while (NameNumber(grids.back(), "Grid") < 12);
    const int start = NameNumber(grids.front(), "Grid");
    for (size_t i = 0; i < grids.size(); ++i) {
        EXPECT_EQ(std::string(grids[i]->name), ExpectedName("Grid", start + static_cast<int>(i)));
        // The vector holds plain pointers, so each mesh is deleted as soon as its name has been
        // compared.
        DeleteMesh(grids[i]);
    }
}

void ExpectVertex(const Mesh *mesh, int32_t index, Vector3 expected, float tolerance = 1e-5f) {
    const Vector3 &p = mesh->vertices[index].modelPosition;
    EXPECT_NEAR(p.x, expected.x, tolerance) << "vertex " << index;
    EXPECT_NEAR(p.y, expected.y, tolerance) << "vertex " << index;
    EXPECT_NEAR(p.z, expected.z, tolerance) << "vertex " << index;
}

// Only the billboard and the cube stand on the initial pivot.
TEST_F(PrimitivesTest, InitialPivotMovesOnlyBillboardsAndCubes) {
    // The pivot is shared state that outlasts the test, so it goes back to zero right after the
    // last creation. Meshes already built keep their positions: the billboard of size 2 spans x
    // from 9 to 11, while the grid of the same size still starts at -1.
    SetMeshInitialPivot(10, 0, 0);
    Generated billboard(BillboardCreate(2, nullptr, 0));
    Generated cube(CubeCreate(2, nullptr, 0));
    Generated grid(GridCreate(2, nullptr, 1, 1, 0));
    Generated disk(DiskCreate(1, nullptr, 4, 0));
    Generated sphere(SphereCreate(1, nullptr, 4, 4, 0));
    SetMeshInitialPivot(0, 0, 0);
    ExpectVertex(billboard.mesh, 0, {9, 1, 0});
    ExpectVertex(billboard.mesh, 2, {11, -1, 0});
    ExpectVertex(cube.mesh, 0, {9, 1, -1});
    ExpectVertex(cube.mesh, 6, {11, -1, 1});
    ExpectVertex(grid.mesh, 0, {-1, 1, 0});
    ExpectVertex(disk.mesh, 0, {0, 0, 0});
    ExpectVertex(sphere.mesh, 0, {0, 1, 0});
}

TEST_F(PrimitivesTest, BillboardIsOneTexturedQuadInThePlaneOfThePivot) {
    // The half size 0.5 is multiplied by each factor, giving 1 in x and 1.5 in y. The factor 100
    // on z has no effect, because the quad has no depth.
    const Vector3 scale{2, 3, 100};
    Generated g(BillboardCreate(1, &scale, 0));
    const Mesh *m = g.mesh;
    ExpectVertex(m, 0, {-1, 1.5f, 0});
    ExpectVertex(m, 1, {1, 1.5f, 0});
    ExpectVertex(m, 3, {-1, -1.5f, 0});
    // Stored (d, b, a) = (3, 1, 0) with texture coordinates (0, 1), (1, 0), (0, 0).
    const MeshPolygon &p = m->polygons[0];
    EXPECT_EQ(p.vertexIndex[0], 3u);
    EXPECT_EQ(p.corners[0].u0, 0.0f);
    EXPECT_EQ(p.corners[0].v0, 1.0f);
    EXPECT_EQ(p.corners[1].u0, 1.0f);
    EXPECT_EQ(p.corners[1].v0, 0.0f);
    EXPECT_EQ(p.flags & MeshTextureMask, static_cast<uint32_t>(MeshTextureMask));
}

TEST_F(PrimitivesTest, CubeScalesItsCornersAndShadesFlat) {
    const Vector3 scale{1, 2, 3};
    Generated g(CubeCreate(2, &scale, 0));
    ExpectVertex(g.mesh, 0, {-1, 2, -3});
    ExpectVertex(g.mesh, 6, {1, -2, 3});
    EXPECT_EQ(g.mesh->cornerNormalCount, 24);
    // Polygons 2n and 2n + 1 form face n and carry group n, up to polygons 10 and 11 in group 5.
    // With a group per face, the 8 corners need 3 normals each, hence the 24 above.
    for (int32_t t = 0; t < 12; ++t) {
        EXPECT_EQ((g.mesh->polygons[t].flags & PolygonSmoothingMask) >> PolygonSmoothingShift,
                  static_cast<uint32_t>(t / 2));
    }
}

// The six flat faces are textured and lie on the box's sides; the rounded parts carry no texture bits.
TEST_F(PrimitivesTest, ChamferedCubeTexturesOnlyItsFlatFaces) {
    // With an edge of 4 and a radius of 1 the flat faces lie 2 from the centre, and the box that
    // the rounding starts from has a half-edge of 2 - 1 = 1.
    Generated g(ChCubeCreate(4, 1, nullptr, 2, 0));
    const Mesh *m = g.mesh;
    for (int32_t t = 0; t < m->polygonCount; ++t) {
        const bool flat = t < 12;
        EXPECT_EQ((m->polygons[t].flags & MeshTextureMask) != 0, flat) << "polygon " << t;
        if (flat) {
            for (int k = 0; k < 3; ++k) {
                const Vector3 &p = m->vertices[m->polygons[t].vertexIndex[k]].modelPosition;
                // On a side of the box one coordinate is at its limit and the others are smaller,
                // so the largest absolute coordinate must be 2 whichever side the face belongs to.
                const float extreme = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
                EXPECT_NEAR(extreme, 2.0f, 1e-5f) << "flat polygon " << t;
            }
        }
    }
    // Every vertex lies within the rounded box: at most r from the inner box of half-edge 1.
    for (int32_t v = 0; v < m->vertexCount; ++v) {
        const Vector3 &p = m->vertices[v].modelPosition;
        // A coordinate inside the inner box adds no distance. A flat-face corner such as (2, 1, 1)
        // gives 1, 0, 0, so its distance is 1, the same as for a vertex on a rounded corner.
        const double dx = std::max(0.0, std::fabs(p.x) - 1.0), dy = std::max(0.0, std::fabs(p.y) - 1.0),
                     dz = std::max(0.0, std::fabs(p.z) - 1.0);
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 1.0, 1e-5) << "vertex " << v;
    }
}

// Visible edges in wire: every grid line segment exactly once and no diagonal.
TEST_F(PrimitivesTest, GridDrawsEveryLineOnceAndNoDiagonal) {
    struct Case {
        int32_t rows, columns;
    };
    for (const Case c : {Case{1, 1}, Case{2, 3}, Case{4, 1}}) {
        Generated g(GridCreate(6, nullptr, c.rows, c.columns, 0));
        const Mesh *m = g.mesh;
        std::set<std::pair<uint32_t, uint32_t>> visible;
        size_t drawn = 0;
        for (int32_t t = 0; t < m->polygonCount; ++t) {
            const MeshPolygon &p = m->polygons[t];
            // The bits are listed in corner order, so entry k belongs to the edge from corner k to
            // the next one.
            const uint32_t bits[3] = {PolygonEdgeVisible01, PolygonEdgeVisible12, PolygonEdgeVisible20};
            for (int k = 0; k < 3; ++k) {
                if (!(p.flags & bits[k])) continue;
                const uint32_t a = p.vertexIndex[k], b = p.vertexIndex[(k + 1) % 3];
                const Vector3 &pa = m->vertices[a].modelPosition, &pb = m->vertices[b].modelPosition;
                // Grid lines run parallel to the axes, and their ends share one coordinate
                // exactly; the two ends of a diagonal share neither.
                EXPECT_TRUE(pa.x == pb.x || pa.y == pb.y) << "diagonal " << a << "-" << b;
                // The set counts distinct lines and the counter counts marks. Both must reach the
                // expected number: a line marked by both of its triangles raises only the counter,
                // and a missing line lowers both.
                visible.insert({std::min(a, b), std::max(a, b)});
                ++drawn;
            }
        }
        // The first product counts the segments across the rows and the second those along them.
        // For 2 rows and 3 columns that is 2 * 4 + 3 * 3 = 17.
        const size_t lines = size_t(c.rows) * (c.columns + 1) + size_t(c.columns) * (c.rows + 1);
        EXPECT_EQ(visible.size(), lines) << c.rows << "x" << c.columns;
        EXPECT_EQ(drawn, lines) << c.rows << "x" << c.columns;
    }
    Generated one(GridCreate(2, nullptr, 1, 1, 0));
    const MeshPolygon &second = one.mesh->polygons[1];  // stored (d, c, b): vertices 2, 3, 1
    EXPECT_EQ(second.vertexIndex[1], 3u);
    EXPECT_EQ(second.corners[1].u0, 1.0f);
    EXPECT_EQ(second.corners[1].v0, 1.0f);
}

// Texture coordinates of a corner of a polygon, found by its vertex index.
PolygonCorner CornerOf(const Mesh *mesh, int32_t polygon, uint32_t vertex) {
    // Vertices are shared, but texture coordinates belong to a polygon's corner, so both indices
    // are needed to find them. If the vertex is missing, the failure is recorded and a zero corner
    // is returned, so the caller can go on.
    const MeshPolygon &p = mesh->polygons[polygon];
    for (int k = 0; k < 3; ++k) {
        if (p.vertexIndex[k] == vertex) return p.corners[k];
    }
    ADD_FAILURE() << "vertex " << vertex << " not in polygon " << polygon;
    return {};
}

TEST_F(PrimitivesTest, FanClosingWedgesReachUOne) {
    // Vertex 0 is the centre and the rim starts at vertex 1. The last wedge runs from vertex 4 at
    // u = 0.75 back to vertex 1, which must have u = 1 in this polygon; with 0 the wedge would
    // squeeze the whole texture in backwards.
    Generated disk(DiskCreate(2, nullptr, 4, 0));
    ExpectVertex(disk.mesh, 1, {2, 0, 0});
    ExpectVertex(disk.mesh, 2, {0, 2, 0});
    ExpectVertex(disk.mesh, 3, {-2, 0, 0});
    ExpectVertex(disk.mesh, 4, {0, -2, 0});
    EXPECT_FLOAT_EQ(CornerOf(disk.mesh, 3, 4).u0, 0.75f);
    EXPECT_EQ(CornerOf(disk.mesh, 3, 1).u0, 1.0f);
    EXPECT_EQ(CornerOf(disk.mesh, 3, 1).v0, 1.0f);
    EXPECT_EQ(CornerOf(disk.mesh, 3, 0).v0, 0.0f);
    for (int32_t t = 0; t < 4; ++t) {
        EXPECT_EQ(disk.mesh->polygons[t].flags & 0xE00u, static_cast<uint32_t>(PolygonEdgeVisible01))
            << "rim edge only";
    }

    // The top cap is a fan like the disk, so its polygon 3 closes the circle in the same way.
    Generated cylinder(CylinderCreate(1, 1, 2, nullptr, 4, 0));
    EXPECT_FLOAT_EQ(CornerOf(cylinder.mesh, 3, 4).u0, 0.75f);
    EXPECT_EQ(CornerOf(cylinder.mesh, 3, 1).u0, 1.0f);

    Generated torus(TorusCreate(3, 1, nullptr, 4, 4, 0));
    // The last ring's cells close onto ring 0 at u = 1.
    const int32_t lastCell = 2 * (3 * 4 + 0);
    // Polygon 24 is the first triangle of ring 3's first cell: three full rings of four cells, two
    // triangles each, come before it. Vertex 0 starts ring 0, which is where the last ring has to
    // close.
    EXPECT_EQ(CornerOf(torus.mesh, lastCell, 0).u0, 1.0f);
    EXPECT_EQ(torus.mesh->polygons[lastCell].flags & 0xE00u, 0xA00u);
    EXPECT_EQ(torus.mesh->polygons[lastCell + 1].flags & 0xE00u, 0x600u);
}

TEST_F(PrimitivesTest, SphereAndHemisphereRings) {
    const Vector3 scale{1, 2, 3};
    Generated sphere(SphereCreate(2, &scale, 4, 4, 0));
    // Four bands from pole to pole are 45 degrees each, so the first ring has the radius 2 cos
    // 45°, about 1.414, and the same height, which the y factor then doubles.
    const float c45 = 2 * std::cos(0.78539816f);
    ExpectVertex(sphere.mesh, 1, {c45, 2 * c45, 0});
    // One pole, three rings of four vertices and the other pole make indices 0, 1 to 12, and 13.
    ExpectVertex(sphere.mesh, 13, {0, -4, 0});
    EXPECT_FLOAT_EQ(CornerOf(sphere.mesh, 0, 0).v0, 0.0f);    // north pole
    EXPECT_FLOAT_EQ(CornerOf(sphere.mesh, 23, 13).v0, 1.0f);  // south pole

    Generated closed(HemisphereCreate(1, nullptr, 4, 4, 0, 0));
    // Four bands cover 90 degrees here, so the rings lie at 67.5, 45 and 22.5 degrees and the
    // lowest starts at vertex 9. The base centre follows the three rings as vertex 13.
    const float lowest = 22.5f * 0.017453292f;
    ExpectVertex(closed.mesh, 9, {std::cos(lowest), std::sin(lowest), 0});
    ExpectVertex(closed.mesh, 13, {0, 0, 0});
    // The base fan is last in the polygon list and has its own smoothing group. With the dome's
    // group 0 the normals along the rim would be averaged across the edge.
    EXPECT_EQ((closed.mesh->polygons[23].flags & PolygonSmoothingMask) >> PolygonSmoothingShift, 1u);
    EXPECT_EQ((closed.mesh->polygons[0].flags & PolygonSmoothingMask) >> PolygonSmoothingShift, 0u);
}

TEST_F(PrimitivesTest, ConesPutTheApexOnTheAxis) {
    // A radius of 0 turns that end into a single vertex. With six segments the apex is vertex 0,
    // the rim takes 1 to 6 and the base centre is 7, at plus and minus half the height.
    Generated up(CylinderCreate(1, 0, 4, nullptr, 6, 0));
    ExpectVertex(up.mesh, 0, {0, 2, 0});
    ExpectVertex(up.mesh, 7, {0, -2, 0});
    Generated down(CylinderCreate(1, 0.5f, 4, nullptr, 6, 0));
    // A small radius is not a cone: 0.5 still gets a full rim and a centre at both ends, 2 * 6 + 2
    // = 14 vertices.
    EXPECT_EQ(down.mesh->vertexCount, 14);
    Generated apexDown(CylinderCreate(0, 1, 4, nullptr, 6, 0));
    ExpectVertex(apexDown.mesh, 7, {0, -2, 0});
    for (const Mesh *m : {up.mesh, apexDown.mesh}) {
        for (int32_t t = 0; t < m->polygonCount; ++t) {
            EXPECT_EQ(m->polygons[t].flags & 0xE00u, static_cast<uint32_t>(PolygonEdgeVisible01)) << "polygon " << t;
        }
    }
}

TEST_F(PrimitivesTest, TubeWithoutInnerRadiusCollapsesItsInnerWall) {
    // One radius of 0 is accepted; it is two of them that are refused. The inner wall is still
    // generated, so the polygon numbers are the same as for other tubes.
    Generated g(TubeCreate(0, 1, 1, nullptr, 4, 0));
    ASSERT_NE(g.mesh, nullptr);
    // Polygons 16 to 23 are the wall of radius 1: on the axis, without area.
    for (int32_t t = 16; t < 24; ++t) {
        const Vector3 &n = g.mesh->polygons[t].plane.normal;
        // Zero is compared exactly, since a triangle without area gets a zero normal and not a
        // very short one.
        EXPECT_EQ(Length(n), 0.0) << "polygon " << t;
    }
}

// Whichever radius is the larger, the tube is seen from outside: every face plane has the material
// between the two walls behind it (the point halfway between the walls, at mid-height, in the
// direction of the face).
TEST_F(PrimitivesTest, TubeFacesOutwardWhicheverRadiusIsLarger) {
    // The radii come in both orders and with a wide gap, so neither the argument order nor the
    // thickness may decide which way the faces turn.
    const struct { float radius1, radius2; } cases[] = {{1, 2}, {2, 1}, {0.5f, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "radii " << c.radius1 << ", " << c.radius2);
        Generated g(TubeCreate(c.radius1, c.radius2, 1, nullptr, 6, 0));
        ASSERT_NE(g.mesh, nullptr);
        const double middle = 0.5 * (double(c.radius1) + c.radius2);
        for (int32_t t = 0; t < g.mesh->polygonCount; ++t) {
            const MeshPolygon &p = g.mesh->polygons[t];
            double cx = 0, cz = 0;
            // The corner sums give the direction of the face from the axis. They need no division
            // by 3, because the scale below sets the length in any case.
            for (int k = 0; k < 3; ++k) {
                cx += g.mesh->vertices[p.vertexIndex[k]].modelPosition.x;
                cz += g.mesh->vertices[p.vertexIndex[k]].modelPosition.z;
            }
            const double scale = middle / std::hypot(cx, cz);
            const PolygonPlane &plane = p.plane;
            // For radii 1 and 2 the point lies 1.5 from the axis. Its height is 0, so the y term
            // of the plane drops out. A positive value again means that the normal points into the
            // material.
            const double side = plane.normal.x * cx * scale + plane.normal.z * cz * scale + plane.d;
            EXPECT_GT(side, 1e-4) << "polygon " << t << " faces into the tube";
        }
    }
}

// Each band of the tube runs v across itself: from ring r2 (v 1) to ring r1 (v 0) on the annuli, from
// top (0) to bottom (1) on the walls.
TEST_F(PrimitivesTest, TubeBandsSpanTheTextureAcrossEachBand) {
    // The four rings start at vertices 0, s, 2s and 3s: top r2, top r1, bottom r2, bottom r1. Each
    // of the four bands takes 2s polygons, so with s = 5 they start at 0, 10, 20 and 30.
    const int32_t s = 5;
    Generated g(TubeCreate(1, 2, 2, nullptr, s, 0));
    // Vertex A is a corner of the band's first triangle, while vertex B on the opposite ring may
    // belong to either triangle of the first quad.
    struct Band {
        int32_t firstPolygon;
        uint32_t vertexA, vertexB;
        float vA, vB;
        uint32_t group;
    };
    const Band bands[] = {
        {0, 0, s, 1, 0, 0},              // top annulus: ring r2, ring r1
        {2 * s, 3 * s, 2 * s, 0, 1, 0},  // bottom annulus: ring r1, ring r2
        {4 * s, s, 3 * s, 0, 1, 1},      // wall r1: top, bottom
        {6 * s, 2 * s, 0, 1, 0, 1},      // wall r2: bottom, top
    };
    for (const Band &b : bands) {
        EXPECT_EQ(CornerOf(g.mesh, b.firstPolygon, b.vertexA).v0, b.vA) << "band at " << b.firstPolygon;
        // The same vertex has u = 0 in the first quad and u = 1 in the closing one, eight polygons
        // later for s = 5.
        EXPECT_EQ(CornerOf(g.mesh, b.firstPolygon, b.vertexA).u0, 0.0f) << "band at " << b.firstPolygon;
        const MeshPolygon &second = g.mesh->polygons[b.firstPolygon + 1];
        // The search settles which triangle holds vertex B, because the corner look-up reports a
        // failure for a polygon that lacks it. If neither holds it, the look-up in the first
        // triangle records that.
        bool found = false;
        for (int k = 0; k < 3; ++k) found |= second.vertexIndex[k] == b.vertexB;
        if (!found) {
            EXPECT_EQ(CornerOf(g.mesh, b.firstPolygon, b.vertexB).v0, b.vB) << "band at " << b.firstPolygon;
        } else {
            EXPECT_EQ(CornerOf(g.mesh, b.firstPolygon + 1, b.vertexB).v0, b.vB) << "band at " << b.firstPolygon;
        }
        // The annuli share group 0 and the walls group 1, so normals are not averaged across the
        // rims.
        EXPECT_EQ((g.mesh->polygons[b.firstPolygon].flags & PolygonSmoothingMask) >> PolygonSmoothingShift, b.group);
        // The closing quad of the band reaches u = 1 at its first ring's vertex 0 position.
        EXPECT_EQ(CornerOf(g.mesh, b.firstPolygon + 2 * (s - 1), b.vertexA).u0, 1.0f) << "band at " << b.firstPolygon;
    }
}

// The spherical mapper wraps u around its z axis; away from that axis no triangle spans more than half
// a turn once the seam is fixed.
void ExpectSeamFixed(const Mesh *mesh, const std::string &name) {
    int checked = 0;
    for (int32_t t = 0; t < mesh->polygonCount; ++t) {
        const MeshPolygon &p = mesh->polygons[t];
        bool nearAxis = false;
        float low = 1e9f, high = -1e9f;
        for (int k = 0; k < 3; ++k) {
            const Vector3 &v = mesh->vertices[p.vertexIndex[k]].modelPosition;
            // Close to the axis a small step can turn far around it, so a wide span in u is
            // correct there and says nothing about the seam.
            nearAxis |= std::fabs(v.z) > 0.9f * Length(v);
            EXPECT_TRUE(std::isfinite(p.corners[k].u0) && std::isfinite(p.corners[k].v0)) << name;
            EXPECT_GE(p.corners[k].v0, 0.0f) << name;
            EXPECT_LE(p.corners[k].v0, 1.0f) << name;
            // The u range is not limited to 0 to 1, since a seam is closed by moving a corner by a
            // full turn. Corners at 0.95 and 0.05 span 0.9; with the first at -0.05 they span 0.1.
            low = std::min(low, p.corners[k].u0);
            high = std::max(high, p.corners[k].u0);
        }
        EXPECT_EQ(p.flags & MeshTextureMask, static_cast<uint32_t>(MeshTextureMask)) << name;
        if (nearAxis) continue;
        EXPECT_LE(high - low, 0.5f) << name << " polygon " << t;
        ++checked;
    }
    // More than half of the polygons must have been measured, or the exception near the axis could
    // leave the check with nothing to do.
    EXPECT_GT(checked, mesh->polygonCount / 2) << name;
}

TEST_F(PrimitivesTest, GeoSphereTexturesThroughTheSphericalMapper) {
    for (int32_t base : {0, 1, 2}) {
        Generated g(GeoSphereCreate(2, nullptr, 4, 0, base));
        ExpectSeamFixed(g.mesh, "geosphere base " + std::to_string(base));
    }
    // A sphere turned so that its poles lie on the mapper's axis: every triangle is checked.
    Generated sphere(SphereCreate(1, nullptr, 8, 12, 0));
    // The rows turn (x, y, z) into (x, -z, y), so the sphere's pole (0, 1, 0) goes to (0, 0, 1) on
    // the mapper's axis.
    const Matrix3x4 yToZ = {{{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}}};
    UVMapper *mapper = CreateUVMapper(UVMapperSpherical, sphere.mesh, 1, 1, &yToZ, 0, 0);
    ApplyUVMapper(sphere.mesh, mapper);
    // The mapper can go before the results are read, because the coordinates have been written
    // into the polygon corners.
    DeleteUVMapper(mapper);
    for (int32_t t = 0; t < sphere.mesh->polygonCount; ++t) {
        const PolygonCorner *c = sphere.mesh->polygons[t].corners;
        // With the poles on the axis a triangle covers at most one of the 12 segments, so its u
        // values differ by no more than 1/12. This also holds at the seam, where an unfixed
        // triangle would span about 11/12.
        const float spread = std::max({c[0].u0, c[1].u0, c[2].u0}) - std::min({c[0].u0, c[1].u0, c[2].u0});
        EXPECT_LE(spread, 1.0f / 12 + 1e-5f) << "polygon " << t;
    }
}

}  // namespace
