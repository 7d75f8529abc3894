// ValidateMesh: packing meshes built by the Add functions, normals, box and sphere, and the rule that a
// failure leaves the caller's mesh as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/fast_sqrt.h"
#include "kiro/engine.h"
#include "kiro/qvobject.h"
#include "scene_model_fixtures.h"
#include "vector_length.h"

namespace {

using kiro_test::MakeActiveMesh;

// ValidateMesh is exercised on two sorts of mesh: those created at full size and filled by Set
// calls, which are validated in place, and those grown by Add calls, which are replaced by a new
// packed mesh. After a successful replacement the old pointer is dead and the caller goes on with
// the returned one; after a null return the caller still owns the original. Two helpers check the
// resulting planes and sphere against the vertices. The later tests follow the replacement through
// parents, children, scenes and render buffers.
Mesh *AddBuiltTriangle() {
    Mesh *mesh = CreateMesh(0, 0, 0);
    AddMeshVertex(mesh, 0, 0, 0);
    AddMeshVertex(mesh, 1, 0, 0);
    AddMeshVertex(mesh, 0, 1, 0);
    AddMeshTriPolygon(mesh, 0, 1, 2, 0, 4);
    return mesh;
}

// Every polygon's normal is a unit vector and its plane passes through its three corners.
void ExpectPlanesThroughCorners(const Mesh *mesh) {
    for (int32_t p = 0; p < mesh->polygonCount; ++p) {
        const MeshPolygon &polygon = mesh->polygons[p];
        // The tolerance is wide because the length comes from a table-based square root, not an
        // exact one.
        EXPECT_NEAR(Length(polygon.plane.normal), 1.0, 2e-3) << "polygon " << p;
        for (uint32_t index : polygon.vertexIndex) {
            const Vector3 &v = mesh->vertices[index].modelPosition;
            const Vector3 &n = polygon.plane.normal;
            // A corner v lies on the plane when n.v + d is zero. The sum is done in double so that
            // the check adds little rounding of its own.
            EXPECT_NEAR(double(n.x) * v.x + double(n.y) * v.y + double(n.z) * v.z + polygon.plane.d, 0.0, 1e-3);
        }
    }
}

void ExpectSphereContainsVertices(const Mesh *mesh) {
    // A fatal failure here returns from this helper only; the calling test carries on.
    ASSERT_NE(mesh->sphere, nullptr);
    for (int32_t i = 0; i < mesh->vertexCount; ++i) {
        const Vector3 &v = mesh->vertices[i].modelPosition;
        const Vector3 d{v.x - mesh->sphere->centre.x, v.y - mesh->sphere->centre.y, v.z - mesh->sphere->centre.z};
        // The factor allows for relative error in the radius, and the small constant still leaves
        // some slack when the radius is close to zero.
        EXPECT_LE(Length(d), mesh->sphere->radius * 1.0001 + 1e-6);
    }
}

// The normals and radii use the engine's square-root tables, which the engine builds when it starts.
class Validation : public testing::Test {
protected:
    // Runs once before the first test of the suite. No test here starts the engine, so without
    // these calls the tables would not be filled.
    static void SetUpTestSuite() {
        InitFastRSqrtTable();
        InitFastSqrtTable();
    }
};

TEST_F(Validation, NothingDirtyReturnsTheMeshUntouched) {
    Mesh *mesh = MakeActiveMesh(2);
    mesh->dirty = 1;  // bit 0 is not one that asks for validation
    EXPECT_EQ(ValidateMesh(mesh), mesh);
    // A missing box and sphere show that the call returned before doing any work.
    EXPECT_EQ(mesh->box, nullptr);
    EXPECT_EQ(mesh->sphere, nullptr);
    EXPECT_EQ(mesh->kind, MeshKindNotValidated);
    DeleteMesh(mesh);
}

TEST_F(Validation, PackedMeshIsValidatedInPlace) {
    Mesh *mesh = CreateMesh(4, 2, 0);
    SetMeshVertex(mesh, 0, -1, -2, -3);
    SetMeshVertex(mesh, 1, 4, -2, -3);
    SetMeshVertex(mesh, 2, 4, 5, -3);
    SetMeshVertex(mesh, 3, -1, 5, 6);
    // One quad call fills both polygon slots with triangles. The fourth vertex is lifted to z = 6,
    // so the corners are not in one plane and each triangle needs a plane of its own.
    SetMeshQuadPolygon(mesh, 0, 0, 1, 2, 3, 0, 0);
    ASSERT_EQ(ValidateMesh(mesh), mesh);
    EXPECT_EQ(mesh->flags & MeshFlagActive, MeshFlagActive);
    EXPECT_EQ(mesh->kind, MeshKindRigid);
    EXPECT_EQ(mesh->dirty, 0u);
    ASSERT_NE(mesh->box, nullptr);
    EXPECT_EQ(mesh->box->vertexCount, 8);
    // Each extent is the largest coordinate on its axis: x from -1 and 4, y from -2 and 5, z from
    // -3 and 6.
    EXPECT_EQ(mesh->extentMax.x, 4.0f);
    EXPECT_EQ(mesh->extentMax.y, 5.0f);
    EXPECT_EQ(mesh->extentMax.z, 6.0f);
    EXPECT_GT(mesh->cornerNormalCount, 0);
    ExpectPlanesThroughCorners(mesh);
    ExpectSphereContainsVertices(mesh);

    // Changing a vertex asks for a new box, normals and sphere; the old ones are replaced, not leaked.
    SetMeshVertex(mesh, 3, -1, 5, 9);
    // A packed mesh keeps its address however often it is validated, so pointers to it stay good.
    ASSERT_EQ(ValidateMesh(mesh), mesh);
    EXPECT_EQ(mesh->extentMax.z, 9.0f);
    ExpectPlanesThroughCorners(mesh);
    ExpectSphereContainsVertices(mesh);
    DeleteMesh(mesh);
}

TEST_F(Validation, KindBecomesRigidEvenForASkinnedMesh) {
    Mesh *mesh = MakeActiveMesh(1);
    mesh->kind = MeshKindSkinned;
    ValidateMesh(mesh);
    // Validation overwrites the kind, so a caller who wants a skinned mesh has to set that kind
    // after validating.
    EXPECT_EQ(mesh->kind, MeshKindRigid);
    DeleteMesh(mesh);
}

TEST_F(Validation, DegenerateTriangleInAPackedMeshIsRefusedAndTheMeshKept) {
    Mesh *mesh = CreateMesh(3, 1, 0);
    SetMeshTriPolygon(mesh, 0, 0, 1, 2, 0, 0);
    mesh->polygons[0].vertexIndex[2] = 1;  // reached the array some other way than the setters
    const uint32_t flags = mesh->flags;
    EXPECT_EQ(ValidateMesh(mesh), nullptr);
    EXPECT_EQ(mesh->flags, flags);
    // 30 is binary 11110: bits 1 to 4 are still set after the failure, so a later call tries again
    // instead of returning early.
    EXPECT_EQ(mesh->dirty, 30u);
    EXPECT_EQ(mesh->box, nullptr);
    DeleteMesh(mesh);
}

TEST_F(Validation, AddBuiltMeshIsReplacedByAPackedOne) {
    static QvObject client{};
    Mesh *mesh = AddBuiltTriangle();
    std::strcpy(mesh->name, "Triangle");
    mesh->pivot = Vector3{1, 2, 3};
    mesh->modelMatrix.m[0][3] = 7.0f;
    mesh->userObject = &client;
    // The object is no viewport; the test just compares the address after packing.
    mesh->viewport = reinterpret_cast<Viewport *>(&client);
    Skeleton skeleton{};
    mesh->skeleton = &skeleton;
    SetMaterialColor(&mesh->defaultMaterial, MaterialColorDiffuse, 10, 20, 30);

    Mesh *packed = ValidateMesh(mesh);
    ASSERT_NE(packed, nullptr);
    ASSERT_NE(packed, mesh);  // the old header is gone
    EXPECT_EQ(packed->flags & MeshFlagActive, MeshFlagActive);
    EXPECT_EQ(packed->kind, MeshKindRigid);
    EXPECT_NE(packed->renderQueue, nullptr);
    EXPECT_NE(packed->lights, nullptr);
    EXPECT_EQ(packed->vertexCount, 3);
    EXPECT_EQ(packed->polygonCount, 1);
    EXPECT_EQ(packed->subtreePolygonCount, 1);
    const MeshPolygon &polygon = packed->polygons[0];
    // The material pointers have to be redirected to the new header's own default material. Copied
    // as they were, they would point into the freed old mesh.
    EXPECT_EQ(polygon.frontMaterial, &packed->defaultMaterial);
    EXPECT_EQ(polygon.backMaterial, &packed->defaultMaterial);
    // The corners were given as 0, 1, 2, and the last one is stored first.
    EXPECT_EQ(polygon.vertexIndex[0], 2u);
    // The 4 passed last to AddMeshTriPolygon is kept in bits 12 to 16 of the flags, five bits that
    // hold 0 to 31.
    EXPECT_EQ((polygon.flags >> 12) & 31u, 4u);
    EXPECT_EQ(packed->defaultMaterial.diffuse[1], 20.0f);
    EXPECT_EQ(packed->modelMatrix.m[0][3], 7.0f);
    EXPECT_EQ(packed->userObject, &client);
    EXPECT_EQ(packed->viewport, reinterpret_cast<Viewport *>(&client));
    // What a client set on the mesh is not lost in the repacking.
    EXPECT_STREQ(packed->name, "Triangle");
    EXPECT_EQ(packed->pivot.z, 3.0f);
    EXPECT_EQ(packed->skeleton, &skeleton);
    // Corners given as (0,0,0), (1,0,0), (0,1,0): the normal points down z.
    EXPECT_NEAR(polygon.plane.normal.z, -1.0f, 2e-3);
    EXPECT_NEAR(polygon.plane.d, 0.0f, 1e-6);
    ExpectPlanesThroughCorners(packed);
    ExpectSphereContainsVertices(packed);
    // The skeleton is a local of this test, so the pointer is cleared before DeleteMesh can come
    // across it.
    packed->skeleton = nullptr;
    DeleteMesh(packed);
}

TEST_F(Validation, FailuresLeaveTheAddBuiltMeshWithTheCaller) {
    Mesh *empty = CreateMesh(0, 0, 0);
    EXPECT_EQ(ValidateMesh(empty), nullptr);
    // The mesh is still usable after the refusal: a vertex can be added and validation asked for
    // again.
    AddMeshVertex(empty, 1, 1, 1);
    EXPECT_EQ(ValidateMesh(empty), nullptr);  // vertices but no polygon
    EXPECT_EQ(empty->vertexCount, 1);
    DeleteMesh(empty);

    Mesh *degenerate = AddBuiltTriangle();
    degenerate->polygons[0].vertexIndex[0] = degenerate->polygons[0].vertexIndex[1];
    EXPECT_EQ(ValidateMesh(degenerate), nullptr);
    EXPECT_EQ(degenerate->polygonCount, 1);
    EXPECT_EQ(degenerate->renderQueue, nullptr);  // still an Add-built mesh the client can fix
    // 2 is the index this corner held before, since the triangle's last corner is stored first.
    // With three different corners again, the same mesh validates.
    degenerate->polygons[0].vertexIndex[0] = 2;
    Mesh *fixed = ValidateMesh(degenerate);
    ASSERT_NE(fixed, nullptr);
    // Only the returned mesh is deleted, because the successful call has already disposed of the
    // one passed in.
    DeleteMesh(fixed);
}

TEST_F(Validation, ThePackedMeshTakesTheOldPlaceInItsHierarchyAndScenes) {
    Scene *first = CreateScene();
    Scene *second = CreateScene();
    Mesh *parent = MakeActiveMesh(5);
    AssignMeshToScene(first, parent, 0);
    AssignMeshToScene(second, parent, 0);
    Mesh *built = AddBuiltTriangle();
    Mesh *grandchild = MakeActiveMesh(2);
    kiro_test::BareNode light(NodeTypeLight);
    AttachChildToNode(&built->node, &grandchild->node);
    AttachChildToNode(&built->node, &light.node);
    AttachChildToNode(&parent->node, &built->node);
    // 5 of the parent's own and 2 of the grandchild's, which count even through an unpacked mesh
    // between them.
    ASSERT_EQ(parent->subtreePolygonCount, 7);  // the Add-built triangle is not counted yet

    Mesh *packed = ValidateMesh(built);
    ASSERT_NE(packed, nullptr);
    ASSERT_EQ(parent->node.childCount, 1);
    EXPECT_EQ(parent->node.children[0], &packed->node);
    EXPECT_EQ(packed->node.parent, &parent->node);
    ASSERT_EQ(packed->node.childCount, 2);
    EXPECT_EQ(grandchild->node.parent, &packed->node);
    EXPECT_EQ(light.node.parent, &packed->node);
    // The packed triangle now counts: 1 + 2 = 3 here, and 5 + 3 = 8 for the parent. Both scenes
    // listing the parent must rise to 8 as well.
    EXPECT_EQ(packed->subtreePolygonCount, 3);
    EXPECT_EQ(parent->subtreePolygonCount, 8);
    for (Scene *scene : {first, second}) {
        EXPECT_EQ(scene->totalPolygonCount, 8);
        EXPECT_TRUE(kiro_test::HoldsIdentityOrder(scene->polygonBuffer, 8));
    }
    EXPECT_EQ(packed->renderBuffer, nullptr);  // queued through the scenes' root

    // The light node is a local object, so it leaves the hierarchy before the hierarchy is
    // deleted.
    DetachChildFromNode(&packed->node, &light.node);
    DeleteWholeScene(first);  // deletes the hierarchy
    // Deleting the shared hierarchy through the first scene also takes it out of the second, which
    // would otherwise list freed meshes.
    EXPECT_EQ(second->totalPolygonCount, 0);
    DeleteWholeScene(second);
}

TEST_F(Validation, AnActivatedAddBuiltTopLevelMeshIsReplacedInTheScene) {
    Scene *scene = CreateScene();
    Mesh *built = AddBuiltTriangle();
    // Validation normally sets this flag. Setting it by hand lets a mesh that is not yet packed be
    // listed in a scene.
    built->flags |= MeshFlagActive;
    ASSERT_EQ(AssignMeshToScene(scene, built, 0), built);
    EXPECT_EQ(scene->totalPolygonCount, 0);
    Mesh *packed = ValidateMesh(built);
    ASSERT_NE(packed, nullptr);
    // The scene's entry must be switched to the new header, as the old one no longer exists.
    EXPECT_EQ(SearchMeshByIndex(scene, 0), packed);
    EXPECT_EQ(scene->totalPolygonCount, 1);
    EXPECT_EQ(scene->totalVertexCount, 3);
    EXPECT_EQ(IsMeshAssigned(packed), 1);
    // A mesh listed in a scene is queued through the scene's polygon buffer and gets none of its
    // own.
    EXPECT_EQ(packed->renderBuffer, nullptr);
    DeleteWholeScene(scene);
}

TEST_F(Validation, ALoneAddBuiltRootGetsARenderBufferForItsWholeSubtree) {
    Mesh *built = AddBuiltTriangle();
    Mesh *child = MakeActiveMesh(4);
    AttachChildToNode(&built->node, &child->node);
    Mesh *packed = ValidateMesh(built);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->subtreePolygonCount, 5);
    // No scene lists this root, so it needs its own buffer, with room for its 1 polygon and the
    // child's 4.
    ASSERT_NE(packed->renderBuffer, nullptr);
    EXPECT_TRUE(kiro_test::HoldsIdentityOrder(packed->renderBuffer, 5));
    DeleteMesh(packed);
}

}  // namespace
