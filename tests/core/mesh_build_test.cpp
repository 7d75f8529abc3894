// Creating meshes and filling their vertices, triangles, quads and texture coordinates.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

#include "kiro/engine.h"

namespace {

// Follows a mesh from creation to filled arrays by reading its fields after each call. CreateMesh
// with counts above zero lays its arrays out in one block, and the Set functions then write
// vertices, polygons and texture coordinates by index; a mesh created with zero counts has no
// arrays and is grown by the Add functions instead. Refused calls are checked for what they leave
// alone, such as the dirty bits and counts. FilledMesh gives the setter tests a fresh mesh with
// four vertices and three polygons.
bool IsAligned8(const void *p) { return reinterpret_cast<uintptr_t>(p) % 8 == 0; }

// Column 3 never equals a row index, so the translation part must be zero. The comparison is
// exact, because these matrices are set and not calculated.
bool IsIdentity(const Matrix3x4 &m) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (m.m[i][j] != (i == j ? 1.0f : 0.0f)) return false;
        }
    }
    return true;
}

TEST(CreateMesh, CountsThatAreRefused) {
    struct Case {
        int32_t vertices, polygons;
        bool made;
    };
    // Zero is accepted only for both counts together; one zero beside a positive count is refused.
    // The huge counts must end in a null result and not in a size that has wrapped to something
    // small.
    const Case cases[] = {
        {0, 0, true},          {3, 1, true},
        {0, 5, false},         {3, 0, false},
        {-1, 0, false},        {-1, -1, false},
        {0, -1, false},        {INT32_MAX, INT32_MAX, false},  // the block would exceed what the allocator can give
        {100000000, 1, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(testing::Message() << test.vertices << ", " << test.polygons);
        Mesh *mesh = CreateMesh(test.vertices, test.polygons, 0);
        EXPECT_EQ(mesh != nullptr, test.made);
        // For the refused cases this passes null, which DeleteMesh has to accept.
        DeleteMesh(mesh);
    }
}

TEST(CreateMesh, EmptyMeshIsAHeaderWithoutArrays) {
    Mesh *mesh = CreateMesh(0, 0, 0x123456);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount, 0);
    EXPECT_EQ(mesh->polygonCount, 0);
    EXPECT_EQ(mesh->vertices, nullptr);
    EXPECT_EQ(mesh->polygons, nullptr);
    EXPECT_EQ(mesh->lights, nullptr);
    EXPECT_EQ(mesh->renderBuffer, nullptr);
    // Meshes with arrays in their own block have a queue and are refused by the Add functions;
    // this one has none and can be grown.
    EXPECT_EQ(mesh->renderQueue, nullptr);
    DeleteMesh(mesh);
}

TEST(CreateMesh, InitialState) {
    Mesh *mesh = CreateMesh(4, 2, 0x00FF8000);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->node.type, NodeTypeMesh);
    EXPECT_EQ(mesh->node.parent, nullptr);
    EXPECT_EQ(mesh->node.childCount, 0);
    EXPECT_EQ(mesh->kind, MeshKindNotValidated);
    EXPECT_EQ(mesh->flags, 0x7F00027u);
    // 30 is 2 + 4 + 8 + 16, the union of the 26 left by a vertex setter and the 28 left by a
    // triangle setter.
    EXPECT_EQ(mesh->dirty, 30u);
    EXPECT_EQ(mesh->vertexCount, 4);
    EXPECT_EQ(mesh->polygonCount, 2);
    EXPECT_EQ(mesh->subtreePolygonCount, 2);
    EXPECT_TRUE(IsIdentity(mesh->modelMatrix));
    EXPECT_TRUE(IsIdentity(mesh->animationMatrix));
    EXPECT_TRUE(IsIdentity(mesh->worldMatrix));
    EXPECT_TRUE(IsIdentity(mesh->modelViewMatrix));
    const Material &material = mesh->defaultMaterial;
    EXPECT_EQ(material.flags, 0x700063u);
    // The colour argument 0x00FF8000 is split into red 0xFF, green 0x80 and blue 0x00, which gives
    // 255, 128 and 0.
    EXPECT_EQ(material.diffuse[0], 255.0f);
    EXPECT_EQ(material.diffuse[1], 128.0f);
    EXPECT_EQ(material.diffuse[2], 0.0f);
    EXPECT_EQ(material.diffuse[3], 255.0f);
    EXPECT_EQ(material.ambient[3], 0.0f);
    EXPECT_EQ(mesh->name[0], '\0');
    // The table has one entry more than the light limit, and all of them start as null.
    for (int i = 0; i <= KIRO_MESH_MAX_LIGHTS; ++i) EXPECT_EQ(mesh->lights[i], nullptr);
    // The arrays live in the mesh's own block, so the Add functions refuse it.
    ASSERT_NE(mesh->renderQueue, nullptr);
    EXPECT_EQ(AddMeshVertex(mesh, 1, 2, 3), 0);
    EXPECT_EQ(AddMeshTriPolygon(mesh, 0, 1, 2, 0, 0), 0);
    EXPECT_EQ(mesh->vertexCount, 4);
    DeleteMesh(mesh);
}

