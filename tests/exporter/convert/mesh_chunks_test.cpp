// MSH chunks of rigid meshes: golden bytes, baked transforms, corner order, index widths, face flags,
// materials, parent links and the key block, read back through kirocheck.
#include "mesh_fixture.h"

#include <bit>
#include <cmath>

#include "animation/key_track.h"
#include "reader/check.h"

namespace meshes_test {
namespace {

// Little-endian bytes written field by field, the way the chunk layout lists them.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes &U8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // The low byte goes first: 0x1234 is stored as 34 12. U32 splits its value the same way, so
    // the tag 0x0148534D comes out as 4D 53 48 01.
    Bytes &U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
    Bytes &U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    // The float's bit pattern is copied without rounding, so 1.0f becomes 00 00 80 3F and an exact
    // comparison of the bytes is possible.
    Bytes &F32(float v) { return U32(std::bit_cast<uint32_t>(v)); }
    // Neither a length nor a terminating zero is written; the caller puts the length byte in
    // front, as in U8(3).Text("Tri").
    Bytes &Text(const char *s) {
        for (; *s; ++s) U8(static_cast<uint8_t>(*s));
        return *this;
    }
};

// The casts are unchecked, so the node must hold a TriObject directly, not a derived object with
// modifiers. The faces stay as they were, so their corners must still lie below the new vertex
// count.
void SetVerts(INode *node, std::vector<Point3> points) {
    Mesh &mesh = static_cast<TriObject *>(node->GetObjectRef())->GetMesh();
    mesh.setNumVerts(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) mesh.setVert(static_cast<int>(i), points[i]);
}
Mesh &HostMesh(INode *node) { return static_cast<TriObject *>(node->GetObjectRef())->GetMesh(); }

// Matrix3(1) is the identity, so nothing but the translation row differs from it.
Matrix3 Translation(float x, float y, float z) {
    Matrix3 m(1);
    m.SetTrans(Point3(x, y, z));
    return m;
}

using MshFile = MeshTest;

TEST_F(MshFile, TriangleMatchesGoldenBytes) {
    // Three different offsets make a wrong axis order visible: host (1, 2, 3) has to come out as
    // (1, 3, 2).
    INode *node = scene.AddMesh("Tri", 3, 1).World(Translation(1.0f, 2.0f, 3.0f)).WireColor(0x00332211);
    SetVerts(node, {Point3(0.0f, 0.0f, 0.0f), Point3(1.0f, 0.0f, 0.0f), Point3(0.0f, 1.0f, 0.0f)});
    Record();
    NodeRecord *record = Node("Tri");
    const WrittenChunk chunk = WriteChunk(record);
    ASSERT_EQ(chunk.result, 1);

    Bytes expected;
    // The size 107 counts the whole chunk: 20 bytes of object header, 40 for colour, counts,
    // position and rotation, 4 for the name, 36 for three vertices and 7 for the face. The link
    // 0xFFFF means no parent.
    expected.U32(0x0148534D).U32(107).U32(0).U16(static_cast<uint16_t>(record->nodeIndex)).U16(0).U32(0xFFFF);
    // The wire colour changes its byte order, 0x00332211 to 0x00112233. Then come the vertex and
    // face counts, the position with y and z exchanged, and the identity rotation.
    expected.U32(0x00112233).U32(3).U32(1).F32(1).F32(3).F32(2).F32(0).F32(0).F32(0).F32(1);
    expected.U8(3).Text("Tri");
    // The vertices lack the node's translation, which is in the position field already. The third
    // one, host (0, 1, 0), turns into (0, 0, 1).
    expected.F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).F32(0).F32(0).F32(1);
    // The top byte 0xFF says the face has no material slot, and the 8 is smoothing value 1 shifted
    // up by three bits. With three vertices each corner index takes a single byte.
    expected.U32(0xFF0FFE08).U8(0).U8(1).U8(2);
    EXPECT_EQ(chunk.bytes, expected.b);
}

