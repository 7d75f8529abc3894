// Planar, box, spherical and cylindrical texture-coordinate mappers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/fast_sqrt.h"
#include "kiro/bounds.h"
#include "kiro/mesh.h"
#include "kiro/normals.h"
#include "kiro/uvmapper.h"

namespace {

using Triangle = std::vector<Vector3>;  // three corners, in the order given to the polygon setter

// A mesh of separate triangles (three vertices each) with normals computed and the given extent maxima.
class MappedMesh {
public:
    // Gives corner k of triangle t the vertex 3 * t + k, shared with no other triangle, which is
    // the numbering UV relies on to find a corner again. The extent maxima come from the caller
    // and not from the vertices, so a test picks the divisors of its projection freely.
    MappedMesh(const std::vector<Triangle> &triangles, Vector3 extent) {
        const int32_t count = static_cast<int32_t>(triangles.size());
        mesh_ = CreateMesh(3 * count, count, 0);
        for (int32_t t = 0; t < count; ++t) {
            for (int32_t k = 0; k < 3; ++k) {
                const Vector3 &p = triangles[t][k];
                SetMeshVertex(mesh_, 3 * t + k, p.x, p.y, p.z);
            }
            SetMeshTriPolygon(mesh_, t, 3 * t, 3 * t + 1, 3 * t + 2, 0, 0);
        }
        CalcMeshPolygonsNormal(mesh_);
        mesh_->extentMax = extent;
    }
    ~MappedMesh() { DeleteMesh(mesh_); }
    Mesh *Get() { return mesh_; }

    // Runs one mapper through its whole life: create, apply, delete. A failed ASSERT leaves only
    // this function, so the calling test goes on to its own checks.
    void Apply(int32_t type, float tileU = 1, float tileV = 1, const Matrix3x4 *matrix = nullptr, int32_t flipU = 0,
               int32_t flipV = 0) {
        UVMapper *mapper = CreateUVMapper(type, mesh_, tileU, tileV, matrix, flipU, flipV);
        ASSERT_NE(mapper, nullptr);
        ApplyUVMapper(mesh_, mapper);
        DeleteUVMapper(mapper);
    }
    // The set-0 coordinates of corner k of triangle t, k counted in the order given to the setter.
    PolygonCorner UV(int32_t t, int32_t k) const {
        const MeshPolygon &p = mesh_->polygons[t];
        for (int s = 0; s < 3; ++s) {
            // The search goes by vertex index, so the tests hold whatever order the polygon stores
            // its corners in.
            if (p.vertexIndex[s] == static_cast<uint32_t>(3 * t + k)) return p.corners[s];
        }
        ADD_FAILURE() << "no corner for vertex " << 3 * t + k;
        return {};
    }

private:
    Mesh *mesh_ = nullptr;
};

constexpr float kUvTolerance = 1e-5f;

void ExpectUV(const PolygonCorner &corner, float u, float v, const char *what) {
    EXPECT_NEAR(corner.u0, u, kUvTolerance) << what;
    EXPECT_NEAR(corner.v0, v, kUvTolerance) << what;
}

// Three rows of four, with the translation in the last column; Translation(0, 0, 0) is therefore
// the identity.
Matrix3x4 Translation(float x, float y, float z) { return {{{1, 0, 0, x}, {0, 1, 0, y}, {0, 0, 1, z}}}; }

class UVMapperTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so that every test here finds both square
    // root tables filled.
    static void SetUpTestSuite() {
        InitFastRSqrtTable();
        InitFastSqrtTable();
    }
};