TEST(CreateMesh, EverySubArrayIsAlignedAndTheRenderOrderIsTheIdentity) {
    // Small odd and even counts give arrays of different lengths, so the alignment must come from
    // padding and not from a lucky size.
    for (int32_t vertices = 1; vertices <= 9; ++vertices) {
        for (int32_t polygons = 1; polygons <= 3; ++polygons) {
            Mesh *mesh = CreateMesh(vertices, polygons, 0);
            ASSERT_NE(mesh, nullptr);
            EXPECT_TRUE(IsAligned8(mesh->vertices));
            EXPECT_TRUE(IsAligned8(mesh->projectedBits));
            EXPECT_TRUE(IsAligned8(mesh->polygons));
            EXPECT_TRUE(IsAligned8(mesh->lights));
            EXPECT_TRUE(IsAligned8(mesh->renderQueue));
            // The arrays follow each other without overlapping.
            EXPECT_LE(reinterpret_cast<char *>(mesh->vertices + vertices),
                      reinterpret_cast<char *>(mesh->projectedBits));
            // There is one bit per vertex, rounded up to whole 32-bit words: 9 vertices need (9 +
            // 31) / 32 = 1 word.
            EXPECT_LE(reinterpret_cast<char *>(mesh->projectedBits + (vertices + 31) / 32),
                      reinterpret_cast<char *>(mesh->polygons));
            EXPECT_LE(reinterpret_cast<char *>(mesh->polygons + polygons), reinterpret_cast<char *>(mesh->lights));
            for (int32_t i = 0; i < polygons; ++i) EXPECT_EQ(mesh->renderBuffer[i], static_cast<uint32_t>(i));
            EXPECT_LE(reinterpret_cast<char *>(mesh->renderBuffer + polygons),
                      reinterpret_cast<char *>(mesh->renderQueue));
            DeleteMesh(mesh);
        }
    }
}

// Three polygons are just enough for a triangle at index 0 and a quad at 1 and 2, which the
// texture coordinate test relies on.
class FilledMesh : public testing::Test {
protected:
    void SetUp() override { mesh = CreateMesh(4, 3, 0); }
    void TearDown() override { DeleteMesh(mesh); }
    Mesh *mesh = nullptr;
};

