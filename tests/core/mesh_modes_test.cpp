// Mode setters over hierarchies: the render-mode rules, the lock rule, cull mode by kind, picking,
// visibility and smoothing groups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kiro/camera.h"
#include "kiro/material.h"
#include "kiro/mesh.h"
#include "kiro/mesh_modes.h"
#include "kiro/node.h"
#include "small_meshes.h"

namespace {

// Checks the mesh mode setters on single meshes and on a chain of root, child and grandchild. The
// hierarchy tests call a setter on one mesh and read the flags of those below it, so they cover
// both the change and the walk through the tree. A locked mesh, a camera, or a kind that ignores
// the cull mode may sit in that chain, and the walk must go on past it. The remaining tests cover
// smoothing groups and plain properties of one mesh.
constexpr uint32_t kRenderAndWire = MeshRenderMask | MeshFlagAntialiasedWire;

struct RenderModeCase {
    uint32_t before;  // render bits and bit 6 before the call
    uint32_t mode;
    uint32_t after;  // render bits and bit 6 after it
};

// Holds a chain three levels deep, so a test can change the middle mesh and see whether the one
// below is still reached.
class MeshModesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = MakeTriangleMesh();
        child = MakeTriangleMesh();
        grandchild = MakeTriangleMesh();
        // A fatal failure here keeps the attach calls below from using a null mesh, and the test
        // body is then not run.
        ASSERT_NE(root, nullptr);
        ASSERT_NE(child, nullptr);
        ASSERT_NE(grandchild, nullptr);
        AttachChildToNode(&root->node, &child->node);
        AttachChildToNode(&child->node, &grandchild->node);
    }
    void TearDown() override { DeleteMesh(root); }  // takes its subtree with it

    Mesh *root = nullptr;
    Mesh *child = nullptr;
    Mesh *grandchild = nullptr;
};

TEST(MeshRenderMode, FollowsTheModeRules) {
    // Each row applies one mode to known bits. Bit 6 follows the mode in every row, even where the
    // render bits stay: mode 0 on antialiased wire leaves plain wire, and 0x40 on solid adds the
    // bit.
    const RenderModeCase cases[] = {
        {MeshRenderMask | MeshFlagAntialiasedWire, 0x300040, MeshRenderWire | MeshFlagAntialiasedWire},
        {MeshRenderMask | MeshFlagAntialiasedWire, 0x300000, MeshRenderWire},
        {MeshRenderMask, 0x100000, MeshRenderPoints},
        {MeshRenderWire, 0x700000, MeshRenderSolid},
        {MeshRenderPoints, 0x800000, MeshRenderMask},  // any texture bit sets every render bit
        {MeshRenderWire, 0x2000000, MeshRenderMask},
        {MeshRenderWire | MeshFlagAntialiasedWire, 0, MeshRenderWire},  // bits stay, bit 6 cleared
        {MeshRenderSolid, 0x40, MeshRenderSolid | MeshFlagAntialiasedWire},
        {MeshRenderSolid, 0x500000, MeshRenderSolid},  // not a mode: the render bits stay
    };
    for (const RenderModeCase &c : cases) {
        Mesh *mesh = MakeTriangleMesh();
        ASSERT_NE(mesh, nullptr);
        // All the other flags are saved first, so the check after the call can show that the
        // setter touched only the render bits and bit 6.
        const uint32_t others = mesh->flags & ~kRenderAndWire;
        mesh->flags = others | c.before;
        SetMeshRenderMode(mesh, c.mode);
        EXPECT_EQ(mesh->flags & kRenderAndWire, c.after) << std::hex << "mode 0x" << c.mode;
        EXPECT_EQ(mesh->flags & ~kRenderAndWire, others) << std::hex << "mode 0x" << c.mode;
        // The mesh getter leaves out bit 6, while GetMaterialRenderMode includes it; code that
        // compares the two has to mask the material's value.
        EXPECT_EQ(GetMeshRenderMode(mesh), c.after & MeshRenderMask);
        DeleteMesh(mesh);
    }
}

TEST_F(MeshModesTest, SettersReachEveryMeshOfTheHierarchy) {
    SetMeshShadeMode(root, MeshShadeFlat);
    SetMeshRenderMode(root, MeshRenderWire);
    for (Mesh *mesh : {root, child, grandchild}) {
        EXPECT_EQ(GetMeshShadeMode(mesh), static_cast<uint32_t>(MeshShadeFlat));
        EXPECT_EQ(GetMeshRenderMode(mesh), static_cast<uint32_t>(MeshRenderWire));
        // Each setter writes the mesh's default material as well, and the two must stay in step.
        EXPECT_EQ(GetMaterialShadeMode(&mesh->defaultMaterial), static_cast<uint32_t>(MeshShadeFlat));
        EXPECT_EQ(GetMaterialRenderMode(&mesh->defaultMaterial) & MeshRenderModeMask,
                  static_cast<uint32_t>(MeshRenderWire));
    }
}