TEST_F(MshFile, WholeMeshFileReadsBack) {
    scene.AddMesh("Box", 8, 12);
    Record();
    FileHeaderState header;
    OutputFile &file = utility.context.outputFile;
    ASSERT_TRUE(BeginExportFile(file, Win32Path("box.msh").c_str(), Tag::MSH, HDR_BASE, header));
    ASSERT_EQ(ExportMeshChunk(Node("Box"), 0), 1);
    // The chunk is counted after it was written and before FinishExportFile takes the same header
    // state; a count added later would miss the finished file.
    CountChunk(header, HDR_MESH);
    ASSERT_TRUE(FinishExportFile(file, header));
    const kiro::reader::CheckResult check = kiro::reader::CheckBytes(ReadBack("box.msh"));
    ASSERT_TRUE(check.ok) << check.message;
    ASSERT_EQ(check.frame->chunks.size(), 1u);
    EXPECT_TRUE(check.frame->chunks[0].bodyChecked);
}

// Baked vertices equal the host's own transform of each point without its translation, in system axes;
// the rotation field stays the identity and the translation is the position.
TEST_F(MshFile, TransformIsBakedIntoVertices) {
    struct Case {
        const char *name;
        Matrix3 tm;
        // True when the matrix has a negative determinant; the corners are then expected in
        // reverse order.
        bool mirrored;
    };
    // A quarter turn about host z. The translation is set after the turn, so it stays (4, 5, 6)
    // and is not turned itself.
    Matrix3 rotated = RotateZMatrix(1.5707964f);
    rotated.SetTrans(Point3(4.0f, 5.0f, 6.0f));
    // Points are row vectors, so the left factor acts first: scaling before turning keeps the rows
    // at right angles, unlike the sheared case with its factors the other way round.
    Matrix3 scaled = ScaleMatrix(Point3(2.0f, 3.0f, 4.0f)) * RotateXMatrix(0.5f);
    const Matrix3 mirrored = ScaleMatrix(Point3(-1.0f, 1.0f, 1.0f)) * RotateZMatrix(0.7f);
    // A turn under a non-uniform scale: the rows are no longer at right angles.
    const Matrix3 sheared = RotateXMatrix(0.7853982f) * ScaleMatrix(Point3(1.0f, 1.0f, 2.0f));
    const Case cases[] = {{"Rotated", rotated, false},
                          {"Scaled", scaled, false},
                          {"Mirrored", mirrored, true},
                          {"Sheared", sheared, false}};
    for (const Case &c : cases) {
        INode *node = scene.AddMesh(c.name, 3, 1).World(c.tm);
        SetVerts(node, {Point3(1.0f, 0.0f, 0.0f), Point3(0.0f, 2.0f, 0.0f), Point3(0.5f, 0.25f, 3.0f)});
        HostMesh(node).faces[0].setVerts(0, 1, 2);
    }
    // One recording after the loop covers the four nodes; Node() finds a node by name among the
    // recorded ones, so it has to come before the lookups.
    Record();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        INode *node = Node(c.name)->node;
        const WrittenChunk chunk = WriteChunk(Node(c.name));
        ASSERT_EQ(chunk.result, 1);
        const Matrix3 tm = node->GetObjTMAfterWSM(0);
        const Point3 t = tm.GetTrans();
        EXPECT_EQ(chunk.body.position, (std::array<float, 3>{t.x, t.z, t.y}));
        EXPECT_EQ(chunk.body.rotation, (std::array<float, 4>{0, 0, 0, 1}));
        for (int i = 0; i < 3; ++i) {
            // Multiplying by the full matrix adds the translation, and subtracting t takes it out
            // again, leaving the turned and scaled offset that the chunk stores.
            const Point3 w = HostMesh(node).verts[i] * tm - t;
            EXPECT_NEAR(chunk.body.vertices[i][0], w.x, 1e-5f);
            EXPECT_NEAR(chunk.body.vertices[i][1], w.z, 1e-5f);
            EXPECT_NEAR(chunk.body.vertices[i][2], w.y, 1e-5f);
        }
        // Mirroring turns a face inside out. Writing the corners as 2, 1, 0 reverses the winding
        // and keeps the outer side outside.
        const std::array<uint32_t, 3> corners =
            c.mirrored ? std::array<uint32_t, 3>{2, 1, 0} : std::array<uint32_t, 3>{0, 1, 2};
        EXPECT_EQ(chunk.body.faces[0].vertices, corners);
    }
}