TEST_F(FilledMesh, VertexSettersCheckTheIndex) {
    // Creation leaves dirty bits set, so they are cleared to show what the following calls add.
    mesh->dirty = 0;
    EXPECT_EQ(SetMeshVertex(mesh, 4, 1, 2, 3), 0);
    EXPECT_EQ(SetMeshVertex(mesh, -1, 1, 2, 3), 0);
    EXPECT_EQ(mesh->dirty, 0u);
    EXPECT_EQ(SetMeshVertex(mesh, 3, 1, 2, 3), 1);
    EXPECT_EQ(mesh->vertices[3].modelPosition.x, 1.0f);
    EXPECT_EQ(mesh->vertices[3].modelPosition.z, 3.0f);
    // 26 is 2 + 8 + 16; the refused calls above added none of these.
    EXPECT_EQ(mesh->dirty, 26u);
    EXPECT_EQ(SetMeshVertexColor(mesh, 4, 1, 2, 3), 0);
    EXPECT_EQ(SetMeshVertexColor(mesh, -1, 1, 2, 3), 0);
}

TEST_F(FilledMesh, VertexColorReplacesTheWordAndClampsEachComponent) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float red, green, blue;
        uint32_t word;
    };
    // Red goes to the top byte, then green, then blue, and the low byte becomes 0. So (-5, 12.4,
    // 12.6) is clamped and rounded to 0, 12, 13 and packed as 0x000C0D00. NaN counts as 0.
    const Case cases[] = {
        {255, 128, 0, 0xFF800000u}, {300, 0, 0, 0xFF000000u},  // does not spill into a neighbour
        {0, 256, 0, 0x00FF0000u},   {0, 0, 1000, 0x0000FF00u},       {-5, 12.4f, 12.6f, 0x000C0D00u},
        {nan, 1, 2, 0x00010200u},   {0.5f, 1.5f, 2.5f, 0x00020200u},  // nearest, ties to even
    };
    for (const Case &test : cases) {
        mesh->vertices[0].word = 0xFF;  // influence count and outcode are replaced too
        EXPECT_EQ(SetMeshVertexColor(mesh, 0, test.red, test.green, test.blue), 1);
        EXPECT_EQ(mesh->vertices[0].word, test.word) << test.red << " " << test.green << " " << test.blue;
    }
}

TEST_F(FilledMesh, TriangleRefusals) {
    struct Case {
        int32_t index, a, b, c;
    };
    // Covers polygon indices outside 0 to 2, triangles that name a vertex twice, and vertices
    // outside 0 to 3.
    const Case refused[] = {
        {3, 0, 1, 2}, {-1, 0, 1, 2}, {0, 0, 1, 1}, {0, 2, 1, 2}, {0, 0, 0, 1}, {0, 0, 1, 4}, {0, -1, 1, 2},
    };
    mesh->dirty = 0;
    for (const Case &test : refused) {
        EXPECT_EQ(SetMeshTriPolygon(mesh, test.index, test.a, test.b, test.c, 0, 0), 0)
            << test.index << ": " << test.a << " " << test.b << " " << test.c;
    }
    // A refusal has to come before any write, so neither the dirty bits nor the polygon flags have
    // changed.
    EXPECT_EQ(mesh->dirty, 0u);
    EXPECT_EQ(mesh->polygons[0].flags, 0u);
}

TEST_F(FilledMesh, TriangleIsStoredReversedWithDefaultMaterialsAndFlags) {
    mesh->dirty = 0;
    // The corners 0, 1, 2 are stored as 2, 1, 0, so code that reads the stored polygon meets the
    // caller's vertices in reverse.
    ASSERT_EQ(SetMeshTriPolygon(mesh, 1, 0, 1, 2, 0xABCDEF, 5), 1);
    const MeshPolygon &polygon = mesh->polygons[1];
    EXPECT_EQ(polygon.vertexIndex[0], 2u);
    EXPECT_EQ(polygon.vertexIndex[1], 1u);
    EXPECT_EQ(polygon.vertexIndex[2], 0u);
    // Group 5 sits from bit 12 up and adds 0x5000, which makes 0x705E47.
    EXPECT_EQ(polygon.flags, 0x700E47u | (5u << 12));
    EXPECT_EQ(polygon.frontMaterial, &mesh->defaultMaterial);
    EXPECT_EQ(polygon.backMaterial, &mesh->defaultMaterial);
    EXPECT_EQ(mesh->dirty, 28u);
}