TEST_F(UVMapperTest, CreateBuildsTheTypeWordAndCopiesTheMatrix) {
    struct Case {
        int32_t type, flipU, flipV;
        uint32_t word;
    };
    // The low four bits of the word hold the type, 0x100 marks a mirrored u and 0x200 a mirrored
    // v. Type 0x13 keeps only 0x3, and its flips of 2 and -1 set nothing because only a flip of
    // exactly 1 counts. Type -1 keeps 0xF, and with both flips gives 0x30F.
    const Case cases[] = {
        {UVMapperPlanar, 0, 0, 0x1},        {UVMapperBox, 1, 0, 0x102}, {UVMapperSpherical, 0, 1, 0x204},
        {UVMapperCylindrical, 1, 1, 0x308}, {0x13, 2, -1, 0x3},         {-1, 1, 1, 0x30F},
    };
    for (const Case &c : cases) {
        UVMapper *mapper = CreateUVMapper(c.type, nullptr, 2, 3, nullptr, c.flipU, c.flipV);
        ASSERT_NE(mapper, nullptr);
        EXPECT_EQ(mapper->type, c.word) << c.type;
        DeleteUVMapper(mapper);
    }
    Mesh *mesh = CreateMesh(0, 0, 0);
    const Matrix3x4 placement = Translation(1, 2, 3);
    UVMapper *mapper = CreateUVMapper(UVMapperPlanar, mesh, 2, 3, &placement, 0, 0);
    EXPECT_EQ(mapper->mesh, mesh);
    EXPECT_EQ(mapper->tileU, 2.0f);
    EXPECT_EQ(mapper->tileV, 3.0f);
    EXPECT_EQ(std::memcmp(&mapper->matrix, &placement, sizeof placement), 0);
    EXPECT_EQ(mapper->spare, 0u);
    DeleteUVMapper(mapper);
    // A null matrix must come out as the identity, compared byte for byte below.
    mapper = CreateUVMapper(UVMapperPlanar, mesh, 1, 1, nullptr, 0, 0);
    const Matrix3x4 identity = Translation(0, 0, 0);
    EXPECT_EQ(std::memcmp(&mapper->matrix, &identity, sizeof identity), 0);
    DeleteUVMapper(mapper);
    DeleteUVMapper(nullptr);
    DeleteMesh(mesh);
}

TEST_F(UVMapperTest, TransformPointByMatrixUsesTheOldCoordinates) {
    const Matrix3x4 translation = Translation(1, 2, 3);
    Vector3 p{0, 0, 0};
    TransformPointByMatrix(&translation, &p);
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.y, 2.0f);
    EXPECT_EQ(p.z, 3.0f);
    // The rows read x' = y, y' = x and z' = 2z - 1, so (3, 5, 7) becomes (5, 3, 13). Were x
    // overwritten before y is worked out, y would read the new 5 instead of the old 3.
    const Matrix3x4 swapAndScale = {{{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 2, -1}}};
    Vector3 q{3, 5, 7};
    TransformPointByMatrix(&swapAndScale, &q);
    EXPECT_EQ(q.x, 5.0f);
    EXPECT_EQ(q.y, 3.0f);
    EXPECT_EQ(q.z, 13.0f);
}

TEST_F(UVMapperTest, TypesOutsideTheFourProjectionsChangeNothing) {
    MappedMesh m({{{2, 1, 0}, {-2, -1, 0}, {0, 0, 5}}}, {2, 1, 5});
    // Six different values, so that a write to one of the coordinates shows in the byte
    // comparison.
    SetMeshTriTexCoords(m.Get(), 0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f);
    const MeshPolygon before = m.Get()->polygons[0];
    // The projections are the single bits 1, 2, 4 and 8. Values such as 3 or 12 combine two of
    // them and must not run either one.
    for (int32_t type : {0, 3, 5, 6, 7, 9, 12, 15}) {
        m.Apply(type);
        EXPECT_EQ(std::memcmp(&before, &m.Get()->polygons[0], sizeof before), 0) << "type " << type;
    }
}