// A node under the scene root is placed by its object transform (a moved pivot shows), a child at its
// pivot; the geometry of both keeps its object offset, so vertex plus position is the host's world vertex.
TEST_F(MshFile, ObjectOffsetsKeepTheGeometryInPlace) {
    INode *top = scene.AddMesh("Top", 3, 1).World(Translation(1.0f, 0.0f, 0.0f));
    top->SetObjOffsetTM(Translation(0.0f, 0.5f, 0.0f));
    INode *child = scene.AddMesh("Child", 3, 1).Under(top).Local(Translation(0.0f, 0.0f, 2.0f));
    child->SetObjOffsetTM(Translation(0.0f, 0.5f, 0.0f));
    Record();
    // The object offset is part of this position: (1, 0, 0) plus (0, 0.5, 0) is host (1, 0.5, 0),
    // or (1, 0, 0.5) in system axes.
    EXPECT_EQ(WriteChunk(Node("Top")).body.position, (std::array<float, 3>{1, 0, 0.5f}));
    const WrittenChunk written = WriteChunk(Node("Child"));
    // The child's pivot is (1, 0, 0) plus (0, 0, 2), in system axes (1, 2, 0). Its own offset of
    // 0.5 is missing here and must therefore be in the vertices, which the loop checks.
    EXPECT_EQ(written.body.position, (std::array<float, 3>{1, 2, 0}));
    for (int i = 0; i < 3; ++i) {
        const Point3 world = HostMesh(child).verts[i] * child->GetObjectTM(0);
        EXPECT_NEAR(written.body.vertices[i][0] + written.body.position[0], world.x, 1e-5f);
        EXPECT_NEAR(written.body.vertices[i][1] + written.body.position[1], world.z, 1e-5f);
        EXPECT_NEAR(written.body.vertices[i][2] + written.body.position[2], world.y, 1e-5f);
    }
}

TEST_F(MshFile, IndexWidthsFollowTheirOwnCounts) {
    struct Case {
        int vertices;
        int texVertices;
        int width;
        int texWidth;
    };
    // The width follows the count, not the highest index: 256 vertices need no index above 255,
    // yet take two bytes. Each row gives vertices and texture vertices different widths, so using
    // one count for both would fail.
    const Case cases[] = {{255, 256, 1, 2}, {256, 255, 2, 1}, {65535, 65536, 2, 4}, {65536, 3, 4, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.vertices);
        const std::string name = "M" + std::to_string(c.vertices);
        INode *node = scene.AddMesh(name, c.vertices, 2);
        Mesh &mesh = HostMesh(node);
        // The highest index is used on purpose, since a width that is too small would cut it off.
        // Face 1 is the one checked, so a wrong stride after face 0 shows as well.
        mesh.faces[1].setVerts(c.vertices - 1, c.vertices - 2, 0);
        mesh.setNumTVerts(c.texVertices);
        mesh.tvFace[1].setTVerts(c.texVertices - 1, 0, 1);
    }
    Record();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.vertices);
        const WrittenChunk chunk = WriteChunk(Node(("M" + std::to_string(c.vertices)).c_str()));
        ASSERT_EQ(chunk.result, 1);
        EXPECT_EQ(chunk.flags, MSH_TEXTURED);
        EXPECT_EQ(chunk.body.indexWidth, c.width);
        EXPECT_EQ(chunk.body.texIndexWidth, c.texWidth);
        EXPECT_EQ(chunk.body.faces[1].vertices,
                  (std::array<uint32_t, 3>{uint32_t(c.vertices - 1), uint32_t(c.vertices - 2), 0}));
        EXPECT_EQ(chunk.body.faces[1].texVertices, (std::array<uint32_t, 3>{uint32_t(c.texVertices - 1), 0, 1}));
    }
}

