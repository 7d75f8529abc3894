// Parent-and-children links and the polygon accounting that follows meshes into their roots.
#include <gtest/gtest.h>

#include "kiro/engine.h"
#include "scene_model_fixtures.h"

namespace {

using kiro_test::BareNode;
using kiro_test::HoldsIdentityOrder;
using kiro_test::MakeActiveMesh;

// Slots fill in call order, so a, b and c take 0, 1 and 2. Detaching b from the middle moves c
// from slot 2 down to slot 1: the order of the remaining children is kept and no gap is left.
TEST(Nodes, AttachAppendsAndDetachCloses) {
    BareNode parent(NodeTypeMesh), a(NodeTypeLight), b(NodeTypeCamera), c(NodeTypeLight);
    EXPECT_EQ(AttachChildToNode(&parent.node, &a.node), 1);
    EXPECT_EQ(AttachChildToNode(&parent.node, &b.node), 1);
    EXPECT_EQ(AttachChildToNode(&parent.node, &c.node), 1);
    ASSERT_EQ(parent.node.childCount, 3);
    EXPECT_EQ(parent.node.children[2], &c.node);
    EXPECT_EQ(b.node.parent, &parent.node);

    EXPECT_EQ(DetachChildFromNode(&parent.node, &b.node), 1);
    ASSERT_EQ(parent.node.childCount, 2);
    EXPECT_EQ(parent.node.children[0], &a.node);
    EXPECT_EQ(parent.node.children[1], &c.node);
    EXPECT_EQ(b.node.parent, nullptr);

    EXPECT_EQ(DetachChildFromNode(&parent.node, &b.node), 0);  // not a child: nothing changes
    EXPECT_EQ(parent.node.childCount, 2);
    // The parent passed here has no child list, so there is nothing to search. The call returns 0,
    // and a keeps its real parent because the one given does not match.
    EXPECT_EQ(DetachChildFromNode(&b.node, &a.node), 0);  // a parent without children
    EXPECT_EQ(a.node.parent, &parent.node);

    // Once the last child has gone, the array pointer must be null as well as the count zero. An
    // empty list is not kept as an allocation.
    DetachChildFromNode(&parent.node, &a.node);
    DetachChildFromNode(&parent.node, &c.node);
    EXPECT_EQ(parent.node.childCount, 0);
    EXPECT_EQ(parent.node.children, nullptr);
}

// An attach to the current parent works as a detach followed by an append: [a, b] becomes [b] and
// then [b, a]. Without the detach the count would be 3 and a would be listed twice.
TEST(Nodes, ReattachingToTheSameParentMovesToTheLastSlot) {
    BareNode parent(NodeTypeCamera), a(NodeTypeLight), b(NodeTypeLight);
    AttachChildToNode(&parent.node, &a.node);
    AttachChildToNode(&parent.node, &b.node);
    EXPECT_EQ(AttachChildToNode(&parent.node, &a.node), 1);
    ASSERT_EQ(parent.node.childCount, 2);
    EXPECT_EQ(parent.node.children[0], &b.node);
    EXPECT_EQ(parent.node.children[1], &a.node);
    DetachChildFromNode(&parent.node, &a.node);
    DetachChildFromNode(&parent.node, &b.node);
}

// A node has a single parent pointer, so it can stand in one child list at a time. The second
// attach must therefore empty the first parent's list itself, with no detach by the caller.
TEST(Nodes, AttachingMovesTheChildFromItsOldParent) {
    BareNode first(NodeTypeCamera), second(NodeTypeLight), child(NodeTypeLight);
    AttachChildToNode(&first.node, &child.node);
    AttachChildToNode(&second.node, &child.node);
    EXPECT_EQ(first.node.childCount, 0);
    EXPECT_EQ(second.node.childCount, 1);
    EXPECT_EQ(child.node.parent, &second.node);
    DetachChildFromNode(&second.node, &child.node);
}

// Hanging top below bottom would close a loop, and a walk up the parent links would no longer
// reach a root. The check has to look beyond the direct parent, since bottom's is middle. A
// refusal returns 0 and leaves both nodes unlinked.
TEST(Nodes, ANodeCannotHangBelowItself) {
    BareNode top(NodeTypeCamera), middle(NodeTypeLight), bottom(NodeTypeLight);
    AttachChildToNode(&top.node, &middle.node);
    AttachChildToNode(&middle.node, &bottom.node);
    EXPECT_EQ(AttachChildToNode(&bottom.node, &top.node), 0);
    EXPECT_EQ(AttachChildToNode(&top.node, &top.node), 0);
    EXPECT_EQ(top.node.parent, nullptr);
    EXPECT_EQ(bottom.node.childCount, 0);
    DetachChildFromNode(&middle.node, &bottom.node);
    DetachChildFromNode(&top.node, &middle.node);
}

// The lower link is made first, so middle already carries 3 + 4 = 7 when it joins root, and root
// must add that whole sum: 2 + 7 = 9. Adding middle's own 3 polygons would give 5.
TEST(Nodes, SubtreePolygonsFollowMeshesUpToTheRoot) {
    Mesh *root = MakeActiveMesh(2);
    Mesh *middle = MakeActiveMesh(3);
    Mesh *leaf = MakeActiveMesh(4);
    AttachChildToNode(&middle->node, &leaf->node);
    EXPECT_EQ(middle->subtreePolygonCount, 7);
    EXPECT_EQ(leaf->renderBuffer, nullptr);  // queued through its root
    AttachChildToNode(&root->node, &middle->node);
    EXPECT_EQ(root->subtreePolygonCount, 9);
    // The root, in no scene, holds a render buffer for its whole subtree.
    ASSERT_NE(root->renderBuffer, nullptr);
    EXPECT_TRUE(HoldsIdentityOrder(root->renderBuffer, 9));
    EXPECT_EQ(middle->renderBuffer, nullptr);

    DetachChildFromNode(&middle->node, &leaf->node);
    EXPECT_EQ(middle->subtreePolygonCount, 3);
    // The subtraction runs past the direct parent: removing leaf's 4 takes middle from 7 to 3 and
    // root from 9 to 5.
    EXPECT_EQ(root->subtreePolygonCount, 5);
    ASSERT_NE(leaf->renderBuffer, nullptr);  // on its own again
    EXPECT_TRUE(HoldsIdentityOrder(leaf->renderBuffer, 4));
    DeleteMesh(leaf);
    DeleteMesh(root);  // takes middle with it
}

// A light brings no polygons, so the polygon totals stay at 5. The two mesh counters differ: the
// first counts top-level entries, the second also counts the nodes below them.
TEST(Nodes, LightBelowAMeshChangesNoCountAndNoScene) {
    Scene *scene = CreateScene();
    Mesh *mesh = MakeActiveMesh(5);
    AssignMeshToScene(scene, mesh, 0);
    BareNode light(NodeTypeLight);
    AttachChildToNode(&mesh->node, &light.node);
    EXPECT_EQ(mesh->subtreePolygonCount, 5);
    EXPECT_EQ(scene->totalPolygonCount, 5);
    EXPECT_EQ(GetSceneNumberOfMeshes(scene), 1);
    EXPECT_EQ(GetSceneTotalNumberOfMeshes(scene), 2);  // the light is a node of the hierarchy
    // The light is a local object, so it is unlinked before the scene is deleted along with its
    // mesh.
    DetachChildFromNode(&mesh->node, &light.node);
    EXPECT_EQ(scene->totalPolygonCount, 5);
    DeleteWholeScene(scene);
}

// Polygon counts pass from mesh to mesh through direct parent links. The camera breaks that chain,
// so top stays at 2 and does not become 5.
TEST(Nodes, MeshBelowACameraIsNotCountedIntoTheMeshAbove) {
    Mesh *top = MakeActiveMesh(2);
    BareNode camera(NodeTypeCamera);
    Mesh *below = MakeActiveMesh(3);
    AttachChildToNode(&top->node, &camera.node);
    AttachChildToNode(&camera.node, &below->node);
    EXPECT_EQ(top->subtreePolygonCount, 2);
    EXPECT_EQ(below->subtreePolygonCount, 3);
    DetachChildFromNode(&camera.node, &below->node);
    DetachChildFromNode(&top->node, &camera.node);
    DeleteMesh(below);
    DeleteMesh(top);
}

// A child of 12 polygons in no scene, attached below a top-level mesh of two scenes.
class TwoSceneHierarchy : public testing::Test {
protected:
    // The child is made after both assignments and stays on its own, so each test decides how it
    // enters the scenes.
    void SetUp() override {
        first = CreateScene();
        second = CreateScene();
        root = MakeActiveMesh(10);
        AssignMeshToScene(first, root, 0);
        AssignMeshToScene(second, root, 0);
        child = MakeActiveMesh(12);
    }
    void TearDown() override {
        DeleteWholeScene(first);
        DeleteWholeScene(second);
    }
    Scene *first = nullptr;
    Scene *second = nullptr;
    Mesh *root = nullptr;
    Mesh *child = nullptr;
};

TEST_F(TwoSceneHierarchy, AttachRaisesBothTotalsAndDetachKeepsThem) {
    ASSERT_EQ(first->totalPolygonCount, 10);
    AttachChildToNode(&root->node, &child->node);
    for (Scene *scene : {first, second}) {
        EXPECT_EQ(scene->totalPolygonCount, 22);
        EXPECT_EQ(GetSceneNumberOfMeshes(scene), 1);
        EXPECT_EQ(GetSceneTotalNumberOfMeshes(scene), 2);
        EXPECT_TRUE(HoldsIdentityOrder(scene->polygonBuffer, 22));
    }
    EXPECT_EQ(child->renderBuffer, nullptr);

    DetachChildFromNode(&root->node, &child->node);
    for (Scene *scene : {first, second}) {
        EXPECT_EQ(scene->totalPolygonCount, 22);
        EXPECT_EQ(GetSceneNumberOfMeshes(scene), 2);
        EXPECT_EQ(SearchMeshByIndex(scene, 1), child);
        // The vertex total covers top-level meshes: 12 for root plus 14 for child, which has
        // become a top-level entry. While child hangs below root the total is 12.
        EXPECT_EQ(scene->totalVertexCount, 12 + 14);
    }
    EXPECT_EQ(child->renderBuffer, nullptr);  // queued by the scenes
}

// The child's 12 polygons are already in both totals when it is attached. They must not be added a
// second time, which would give 34, while its 14 vertices leave the vertex total.
TEST_F(TwoSceneHierarchy, ATopLevelChildLeavesTheListsWithTotalsUnchanged) {
    AssignMeshToScene(first, child, 0);
    AssignMeshToScene(second, child, 0);
    ASSERT_EQ(first->totalPolygonCount, 22);
    AttachChildToNode(&root->node, &child->node);
    for (Scene *scene : {first, second}) {
        EXPECT_EQ(scene->totalPolygonCount, 22);
        EXPECT_EQ(GetSceneNumberOfMeshes(scene), 1);
        EXPECT_EQ(scene->totalVertexCount, 12);
    }
}

TEST_F(TwoSceneHierarchy, DetachingAnInactiveChildLeavesItOnItsOwn) {
    AttachChildToNode(&root->node, &child->node);
    // The flag is cleared after the attach, so the 12 polygons are already counted and the detach
    // is what meets an inactive mesh. It takes them out again, 22 - 12 = 10, and lists the child
    // in neither scene.
    child->flags &= ~static_cast<uint32_t>(MeshFlagActive);
    DetachChildFromNode(&root->node, &child->node);
    EXPECT_EQ(first->totalPolygonCount, 10);
    EXPECT_EQ(GetSceneNumberOfMeshes(first), 1);
    ASSERT_NE(child->renderBuffer, nullptr);
    EXPECT_TRUE(HoldsIdentityOrder(child->renderBuffer, 12));
    // No scene holds the child now, so TearDown would not reach it.
    DeleteMesh(child);
}

TEST(Nodes, DeletingAMeshDeletesItsMeshSubtreeAndDetachesTheRest) {
    static QvObject client{};
    Mesh *root = MakeActiveMesh(1);
    Mesh *child = MakeActiveMesh(1);
    Mesh *grandchild = MakeActiveMesh(1);
    Mesh *kept = MakeActiveMesh(1);
    BareNode light(NodeTypeLight);
    BareNode cameraTarget(NodeTypeCameraTarget);
    AttachChildToNode(&child->node, &grandchild->node);
    // The camera target hangs one level down, so the deletion has to release foreign nodes
    // throughout the subtree and not just among root's direct children.
    AttachChildToNode(&child->node, &cameraTarget.node);
    AttachChildToNode(&root->node, &child->node);
    AttachChildToNode(&root->node, &light.node);
    AttachChildToNode(&root->node, &kept->node);
    kept->userObject = &client;  // a mesh bound to a client object survives, detached
    Scene *scene = CreateScene();
    AssignMeshToScene(scene, root, 0);

    DeleteMesh(root);
    EXPECT_EQ(GetSceneNumberOfMeshes(scene), 0);
    EXPECT_EQ(scene->totalPolygonCount, 0);
    EXPECT_EQ(light.node.parent, nullptr);
    EXPECT_EQ(cameraTarget.node.parent, nullptr);
    EXPECT_EQ(kept->node.parent, nullptr);
    EXPECT_EQ(kept->subtreePolygonCount, 1);
    // Unlike the active child detached in the two-scene tests, kept does not take over its old
    // root's place in the scene.
    EXPECT_EQ(IsMeshAssigned(kept), 0);
    DeleteMesh(kept);
    DeleteScene(scene);
}

}  // namespace