TEST_F(UVMapperTest, PlanarMapsTheExtentsOntoTheTexture) {
    MappedMesh m({{{2, 1, 0}, {-2, -1, 0}, {0, 0, 5}}}, {2, 1, 5});
    m.Apply(UVMapperPlanar);
    // u is (x / 2 + 1) / 2 and v is (1 - y / 1) / 2, so v runs downwards: the top right corner
    // gets (1, 0), and z plays no part.
    ExpectUV(m.UV(0, 0), 1, 0, "(2, 1, 0)");
    ExpectUV(m.UV(0, 1), 0, 1, "(-2, -1, 0)");
    ExpectUV(m.UV(0, 2), 0.5f, 0.5f, "(0, 0, 5)");
    EXPECT_EQ(m.Get()->polygons[0].flags & MeshTextureMask, static_cast<uint32_t>(MeshTextureMask));
}

TEST_F(UVMapperTest, PlanarMirrorsBeforeTiling) {
    MappedMesh m({{{-1, 0.5f, 0}, {2, 1, 0}, {0, 0, 0}}}, {2, 1, 1});
    m.Apply(UVMapperPlanar, 2, 3, nullptr, 1, 0);
    // x = -1 over the extent 2 gives u = 0.25, mirrored to 0.75 and then doubled to 1.5; tiling
    // first would give 1 - 0.5 = 0.5. y = 0.5 gives v = 0.25, tripled to 0.75.
    ExpectUV(m.UV(0, 0), 1.5f, 0.75f, "u 0.25 mirrored and doubled");
    // The second mapper starts again from the positions, so nothing of the tiled and mirrored
    // first result carries over.
    m.Apply(UVMapperPlanar, 1, 1, nullptr, 0, 1);
    ExpectUV(m.UV(0, 0), 0.25f, 0.75f, "v 0.25 mirrored");
}