TEST_F(MshFile, FaceSmoothingValues) {
    struct Case {
        uint32_t groups;
        uint32_t value;
    };
    // The value is the number of the lowest set bit: 0x3 gives 0 and 0x10 gives 4. A face in no
    // group gets 1, the same value as group bit 0x2.
    const Case cases[] = {{0x0, 1}, {0x1, 0}, {0x2, 1}, {0x3, 0}, {0x80000000u, 31}, {0x10, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.groups);
        EXPECT_EQ(FaceSmoothingValue(c.groups), c.value);
    }
    INode *node = scene.AddMesh("Smooth", 3, 3);
    HostMesh(node).faces[0].setSmGroup(0x2);
    HostMesh(node).faces[1].setSmGroup(0x3);
    HostMesh(node).faces[2].setSmGroup(0x100);
    Record();
    const WrittenChunk chunk = WriteChunk(Node("Smooth"));
    // The smoothing value sits from bit 3 upwards: 1 gives 0x08, 0 gives 0x00, and group 0x100 has
    // value 8 and gives 0x40.
    EXPECT_EQ(chunk.body.faces[0].flags, 0xFF0FFE08u);
    EXPECT_EQ(chunk.body.faces[1].flags, 0xFF0FFE00u);
    EXPECT_EQ(chunk.body.faces[2].flags, 0xFF0FFE40u);
}

TEST_F(MshFile, TextureVerticesAreFlippedAndFacesCarryTheTextureBit) {
    INode *node = scene.AddMesh("Uv", 3, 1);
    node->SetBackCull(TRUE);
    Mesh &mesh = HostMesh(node);
    mesh.setNumTVerts(2);
    mesh.setTVert(0, UVVert(0.25f, 0.75f, 9.0f));
    mesh.setTVert(1, UVVert(1.0f, 0.0f, 0.0f));
    mesh.tvFace[0].setTVerts(1, 0, 1);
    Record();
    const WrittenChunk chunk = WriteChunk(Node("Uv"));
    EXPECT_EQ(chunk.flags, MSH_BACK_CULL | MSH_TEXTURED);
    // v is stored as 1 - v, so 0.75 becomes 0.25 and 0 becomes 1. The third host coordinate, 9,
    // has no place in the chunk.
    EXPECT_EQ(chunk.body.texVertices, (std::vector<std::array<float, 2>>{{0.25f, 0.25f}, {1.0f, 1.0f}}));
    EXPECT_EQ(chunk.body.faces[0].flags, 0xFF0FFE09u);
}

// Face slots are the file indices of the materials written; a multi-material picks by id modulo its
// size; a face without a written material gets 0xFF.
TEST_F(MshFile, FaceMaterialSlots) {
    Mtl *red = scene.AddMaterial("Red");
    Mtl *green = scene.AddMaterial("Green");
    Mtl *blue = scene.AddMaterial("Blue");
    Mtl *multi = scene.AddMultiMaterial("Multi", {red, green, nullptr});
    // With three sub-materials, id 4 picks entry 1 (green), 0 picks red, 2 picks the empty entry
    // and 3 wraps round to red. The expected slots 2, 5, 0xFF, 5 follow from the file indices
    // given below.
    scene.AddMesh("Multi", 3, 4, {4, 0, 2, 3}).WithMaterial(multi);
    scene.AddMesh("Plain", 3, 1).WithMaterial(blue);
    scene.AddMesh("Bare", 3, 1);
    Record();
    // The file indices are set by hand because no material is written in this test. It must follow
    // Record(), which fills the table searched here; blue is left without an index.
    SetMaterialFileIndex(utility.materials, FindRecordIndex(utility.materials, red), 5);
    SetMaterialFileIndex(utility.materials, FindRecordIndex(utility.materials, green), 2);
    const WrittenChunk multiChunk = WriteChunk(Node("Multi"));
    std::vector<uint32_t> slots;
    for (const auto &face : multiChunk.body.faces) slots.push_back(face.flags >> 24);
    EXPECT_EQ(slots, (std::vector<uint32_t>{2, 5, 0xFF, 5}));
    EXPECT_EQ(WriteChunk(Node("Plain")).body.faces[0].flags >> 24, 0xFFu);  // blue not written
    EXPECT_EQ(WriteChunk(Node("Bare")).body.faces[0].flags, 0xFF0FFE08u);
}