TEST_F(FilledMesh, SmoothingGroupsOutsideTheFiveBitsSetNothing) {
    // Only 0 to 31 fit the field. 32 follows 31 on the same polygon, so reading 0 shows that the
    // old group was cleared and not kept.
    const struct {
        int32_t group;
        uint32_t bits;
    } cases[] = {{0, 0}, {31, 31u << 12}, {32, 0}, {-1, 0}, {1000, 0}};
    for (const auto &test : cases) {
        ASSERT_EQ(SetMeshTriPolygon(mesh, 0, 0, 1, 2, 0, test.group), 1);
        EXPECT_EQ(mesh->polygons[0].flags & 0x1F000u, test.bits) << test.group;
    }
}

TEST_F(FilledMesh, QuadIsTwoTrianglesWithTheDiagonalHidden) {
    EXPECT_EQ(SetMeshQuadPolygon(mesh, 2, 0, 1, 2, 3, 0, 0), 0);  // its second triangle would not exist
    EXPECT_EQ(SetMeshQuadPolygon(mesh, -1, 0, 1, 2, 3, 0, 0), 0);
    EXPECT_EQ(SetMeshQuadPolygon(mesh, 0, 0, 1, 2, 2, 0, 0), 0);
    EXPECT_EQ(SetMeshQuadPolygon(mesh, 0, 0, 1, 2, 4, 0, 0), 0);
    // A quad takes the given index and the next one, here polygons 1 and 2.
    ASSERT_EQ(SetMeshQuadPolygon(mesh, 1, 0, 1, 2, 3, 0, 7), 1);
    const MeshPolygon &first = mesh->polygons[1];
    const MeshPolygon &second = mesh->polygons[2];
    EXPECT_EQ(first.vertexIndex[0], 3u);  // d, b, a
    EXPECT_EQ(first.vertexIndex[1], 1u);
    EXPECT_EQ(first.vertexIndex[2], 0u);
    EXPECT_EQ(second.vertexIndex[0], 3u);  // d, c, b
    EXPECT_EQ(second.vertexIndex[1], 2u);
    EXPECT_EQ(second.vertexIndex[2], 1u);
    // A plain triangle has 0xE00 in these bits. The first half lacks 0x200 and the second 0x800,
    // each for its side between b and d: corners 0 and 1 in the first, corners 2 and 0 in the
    // second.
    EXPECT_EQ(first.flags, 0x700C47u | (7u << 12));
    EXPECT_EQ(second.flags, 0x700647u | (7u << 12));
    EXPECT_EQ(first.backMaterial, &mesh->defaultMaterial);
    EXPECT_EQ(second.frontMaterial, &mesh->defaultMaterial);
}

TEST_F(FilledMesh, TextureCoordinatesFollowTheStoredOrder) {
    SetMeshTriPolygon(mesh, 0, 0, 1, 2, 0, 0);
    // The pairs are given for a, b and c, but must land on the reversed corners, so the last pair
    // goes to corner 0.
    SetMeshTriTexCoords(mesh, 0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f);
    const MeshPolygon &polygon = mesh->polygons[0];
    EXPECT_EQ(polygon.corners[0].u0, 0.5f);  // vertex c, stored first
    EXPECT_EQ(polygon.corners[0].v0, 0.6f);
    EXPECT_EQ(polygon.corners[1].u0, 0.3f);
    EXPECT_EQ(polygon.corners[2].v0, 0.2f);
    // Setting coordinates also turns on these four flag bits, which a new triangle does not have.
    EXPECT_EQ(polygon.flags & 0x7800000u, 0x7800000u);

    SetMeshQuadPolygon(mesh, 1, 0, 1, 2, 3, 0, 0);
    // The pairs are a (1, 2), b (3, 4), c (5, 6) and d (7, 8); b and d are written into both
    // halves.
    SetMeshQuadTexCoords(mesh, 1, 1, 2, 3, 4, 5, 6, 7, 8);
    const MeshPolygon &first = mesh->polygons[1];   // d, b, a
    const MeshPolygon &second = mesh->polygons[2];  // d, c, b
    EXPECT_EQ(first.corners[0].u0, 7.0f);
    EXPECT_EQ(first.corners[1].u0, 3.0f);
    EXPECT_EQ(first.corners[2].v0, 2.0f);
    EXPECT_EQ(second.corners[0].v0, 8.0f);
    EXPECT_EQ(second.corners[1].u0, 5.0f);
    EXPECT_EQ(second.corners[2].v0, 4.0f);
    EXPECT_EQ(second.flags & 0x7800000u, 0x7800000u);

    const MeshPolygon before = mesh->polygons[2];
    SetMeshTriTexCoords(mesh, 3, 9, 9, 9, 9, 9, 9);
    // Index 2 exists, but a quad there would need polygon 3, so the call must leave polygon 2 as
    // it was.
    SetMeshQuadTexCoords(mesh, 2, 9, 9, 9, 9, 9, 9, 9, 9);
    EXPECT_EQ(mesh->polygons[2].corners[0].u0, before.corners[0].u0);
}