TEST_F(UVMapperTest, PlanarPlacementMovesTheProjection) {
    MappedMesh m({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {2, 2, 1});
    const Matrix3x4 shift = Translation(1, -1, 0);
    m.Apply(UVMapperPlanar, 1, 1, &shift);
    // The moved origin is divided by the extents of 2: u = (0.5 + 1) / 2 and v = (1 + 0.5) / 2,
    // both 0.75.
    ExpectUV(m.UV(0, 0), 0.75f, 0.75f, "origin moved by (1, -1)");
}

// One face per dominant axis; the corner (1, -0.5, 0.5) of a mesh with extents (2, 1, 1) has
// (X + 1)/2 = 0.75, (Y + 1)/2 = 0.25, (Z + 1)/2 = 0.75.
TEST_F(UVMapperTest, BoxProjectsOntoThePlaneOfTheDominantAxis) {
    struct Case {
        const char *name;
        Vector3 normal;
        float u, v;
    };
    // On +x, u takes the 0.25 of Y and v is one minus the 0.75 of Z; on -x, u is mirrored to 0.75.
    // Opposite faces differ in just one coordinate, u for x and v for y and z. The tie between y
    // and z uses opposite signs on purpose: -y expects v = 0.25 where +z would give 0.75, while
    // with equal signs both axes would give the same pair.
    const Case cases[] = {
        {"+x", {1, 0, 0}, 0.25f, 0.25f},
        {"+y", {0, 1, 0}, 0.75f, 0.75f},
        {"+z", {0, 0, 1}, 0.75f, 0.75f},
        {"-x", {-1, 0, 0}, 0.75f, 0.25f},
        {"-y", {0, -1, 0}, 0.75f, 0.25f},
        {"-z", {0, 0, -1}, 0.75f, 0.25f},
        {"x wins a tie with y", {0.7071f, 0.7071f, 0}, 0.25f, 0.25f},
        {"y wins a tie with z", {0, -0.7071f, 0.7071f}, 0.75f, 0.25f},
        {"zero normal counts as +x", {0, 0, 0}, 0.25f, 0.25f},
    };
    for (const Case &c : cases) {
        MappedMesh m({{{1, -0.5f, 0.5f}, {0, 0, 0}, {0, 0, 0.5f}}}, {2, 1, 1});
        // Replaces the normal computed from the corners, so that one triangle serves every axis,
        // the ties and the zero normal.
        m.Get()->polygons[0].plane.normal = c.normal;
        m.Apply(UVMapperBox);
        ExpectUV(m.UV(0, 0), c.u, c.v, c.name);
    }
}

// The placement's translation moves positions, not the direction a face looks in.
TEST_F(UVMapperTest, DominantAxisIgnoresThePlacementTranslation) {
    MappedMesh m({{{1, -0.5f, 0.5f}, {0, 0, 0}, {0, 0, 0.5f}}}, {2, 1, 1});
    m.Get()->polygons[0].plane.normal = {1, 0, 0};
    // If the translation were added to the normal as well, (1, 0, 0) would become (1, 100, 0) and
    // the face would be projected along y instead of x.
    const Matrix3x4 lift = Translation(0, 100, 0);
    m.Apply(UVMapperBox, 1, 1, &lift);
    // +x face: u from Y = (-0.5 + 100) / 1, v from Z.
    ExpectUV(m.UV(0, 0), (99.5f + 1) * 0.5f, 0.25f, "+x face under a lifted placement");
}

// Longitude is measured from +y towards +x, and the mapper turns it into u = 0.5 + longitude / (2
// pi).
Vector3 Direction(float longitude) { return {std::sin(longitude), std::cos(longitude), 0}; }

TEST_F(UVMapperTest, SphericalLongitudeLatitudeAndPoles) {
    // The corners lie at distances 5, 3 and 2 from the centre, since only their direction may
    // matter.
    MappedMesh m({{{0, 5, 0}, {3, 0, 0}, {0, 0, 2}}}, {1, 1, 1});
    m.Apply(UVMapperSpherical);
    ExpectUV(m.UV(0, 0), 0.5f, 0.5f, "on +y");
    ExpectUV(m.UV(0, 1), 0.75f, 0.5f, "on +x");
    // A pole has no longitude of its own, so its u is the mean of the other two corners, 0.625.
    ExpectUV(m.UV(0, 2), (0.5f + 0.75f) / 2, 1.0f, "pole on +z");

    m.Apply(UVMapperSpherical, 1, 1, nullptr, 0, 1);
    ExpectUV(m.UV(0, 0), 0.5f, 0.5f, "on +y, v mirrored");
    ExpectUV(m.UV(0, 2), 0.625f, 0.0f, "pole, v mirrored");
}

TEST_F(UVMapperTest, SphericalCornerAtTheCentreIsFinite) {
    MappedMesh m({{{0, 0, 0}, {3, 0, 0}, {0, 5, 0}}}, {1, 1, 1});
    m.Apply(UVMapperSpherical);
    // The centre has no direction: it is taken as (1, 1, 1), longitude 45 degrees, latitude 90.
    const PolygonCorner centre = m.UV(0, 0);
    EXPECT_NEAR(centre.v0, 1.0f, kUvTolerance);
    EXPECT_TRUE(std::isfinite(centre.u0) && std::isfinite(centre.v0));
    // The 45 degrees give 0.5 + 45 / 360 = 0.625, which is also the mean of the other corners'
    // 0.75 and 0.5.
    EXPECT_NEAR(centre.u0, 0.625f, kUvTolerance);
}

TEST_F(UVMapperTest, SeamFixBringsTheHighCornerBackOneTurn) {
    const float pi = 3.14159265f;
    // Longitudes giving u = 0.95, 0.05 and 0.10.
    MappedMesh m({{Direction(0.9f * pi), Direction(-0.9f * pi), Direction(-0.8f * pi)}}, {1, 1, 1});
    m.Apply(UVMapperSpherical);
    // Left at 0.95, this corner would stretch the triangle backwards over 0.9 of the texture. One
    // turn less puts it at -0.05, next to 0.05 and 0.10.
    EXPECT_NEAR(m.UV(0, 0).u0, -0.05f, 1e-5f);
    EXPECT_NEAR(m.UV(0, 1).u0, 0.05f, 1e-5f);
    EXPECT_NEAR(m.UV(0, 2).u0, 0.10f, 1e-5f);
}

// A side quad of a cylinder around y and a cap triangle, extents (1, 2, 1).
std::vector<Triangle> CylinderPieces() {
    // The cap's corners share y = 2, so its normal lies along the axis; the normals of both side
    // pieces have no y part. That difference decides which projection a triangle gets.
    return {
        {{0, 2, 1}, {1, 2, 0}, {1, -2, 0}},         // side, facing +x +z
        {{0, 2, 0}, {1, 2, 0}, {0, 2, 1}},          // top cap
        {{0, 2, -1}, {0, -2, -1}, {-0.1f, 2, -1}},  // side across the seam at -z
    };
}

TEST_F(UVMapperTest, CylindricalSidesAndCapsIgnoreFlipsAndTiling) {
    MappedMesh m(CylinderPieces(), {1, 2, 1});
    m.Apply(UVMapperCylindrical);
    const float quarter = 0.75f;  // the angle atan2(x, z) of +x is pi/2
    ExpectUV(m.UV(0, 0), 0.5f, 0.0f, "side, +z, top");
    ExpectUV(m.UV(0, 1), quarter, 0.0f, "side, +x, top");
    ExpectUV(m.UV(0, 2), quarter, -1.0f, "side, +x, bottom");
    ExpectUV(m.UV(1, 0), 0.5f, 0.5f, "cap centre");
    ExpectUV(m.UV(1, 1), 1.0f, 0.5f, "cap, +x");
    ExpectUV(m.UV(1, 2), 0.5f, 0.0f, "cap, +z");
    // A copy, because the second Apply writes over the mesh's own coordinates.
    const PolygonCorner before = m.UV(0, 1);
    m.Apply(UVMapperCylindrical, 3, 4, nullptr, 1, 1);
    ExpectUV(m.UV(0, 1), before.u0, before.v0, "flips and tiles ignored");
    // The seam triangle straddles u = 0 / 1 at -z: its corners stay within half a turn.
    const float u0 = m.UV(2, 0).u0, u2 = m.UV(2, 2).u0;
    // Corner 0 has angle pi, at an end of the u range, and corner 2 has u of about 0.016. Without
    // the seam fix they could lie about 0.98 apart.
    EXPECT_LE(std::fabs(u0 - u2), 0.5f);
}

// A mesh flat in z (and one collapsed to a point) has zero extents: no mapper may produce inf or NaN.
TEST_F(UVMapperTest, FlatMeshesNeverGetInfiniteOrNaNCoordinates) {
    const std::vector<Triangle> flat = {{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}}, {{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}}};
    const std::vector<Triangle> point = {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}};
    for (const auto &triangles : {flat, point}) {
        MappedMesh m(triangles, {0, 0, 0});
        // Puts real extents in place of the zeros passed above: the flat mesh keeps a zero only in
        // z, the point in all three axes, where a plain division would be 0 / 0.
        DeleteMesh(CreateAABB(m.Get()));  // wanted only for the extents it writes
        for (int32_t type : {UVMapperPlanar, UVMapperBox, UVMapperSpherical, UVMapperCylindrical}) {
            m.Apply(type);
            for (int32_t t = 0; t < m.Get()->polygonCount; ++t) {
                for (int k = 0; k < 3; ++k) {
                    const PolygonCorner &c = m.Get()->polygons[t].corners[k];
                    EXPECT_TRUE(std::isfinite(c.u0) && std::isfinite(c.v0)) << "type " << type << " polygon " << t;
                }
            }
        }
    }
}

TEST_F(UVMapperTest, CreateAndApplyEntryPointChangesNothing) {
    MappedMesh m({{{2, 1, 0}, {-2, -1, 0}, {0, 0, 5}}}, {2, 1, 5});
    const MeshPolygon before = m.Get()->polygons[0];
    // The same triangle, extents and arguments do change the coordinates when they go through
    // Apply, so equal bytes here show that this call writes nothing to the polygon.
    CreateAndApplyUVMapper(UVMapperPlanar, m.Get(), 1, 1, nullptr, 0, 0);
    EXPECT_EQ(std::memcmp(&before, &m.Get()->polygons[0], sizeof before), 0);
}

}  // namespace