TEST_F(MshFile, LinkNamesAParentMeshOrDummyOnly) {
    INode *dummy = scene.AddDummy("Dummy");
    INode *mesh = scene.AddMesh("Parent", 3, 1);
    INode *light = scene.AddLight("Lamp");
    scene.AddMesh("UnderDummy", 3, 1).Under(dummy);
    scene.AddMesh("UnderMesh", 3, 1).Under(mesh);
    scene.AddMesh("UnderLight", 3, 1).Under(light);
    Record();
    EXPECT_EQ(WriteChunk(Node("UnderDummy")).link, static_cast<uint32_t>(Node("Dummy")->nodeIndex));
    EXPECT_EQ(WriteChunk(Node("UnderMesh")).link, static_cast<uint32_t>(Node("Parent")->nodeIndex));
    // A light is no valid link target, so the child is written as if it had no parent.
    EXPECT_EQ(WriteChunk(Node("UnderLight")).link, 0xFFFFu);
    EXPECT_EQ(WriteChunk(Node("Parent")).link, 0xFFFFu);
}

// A .msh chunk carries neither block; a scene chunk carries the node's own key track.
TEST_F(MshFile, KeyBlockOnlyWhenWantedAndTracked) {
    scene.AddMesh("Moving", 3, 1);
    Record();
    NodeRecord *record = Node("Moving");
    KeyTrack *track = CreateKeyTrack(record);
    AddListElement(&utility.nodeTracks, track);
    // The track is the first one in the list, so its index is 0. The record refers to tracks by
    // index, and the list's tracks are released in TearDown.
    record->keyTrack[KEY_TRACK_NODE] = 0;
    KeyRecord *key = InsertKeyRecord(0, track);
    key->flags = 1;
    key->position = Vector3{1, 2, 3};

    utility.KeyTracksWanted = 0;
    EXPECT_EQ(WriteChunk(record).flags, 0u);
    utility.KeyTracksWanted = 1;
    // Cleared first, so that the sampled-keys bit found afterwards must come from this write. It
    // is cleared again at the end because the utility is shared between tests.
    utility.fileHeader.flags = 0;
    const WrittenChunk chunk = WriteChunk(record);
    EXPECT_EQ(chunk.flags, MSH_KEY_BLOCK);
    ASSERT_EQ(chunk.body.keys.keys.size(), 1u);
    EXPECT_NE(utility.fileHeader.flags & HDR_SAMPLED_KEYS, 0u);
    utility.fileHeader.flags = 0;
}

TEST_F(MshFile, UnconvertibleNodeWritesNothing) {
    scene.AddUnconvertible("Shape");
    Record();
    // The record is made by hand with just its node set, and the chunk writer has to refuse it
    // before the first byte, the object header included.
    NodeRecord record{};
    record.node = scene.Root()->GetChildNode(0);
    const WrittenChunk chunk = WriteChunk(&record);
    EXPECT_EQ(chunk.result, 0);
    EXPECT_TRUE(chunk.bytes.empty());
}

}  // namespace
}  // namespace meshes_test