TEST(AddFunctions, GrowAnEmptyMeshOneElementAtATime) {
    Mesh *mesh = CreateMesh(0, 0, 0);
    ASSERT_NE(mesh, nullptr);
    mesh->dirty = 0;
    EXPECT_EQ(AddMeshVertex(mesh, 1, 2, 3), 1);
    EXPECT_EQ(mesh->dirty, 26u);
    EXPECT_EQ(AddMeshVertex(mesh, 4, 5, 6), 1);
    EXPECT_EQ(AddMeshVertex(mesh, 7, 8, 9), 1);
    EXPECT_EQ(mesh->vertexCount, 3);
    EXPECT_EQ(mesh->vertices[1].modelPosition.y, 5.0f);
    // A vertex added by growth must start with a cleared word, not with whatever the new memory
    // held.
    EXPECT_EQ(mesh->vertices[2].word, 0u);

    EXPECT_EQ(AddMeshTriPolygon(mesh, 0, 1, 2, 0, 3), 1);
    EXPECT_EQ(mesh->polygonCount, 1);
    EXPECT_EQ(mesh->subtreePolygonCount, 0);  // counted once the mesh is packed
    EXPECT_EQ(mesh->polygons[0].vertexIndex[0], 2u);
    // A triangle the setter refuses is not appended: the mesh stays valid.
    EXPECT_EQ(AddMeshTriPolygon(mesh, 0, 1, 1, 0, 0), 0);
    // Only vertices 0 to 2 exist at this point, so 3 is out of range. Vertices have to be added
    // before the triangles that use them.
    EXPECT_EQ(AddMeshTriPolygon(mesh, 0, 1, 3, 0, 0), 0);
    EXPECT_EQ(mesh->polygonCount, 1);
    EXPECT_EQ(AddMeshTriPolygon(mesh, 2, 1, 0, 0, 0), 1);
    EXPECT_EQ(mesh->polygonCount, 2);
    EXPECT_EQ(mesh->polygons[0].vertexIndex[0], 2u);  // earlier triangles survive the growth
    DeleteMesh(mesh);
}

TEST(ConstantEntries, ReturnOne) {
    Mesh *mesh = CreateMesh(3, 1, 0);
    // The result is 1 whatever the arguments: vertex 3 is not in a mesh of three, and the polygon
    // count checked below stays 1.
    EXPECT_EQ(AddMeshQuadPolygon(mesh, 0, 1, 2, 3, 0, 0), 1);
    EXPECT_EQ(AssignVertexInfluence(mesh, 0, 0, 1.0f), 1);
    EXPECT_EQ(CheckWeightedVertices(mesh), 1);
    EXPECT_EQ(IsEngine3DTrueColor(), 1);
    EXPECT_EQ(mesh->polygonCount, 1);
    DeleteMesh(mesh);
}

}  // namespace