TEST_F(MeshModesTest, LockedMeshKeepsItsModesWhileItsChildrenChange) {
    child->flags |= MeshFlagLocked;
    // Taken after the lock bit is set, so the bit is part of the value the flags must still have
    // at the end.
    const uint32_t lockedFlags = child->flags;
    const uint32_t lockedMaterialFlags = child->defaultMaterial.flags;
    SetMeshShadeMode(root, MeshShadeUnlit);
    SetMeshRenderMode(root, MeshRenderPoints);
    SetMeshCullMode(root, MeshCullBoth);
    HideMesh(root);
    SetMeshPickable(root, 1);
    EXPECT_EQ(child->flags, lockedFlags);
    EXPECT_EQ(child->defaultMaterial.flags, lockedMaterialFlags);
    // The grandchild hangs below the locked mesh and still changes: a lock covers one mesh, not
    // its subtree.
    for (Mesh *mesh : {root, grandchild}) {
        EXPECT_EQ(GetMeshShadeMode(mesh), static_cast<uint32_t>(MeshShadeUnlit));
        EXPECT_EQ(GetMeshRenderMode(mesh), static_cast<uint32_t>(MeshRenderPoints));
        EXPECT_EQ(GetMeshCullMode(mesh), static_cast<uint32_t>(MeshCullBoth));
        // This returns the flag bit itself and not 1, unlike IsMeshPickable on the next line.
        EXPECT_EQ(IsHiddenMesh(mesh), static_cast<uint32_t>(MeshFlagHidden));
        EXPECT_EQ(IsMeshPickable(mesh), 1);
    }
}

TEST_F(MeshModesTest, MeshBelowACameraIsStillReached) {
    const Vector3 eye = {0, 0, 0}, target = {0, 0, 10};
    Camera *camera = CreateCamera(&eye, &target, 0, 60, 10);
    ASSERT_NE(camera, nullptr);
    Mesh *belowCamera = MakeTriangleMesh();
    ASSERT_NE(belowCamera, nullptr);
    AttachChildToNode(&grandchild->node, &camera->node);
    AttachChildToNode(&camera->node, &belowCamera->node);
    // Copied after both attach calls, so the camera's node links are already in it and a later
    // difference can only come from the mode setters.
    unsigned char before[sizeof(Camera)];
    std::memcpy(before, camera, sizeof(Camera));

    SetMeshShadeMode(root, MeshShadeFlat);
    HideMesh(root);
    EXPECT_EQ(GetMeshShadeMode(belowCamera), static_cast<uint32_t>(MeshShadeFlat));
    EXPECT_EQ(IsHiddenMesh(belowCamera), static_cast<uint32_t>(MeshFlagHidden));
    EXPECT_EQ(std::memcmp(before, camera, sizeof(Camera)), 0) << "a camera is not a mesh";

    DeleteCamera(camera);  // detaches belowCamera first
    EXPECT_EQ(belowCamera->node.parent, nullptr);
    // Deleting the camera leaves this mesh alive and without a parent, so root's deletion will not
    // reach it and the test must free it.
    DeleteMesh(belowCamera);
}

TEST_F(MeshModesTest, CullModeChangesRigidMeshesOnly) {
    // Neither of these kinds takes the cull mode, yet the walk must pass through both to reach the
    // grandchild.
    root->kind = MeshKindSkinned;
    child->kind = MeshKindBillboard;
    const uint32_t rootCull = GetMeshCullMode(root);
    const uint32_t childCull = GetMeshCullMode(child);
    // The extra 0x7 covers the shade bits. The grandchild's shade mode is read at the end to show
    // that they were not let through.
    SetMeshCullMode(root, 0x10 | 0x7);  // only the cull bits of the mode count
    EXPECT_EQ(GetMeshCullMode(root), rootCull);
    EXPECT_EQ(GetMeshCullMode(child), childCull);
    EXPECT_EQ(GetMeshCullMode(grandchild), static_cast<uint32_t>(MeshCullBack));
    EXPECT_EQ(GetMeshShadeMode(grandchild), static_cast<uint32_t>(MeshShadeGouraud));
}

// Each value other than 1 comes right after a 1, so a result of 0 means that the flag was cleared
// and not merely never set.
TEST_F(MeshModesTest, PickableOnlyForExactlyOne) {
    const struct {
        int32_t on;
        int32_t pickable;
    } cases[] = {{1, 1}, {2, 0}, {1, 1}, {-1, 0}, {1, 1}, {0, 0}};
    for (const auto &c : cases) {
        SetMeshPickable(root, c.on);
        EXPECT_EQ(IsMeshPickable(root), c.pickable) << c.on;
        EXPECT_EQ(IsMeshPickable(grandchild), c.pickable) << c.on;
    }
}

