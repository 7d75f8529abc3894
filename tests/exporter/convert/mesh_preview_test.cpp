// Preview meshes of rigid nodes: the engine fields a fixture node gives, per-face materials, the cull
// mode, the scene bounds, the key track, and nodes that give no engine mesh.
#include "mesh_fixture.h"

#include "ui/preferences.h"

namespace meshes_test {
namespace {

using MeshPreview = MeshTest;

TEST_F(MeshPreview, RigidMeshFields) {
    Mtl *red = scene.AddMaterial("Red");
    // The name is longer than the 31 characters that the engine mesh keeps, so the cut is tested
    // as well.
    INode *node =
        scene.AddMesh("A rather long mesh name of forty chars", 4, 2, {0, 0}).WithMaterial(red).WireColor(0x00332211);
    Mesh &host = static_cast<TriObject *>(node->GetObjectRef())->GetMesh();
    host.setVert(0, Point3(0.0f, 0.0f, 0.0f));
    host.setVert(1, Point3(1.0f, 0.0f, 0.0f));
    host.setVert(2, Point3(0.0f, 1.0f, 0.0f));
    host.setVert(3, Point3(0.0f, 0.0f, 1.0f));
    host.faces[0].setVerts(0, 1, 2);
    host.faces[1].setVerts(0, 2, 3);
    host.faces[1].setSmGroup(0x4);
    host.setNumTVerts(1);
    host.setTVert(0, UVVert(0.25f, 0.75f, 0.0f));
    Matrix3 tm(1);
    tm.SetTrans(Point3(1.0f, 2.0f, 3.0f));
    node->SetNodeTM(0, tm);
    node->SetVisibility(0, 0.0f);
    Record();
    StartEngine();
    Material *sceneMaterial = CreateMaterial(nullptr);
    // This is the first material in the main scene and so has index 0 there. File index 0, given
    // to red on the next line, therefore leads the faces to it.
    AssignMaterialToScene(utility.context.mainScene, sceneMaterial);
    SetMaterialFileIndex(utility.materials, FindRecordIndex(utility.materials, red), 0);
    // The bounds start inverted, minimum above maximum, so that the first mesh sets both of them
    // whatever its position.
    utility.context.sceneMin = Vector3{100, 100, 100};
    utility.context.sceneMax = Vector3{-100, -100, -100};

    NodeRecord *record = Node("A rather long mesh name of forty chars");
    // The second argument chooses the target: 1 builds the engine mesh for the preview, 0 writes
    // the chunk to the open file.
    ASSERT_EQ(ExportMeshChunk(record, 1), 1);
    auto *mesh = static_cast<EngineMesh *>(record->engineObject);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(utility.currentMesh, mesh);
    EXPECT_EQ(std::string(mesh->name), std::string(record->name).substr(0, 31));
    EXPECT_EQ(mesh->kind, MeshKindRigid);
    EXPECT_EQ(mesh->vertexCount, 4);
    EXPECT_EQ(mesh->polygonCount, 2);
    EXPECT_EQ(GetMeshDefaultMaterial(mesh), &mesh->defaultMaterial);
    EXPECT_EQ(mesh->vertices[3].modelPosition.y, 1.0f);  // host z is the system's y
    EXPECT_EQ(mesh->vertices[2].modelPosition.z, 1.0f);
    // The translation is in the last column with y and z exchanged, so host (1, 2, 3) reads 1, 3,
    // 2 down the rows.
    EXPECT_EQ(mesh->modelMatrix.m[0][3], 1.0f);
    EXPECT_EQ(mesh->modelMatrix.m[1][3], 3.0f);
    EXPECT_EQ(mesh->modelMatrix.m[2][3], 2.0f);
    EXPECT_EQ(mesh->modelMatrix.m[0][0], 1.0f);
    EXPECT_EQ(GetMeshCullMode(mesh), static_cast<uint32_t>(MeshCullBoth));  // the node does not cull back faces

    const MeshPolygon &first = mesh->polygons[0];
    // The back side bit is masked out and left untested. The face is in no smoothing group, so its
    // value 1 appears at bit 12; the second face, with group 0x4, has value 2 there.
    EXPECT_EQ(first.flags & ~static_cast<uint32_t>(PolygonFlagBackSide), 0x700E47u | 0x7800000u | 1u << 12);
    EXPECT_EQ(mesh->polygons[1].flags & PolygonSmoothingMask, 2u << 12);
    EXPECT_EQ((std::vector<uint32_t>(first.vertexIndex, first.vertexIndex + 3)), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(first.corners[1].u0, 0.25f);
    EXPECT_EQ(first.corners[1].v0, 0.25f);
    EXPECT_EQ(first.frontMaterial, sceneMaterial);
    EXPECT_EQ(first.backMaterial, sceneMaterial);
    EXPECT_NE(mesh->box, nullptr);

    // The bounds are in world space and system axes: the vertices span 0 to 1 on each axis and the
    // position is (1, 3, 2), giving a smallest x of 1 and largest y and z of 4 and 3.
    EXPECT_EQ(utility.context.sceneMin.x, 1.0f);
    EXPECT_EQ(utility.context.sceneMax.y, 4.0f);
    EXPECT_EQ(utility.context.sceneMax.z, 3.0f);

    // The test made no track, so this one comes from the export itself. It also carries the node's
    // zero visibility as the hidden mark.
    ASSERT_EQ(utility.nodeTracks.count, 1);
    EXPECT_EQ(record->keyTrack[KEY_TRACK_NODE], 0);
    EXPECT_EQ(record->keyTrack[KEY_TRACK_TARGET], NO_KEY_TRACK);
    auto *track = static_cast<KeyTrack *>(utility.nodeTracks.items[0]);
    EXPECT_EQ(track->owner, record);
    EXPECT_EQ(track->hidden, 1u);
    EXPECT_EQ(record->hidden, 1);
    EXPECT_EQ(GetListElementIndex(&utility.context.mainScene->meshes, mesh), 0);
}

TEST_F(MeshPreview, FacesWithoutSlotUseTheDefaultMaterialOrTheDepthComplexityOne) {
    Mtl *unwritten = scene.AddMaterial("Unwritten");
    scene.AddMesh("Bare", 3, 1).WireColor(0x000000FF);
    scene.AddMesh("Unwritten", 3, 1).WithMaterial(unwritten);
    scene.AddMesh("Depth", 3, 1);
    Record();
    StartEngine();
    // Neither node has a usable slot: one has no material and the other's material was given no
    // file index. Both fall back to the default material inside their own mesh.
    for (const char *name : {"Bare", "Unwritten"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(ExportMeshChunk(Node(name), 1), 1);
        auto *mesh = static_cast<EngineMesh *>(Node(name)->engineObject);
        EXPECT_EQ(mesh->polygons[0].frontMaterial, GetMeshDefaultMaterial(mesh));
    }
    // The preference is read at export time, so setting it here affects the third mesh alone.
    // TearDown sets it back to 0.
    utility.context.preferences = PREF_DEPTH_COMPLEXITY;
    ASSERT_EQ(ExportMeshChunk(Node("Depth"), 1), 1);
    EXPECT_EQ(static_cast<EngineMesh *>(Node("Depth")->engineObject)->polygons[0].frontMaterial,
              &utility.context.depthComplexityMaterial);
}

TEST_F(MeshPreview, MirroredNodeKeepsItsOutsideAndCullingNodesKeepTheirMode) {
    INode *node = scene.AddMesh("Mirror", 3, 1).World(ScaleMatrix(Point3(1.0f, 1.0f, -1.0f)));
    node->SetBackCull(TRUE);
    Record();
    StartEngine();
    ASSERT_EQ(ExportMeshChunk(Node("Mirror"), 1), 1);
    auto *mesh = static_cast<EngineMesh *>(Node("Mirror")->engineObject);
    const MeshPolygon &p = mesh->polygons[0];
    // One negative scale factor mirrors the mesh, so the corners 0, 1, 2 are stored as 2, 1, 0,
    // the same rule as in the written chunk.
    EXPECT_EQ((std::vector<uint32_t>(p.vertexIndex, p.vertexIndex + 3)), (std::vector<uint32_t>{2, 1, 0}));
    EXPECT_NE(GetMeshCullMode(mesh), static_cast<uint32_t>(MeshCullBoth));
}

// Nodes that give no engine mesh leave nothing behind that later steps could attach to.
TEST_F(MeshPreview, NoEngineMeshNoEngineObject) {
    INode *noFaces = scene.AddMesh("NoFaces", 3, 0);
    scene.AddUnconvertible("Shape");
    StartEngine();
    NodeRecord faceless{};  // the walk records no such node; a record made by hand still must not break
    faceless.node = noFaces;
    NodeRecord *record = &faceless;
    // The address is a marker and must not be followed. The export has to replace it with null
    // even when it fails, or later steps would take it for a mesh.
    record->engineObject = reinterpret_cast<void *>(0x1);  // stale from an earlier build
    EXPECT_EQ(ExportMeshChunk(record, 1), 0);
    EXPECT_EQ(record->engineObject, nullptr);
    EXPECT_EQ(utility.currentMesh, nullptr);
    EXPECT_EQ(utility.nodeTracks.count, 0);
    NodeRecord shape{};
    // Shape was added second and is therefore child 1 of the root.
    shape.node = scene.Root()->GetChildNode(1);
    EXPECT_EQ(ExportMeshChunk(&shape, 1), 0);
    // Checked after both failed exports, so a mesh that was put into the scene before its refusal
    // would be noticed.
    EXPECT_EQ(utility.context.mainScene->meshes.count, 0);
}

}  // namespace
}  // namespace meshes_test