TEST_F(MeshModesTest, HideAndShowWholeHierarchies) {
    // Hiding starts at the given mesh and goes down, so the root above it stays visible.
    HideMesh(child);
    EXPECT_EQ(IsHiddenMesh(root), 0u);
    EXPECT_EQ(IsHiddenMesh(child), 16384u);
    EXPECT_EQ(IsHiddenMesh(grandchild), 16384u);
    // The lock is set while the mesh is hidden, so the following ShowMesh cannot clear the flag.
    grandchild->flags |= MeshFlagLocked;
    ShowMesh(root);
    EXPECT_EQ(IsHiddenMesh(child), 0u);
    EXPECT_EQ(IsHiddenMesh(grandchild), 16384u) << "a locked mesh keeps its hidden state";
}

TEST(MeshSmoothingGroups, OutOfRangeIndexOrGroupChangesNothing) {
    Mesh *mesh = MakeTriangleMesh(2);
    ASSERT_NE(mesh, nullptr);
    SetMeshFaceSmoothG(mesh, 1, 31);
    EXPECT_EQ(GetMeshFaceSmoothG(mesh, 1), 31);
    EXPECT_EQ(mesh->polygons[1].flags & PolygonSmoothingMask, 31u << PolygonSmoothingShift);
    // Both polygons are saved, so a write that lands on the neighbour of the intended one is
    // caught too.
    const uint32_t before[2] = {mesh->polygons[0].flags, mesh->polygons[1].flags};
    // Groups end at 31 and this mesh has polygons 0 and 1, so each row breaks just one of the two
    // limits.
    const struct { int32_t index, group; } refused[] = {{1, 32}, {1, -1}, {2, 0}, {-1, 3}};
    for (const auto &c : refused) {
        SetMeshFaceSmoothG(mesh, c.index, c.group);
        EXPECT_EQ(mesh->polygons[0].flags, before[0]) << c.index << " " << c.group;
        EXPECT_EQ(mesh->polygons[1].flags, before[1]) << c.index << " " << c.group;
    }
    // Changing 31 to 5 means clearing bits as well as setting them; combining the two with OR
    // would leave 31.
    SetMeshFaceSmoothG(mesh, 1, 5);
    EXPECT_EQ(GetMeshFaceSmoothG(mesh, 1), 5);
    EXPECT_EQ(mesh->polygons[1].flags & ~static_cast<uint32_t>(PolygonSmoothingMask),
              before[1] & ~static_cast<uint32_t>(PolygonSmoothingMask));
    // An index out of range reads as 0, which cannot be told apart from a polygon in group 0.
    EXPECT_EQ(GetMeshFaceSmoothG(mesh, 2), 0);
    EXPECT_EQ(GetMeshFaceSmoothG(mesh, -1), 0);
    DeleteMesh(mesh);
}

TEST(MeshProperties, NameBillboardViewportAndUserObject) {
    Mesh *mesh = MakeTriangleMesh();
    ASSERT_NE(mesh, nullptr);
    const char *longName = "a_name_of_forty_characters_0123456789abc";
    EXPECT_EQ(SetMeshName(mesh, longName), mesh->name);
    // The name is cut to 31 characters, which leaves room for the terminator.
    EXPECT_EQ(std::string(mesh->name), std::string(longName, 31));
    EXPECT_EQ(std::string(SetMeshName(mesh, "Box")), "Box");

    mesh->billboardMode = 0xFFFFFFE0u;
    // 0x25 is 0x20 + 0x05. The word already has bit 0x20 set, so only 0x05 is new, and the high
    // bits must survive.
    SetMeshBillboardMode(mesh, 0x25);
    EXPECT_EQ(mesh->billboardMode, 0xFFFFFFE5u);

    Viewport *viewport = reinterpret_cast<Viewport *>(&mesh->pivot);  // only stored, never read
    SetMeshViewport(mesh, viewport);
    EXPECT_EQ(GetMeshViewport(mesh), viewport);
    QvObject *object = reinterpret_cast<QvObject *>(&mesh->extentMax);
    SetMeshQvObject(mesh, object);
    EXPECT_EQ(GetMeshQvObject(mesh), object);
    // Cleared again before the mesh is deleted, so that no address of something other than a real
    // object is left there.
    SetMeshQvObject(mesh, nullptr);
    EXPECT_EQ(GetMeshDefaultMaterial(mesh), &mesh->defaultMaterial);
    EXPECT_EQ(GetMeshLightList(mesh), nullptr) << "an empty light table reads as none";

    Mesh *empty = CreateMesh(0, 0, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GetMeshLightList(empty), nullptr) << "a mesh without a light table";
    // Activation must also work on a mesh with no vertices or polygons, and still set the flag.
    ActivateMesh(empty);
    EXPECT_NE(empty->flags & MeshFlagActive, 0u);
    DeleteMesh(empty);
    DeleteMesh(mesh);
}

}  // namespace
