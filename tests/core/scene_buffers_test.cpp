// The buffers and mesh lists a scene keeps, checked against a reference model after every call of
// random sequences of assignments, removals, links, unlinks and validations: the model recounts the
// hierarchies from the records, keeps its own mesh lists by the scene rules, and builds the buffers a
// full rebuild would allocate (zero-filled, identity orders). A table of single calls on a drawn scene
// then checks which calls lay the buffers out afresh and which keep what the scene pass wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/scene_internal.h"
#include "kiro/engine.h"
#include "scene_model_fixtures.h"
#include "scenes/sample_scene.h"

namespace {

using kiro_test::BareNode;
using kiro_test::MakeActiveMesh;

bool IsMesh(const NodeHeader *node) { return node != nullptr && (node->type & NodeTypeMask) == NodeTypeMesh; }

// ---- the reference model ----

// Nodes of a hierarchy as a scene counts them: a mesh with its mesh-reachable subtree, cameras and
// lights below meshes as one node each.
int32_t ModelNodes(const NodeHeader *node) {
    if (!IsMesh(node)) return 1;
    int32_t count = 1;
    for (int32_t i = 0; i < node->childCount; ++i) count += ModelNodes(node->children[i]);
    return count;
}

// Polygons queued for a mesh and the meshes below it; a mesh still built by the Add functions has
// none until it is packed.
int32_t ModelPolygons(const Mesh *mesh) {
    int32_t count = mesh->renderQueue != nullptr ? mesh->polygonCount : 0;
    for (int32_t i = 0; i < mesh->node.childCount; ++i) {
        const NodeHeader *child = mesh->node.children[i];
        if (IsMesh(child)) count += ModelPolygons(reinterpret_cast<const Mesh *>(child));
    }
    return count;
}

Mesh *ModelRoot(Mesh *mesh) {
    while (IsMesh(mesh->node.parent)) mesh = reinterpret_cast<Mesh *>(mesh->node.parent);
    return mesh;
}

// The polygon buffer a full rebuild allocates for total polygons: zero-filled, an identity order
// array padded to 8 bytes, then the queue slots.
std::vector<unsigned char> FreshPolygonBuffer(int32_t total, size_t *orderBytes) {
    *orderBytes = (static_cast<size_t>(total) * 4 + 7) / 8 * 8;
    std::vector<unsigned char> bytes(*orderBytes + static_cast<size_t>(total) * sizeof(RenderQueueEntry), 0);
    for (int32_t i = 0; i < total; ++i) {
        const auto index = static_cast<uint32_t>(i);
        std::memcpy(bytes.data() + 4 * static_cast<size_t>(i), &index, 4);
    }
    return bytes;
}

std::vector<unsigned char> PolygonBytes(const Scene *scene) {
    const auto *block = reinterpret_cast<const unsigned char *>(scene->polygonBuffer);
    size_t orderBytes = 0;
    const size_t size = FreshPolygonBuffer(scene->totalPolygonCount, &orderBytes).size();
    return block == nullptr ? std::vector<unsigned char>{} : std::vector<unsigned char>(block, block + size);
}

int32_t ModelSceneNodes(const Scene *scene) {
    int32_t nodes = 0;
    for (int32_t i = 0; i < scene->meshes.count; ++i)
        nodes += ModelNodes(static_cast<NodeHeader *>(scene->meshes.items[i]));
    return nodes;
}

// The polygon buffer and node arrays hold what a full rebuild for the scene's members would.
void ExpectFreshPolygons(const Scene *scene) {
    int32_t total = 0;
    for (int32_t i = 0; i < scene->meshes.count; ++i)
        total += ModelPolygons(static_cast<Mesh *>(scene->meshes.items[i]));
    ASSERT_EQ(scene->totalPolygonCount, total);
    if (total == 0) {
        EXPECT_EQ(scene->polygonBuffer, nullptr);
        EXPECT_EQ(scene->queueStart, nullptr);
        return;
    }
    ASSERT_NE(scene->polygonBuffer, nullptr);
    size_t orderBytes = 0;
    const std::vector<unsigned char> fresh = FreshPolygonBuffer(total, &orderBytes);
    EXPECT_EQ(reinterpret_cast<const unsigned char *>(scene->queueStart),
              reinterpret_cast<const unsigned char *>(scene->polygonBuffer) + orderBytes);
    EXPECT_TRUE(PolygonBytes(scene) == fresh)
        << "the polygon buffer of " << total << " polygons differs from a fresh one";
}

void ExpectFreshNodes(const Scene *scene) {
    const int32_t nodes = ModelSceneNodes(scene);
    ASSERT_EQ(GetSceneTotalNumberOfMeshes(const_cast<Scene *>(scene)), nodes);
    if (nodes == 0) {
        EXPECT_EQ(scene->nodeDepthKeys, nullptr);
        EXPECT_EQ(scene->nodeOrder, nullptr);
        return;
    }
    ASSERT_NE(scene->nodeDepthKeys, nullptr);
    ASSERT_NE(scene->nodeOrder, nullptr);
    for (int32_t i = 0; i < nodes; ++i) {
        ASSERT_EQ(scene->nodeOrder[i], static_cast<uint32_t>(i)) << "node " << i << " of " << nodes;
        ASSERT_EQ(scene->nodeDepthKeys[i], 0.0f) << "node " << i << " of " << nodes;
    }
}

// The scene rules for the mesh lists, kept apart from the engine: one list of roots per scene.
struct ListModel {
    std::vector<Scene *> scenes;
    std::vector<std::vector<Mesh *>> lists;

    std::vector<Mesh *> &Of(Scene *scene) {
        return lists[static_cast<size_t>(std::find(scenes.begin(), scenes.end(), scene) - scenes.begin())];
    }
    static bool Holds(const std::vector<Mesh *> &list, Mesh *mesh) {
        return std::find(list.begin(), list.end(), mesh) != list.end();
    }
    static void Erase(std::vector<Mesh *> &list, Mesh *mesh) {
        list.erase(std::remove(list.begin(), list.end(), mesh), list.end());
    }

    void Assign(Scene *scene, Mesh *mesh) {
        if ((mesh->flags & MeshFlagActive) == 0) return;
        Mesh *root = ModelRoot(mesh);
        if (!Holds(Of(scene), root)) Of(scene).push_back(root);
    }
    void Remove(Scene *scene, Mesh *mesh) {
        if (scene == nullptr) {
            for (auto &list : lists) Erase(list, mesh);
        } else {
            Erase(Of(scene), mesh);
        }
    }
    // Called after the engine linked child below parent.
    void Linked(NodeHeader *parent, NodeHeader *child) {
        if (IsMesh(parent) && IsMesh(child)) Remove(nullptr, reinterpret_cast<Mesh *>(child));
    }
    // Called after the engine unlinked child from parent: every scene that lists the parent's root
    // lists the child too, when it can be assigned.
    void Unlinked(NodeHeader *parent, NodeHeader *child) {
        if (!IsMesh(parent) || !IsMesh(child)) return;
        Mesh *root = ModelRoot(reinterpret_cast<Mesh *>(parent));
        for (auto &list : lists) {
            if (Holds(list, root)) {
                auto *mesh = reinterpret_cast<Mesh *>(child);
                if ((mesh->flags & MeshFlagActive) != 0 && !Holds(list, mesh)) list.push_back(mesh);
            }
        }
    }
    void Replaced(Mesh *old, Mesh *replacement) {
        for (auto &list : lists) std::replace(list.begin(), list.end(), old, replacement);
    }
};

// A mesh built vertex by vertex and activated without validation, so that validating it later packs
// it into a new record that takes over its place.
Mesh *MakeAddBuiltMesh(int32_t triangles) {
    Mesh *mesh = CreateMesh(0, 0, 0x406080);
    for (int32_t v = 0; v < triangles + 2; ++v)
        AddMeshVertex(mesh, static_cast<float>(v), static_cast<float>(v % 3), 1.0f);
    for (int32_t p = 0; p < triangles; ++p) AddMeshTriPolygon(mesh, 0, p + 1, p + 2, 0, 0);
    ActivateMesh(mesh);
    return mesh;
}

// A mesh with no polygons at all: one node, nothing to queue.
Mesh *MakeEmptyActiveMesh() {
    Mesh *mesh = CreateMesh(0, 0, 0);
    ActivateMesh(mesh);
    return mesh;
}

struct Sequence {
    const char *what;
    uint32_t seed;
    int steps;
    int sceneCount;
};

TEST(SceneBuffers, RandomSequencesMatchTheReferenceModel) {
    const Sequence sequences[] = {
        {"one scene, short", 1u, 400, 1}, {"one scene, long", 20261216u, 1500, 1},    {"two scenes", 77u, 1200, 2},
        {"three scenes", 4242u, 1200, 3}, {"two scenes, other seed", 9001u, 1500, 2},
    };
    for (const Sequence &sequence : sequences) {
        SCOPED_TRACE(sequence.what);
        ListModel model;
        for (int i = 0; i < sequence.sceneCount; ++i) {
            model.scenes.push_back(CreateScene());
            model.lists.emplace_back();
        }
        std::vector<Mesh *> meshes;
        for (int32_t i = 0; i < 10; ++i) meshes.push_back(MakeActiveMesh(1 + i % 5));
        meshes.push_back(MakeEmptyActiveMesh());
        Mesh *inactive = MakeActiveMesh(3);
        inactive->flags &= ~static_cast<uint32_t>(MeshFlagActive);
        meshes.push_back(inactive);
        for (int32_t i = 0; i < 3; ++i) meshes.push_back(MakeAddBuiltMesh(2 + i));
        std::vector<BareNode> bare = {BareNode(NodeTypeCamera), BareNode(NodeTypeLight),
                                      BareNode(NodeTypeCameraTarget)};
        std::vector<NodeHeader *> nodes;
        auto refreshNodes = [&] {
            nodes.clear();
            for (Mesh *mesh : meshes) nodes.push_back(&mesh->node);
            for (BareNode &b : bare) nodes.push_back(&b.node);
        };
        refreshNodes();

        uint32_t state = sequence.seed;
        auto next = [&state](uint32_t range) {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) % range;
        };
        int linked = 0, validated = 0, assigned = 0;
        for (int step = 0; step < sequence.steps && !HasFailure(); ++step) {
            Scene *scene = model.scenes[next(static_cast<uint32_t>(model.scenes.size()))];
            Mesh *mesh = meshes[next(static_cast<uint32_t>(meshes.size()))];
            NodeHeader *node = nodes[next(static_cast<uint32_t>(nodes.size()))];
            const uint32_t op = next(9);
            switch (op) {
            case 0:
            case 1: {
                const bool listedBefore = ListModel::Holds(model.Of(scene), ModelRoot(mesh));
                model.Assign(scene, mesh);
                const bool added = AssignMeshToScene(scene, mesh, 0) != nullptr;
                EXPECT_EQ(added, !listedBefore && (mesh->flags & MeshFlagActive) != 0);
                assigned += added ? 1 : 0;
                break;
            }
            case 2:
                model.Remove(scene, mesh);
                RemoveMeshFromScene(scene, mesh, 0);
                break;
            case 3:
                model.Remove(nullptr, mesh);
                RemoveMeshFromScene(nullptr, mesh, 1);
                break;
            case 4:
            case 5: {  // link a node below a mesh, or a mesh below a camera or light
                NodeHeader *parent = op == 4 ? &mesh->node : node;
                NodeHeader *child = op == 4 ? node : &mesh->node;
                NodeHeader *oldParent = child->parent;
                if (AttachChildToNode(parent, child) == 1) {
                    if (oldParent != nullptr) model.Unlinked(oldParent, child);
                    model.Linked(parent, child);
                    ++linked;
                }
                break;
            }
            case 6:
            case 7:
                if (NodeHeader *parent = node->parent) {
                    EXPECT_EQ(DetachChildFromNode(parent, node), 1);
                    model.Unlinked(parent, node);
                }
                break;
            default: {
                // A packed mesh is validated in place (after an edit, or with nothing to do); one
                // built by the Add functions is packed into a new record that takes its place.
                if (mesh->polygonCount == 0) break;  // nothing to validate: refused
                if (mesh->renderQueue != nullptr && next(2) == 0) SetMeshVertex(mesh, 0, 0.5f, 0.25f, 0.0f);
                Mesh *valid = ValidateMesh(mesh);
                ASSERT_NE(valid, nullptr);
                if (valid != mesh) {
                    model.Replaced(mesh, valid);
                    *std::find(meshes.begin(), meshes.end(), mesh) = valid;
                    refreshNodes();
                    meshes.push_back(MakeAddBuiltMesh(static_cast<int32_t>(next(4)) + 1));  // another to pack later
                    refreshNodes();
                    ++validated;
                }
                break;
            }
            }
            SCOPED_TRACE(testing::Message() << "step " << step << ", call " << op);
            for (size_t s = 0; s < model.scenes.size(); ++s) {
                Scene *each = model.scenes[s];
                const std::vector<Mesh *> listed(reinterpret_cast<Mesh **>(each->meshes.items),
                                                 reinterpret_cast<Mesh **>(each->meshes.items) + each->meshes.count);
                ASSERT_EQ(listed, model.lists[s]);
                ExpectFreshPolygons(each);
                ExpectFreshNodes(each);
                if (each->meshes.count > 0) {
                    EXPECT_EQ(each->flags & SceneFlagReady, SceneFlagReady);
                }
            }
            for (Mesh *each : meshes) {
                bool anywhere = false;
                for (const auto &list : model.lists) anywhere = anywhere || ListModel::Holds(list, each);
                ASSERT_EQ(IsMeshAssigned(each), anywhere ? 1 : 0);
            }
        }
        // The walk really builds hierarchies, packs meshes and grows the scenes.
        EXPECT_GT(linked, sequence.steps / 20);
        EXPECT_GT(validated, 0);
        EXPECT_GT(assigned, sequence.steps / 20);

        for (BareNode &b : bare) {
            if (b.node.parent != nullptr) DetachChildFromNode(b.node.parent, &b.node);
            while (b.node.childCount > 0) DetachChildFromNode(&b.node, b.node.children[0]);
        }
        for (Mesh *each : meshes) {
            if (each->node.parent != nullptr) DetachChildFromNode(each->node.parent, &each->node);
        }
        for (Mesh *each : meshes) DeleteMesh(each);
        for (Scene *each : model.scenes) {
            ExpectFreshPolygons(each);
            ExpectFreshNodes(each);
            DeleteScene(each);
        }
    }
}

// A scene of many meshes: the lists, totals and buffers after every hundredth assignment and while
// the meshes are taken out again from the front, then from the back.
TEST(SceneBuffers, ManyAssignmentsAndRemovalsKeepTheBuffersFresh) {
    Scene *scene = CreateScene();
    std::vector<Mesh *> meshes;
    for (int32_t i = 0; i < 2000; ++i) {
        meshes.push_back(i % 7 == 0 ? MakeEmptyActiveMesh() : MakeActiveMesh(1 + i % 4));
        ASSERT_EQ(AssignMeshToScene(scene, meshes.back(), 0), meshes.back());
        if (i % 100 == 0 || i < 20) {
            SCOPED_TRACE(testing::Message() << "after " << i + 1 << " assignments");
            ExpectFreshPolygons(scene);
            ExpectFreshNodes(scene);
        }
    }
    EXPECT_EQ(GetSceneNumberOfMeshes(scene), 2000);
    for (int32_t i = 0; i < 2000; ++i) EXPECT_EQ(SearchMeshByIndex(scene, i), meshes[static_cast<size_t>(i)]);
    for (size_t k = 0; k < meshes.size(); ++k) {
        Mesh *mesh = k % 2 == 0 ? meshes[k / 2] : meshes[meshes.size() - 1 - k / 2];  // both ends
        ASSERT_EQ(RemoveMeshFromScene(scene, mesh, 0), 1);
        if (k % 97 == 0 || k > meshes.size() - 20) {
            SCOPED_TRACE(testing::Message() << "after " << k + 1 << " removals");
            ExpectFreshPolygons(scene);
            ExpectFreshNodes(scene);
        }
    }
    EXPECT_EQ(GetSceneNumberOfMeshes(scene), 0);
    for (Mesh *mesh : meshes) DeleteMesh(mesh);
    DeleteScene(scene);
}

// ---- single calls on a drawn scene ----

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Two cubes side by side, the second nearer the camera, with a child cube, a camera below the first
// and a mesh still built by the Add functions below the first; drawn once depth-buffered, so that the
// scene pass has sorted the node order and filled queue slots.
struct DrawnSceneFixture : ::testing::Test {
    SampleTarget target{};
    Viewport *viewport = nullptr;
    Scene *scene = nullptr;
    Mesh *farther = nullptr;
    Mesh *nearer = nullptr;
    Mesh *child = nullptr;
    Mesh *unpacked = nullptr;
    Mesh *spare = nullptr;
    Camera *rider = nullptr;  // the scene pass moves it with the mesh above it
    Light *passenger = nullptr;
    std::vector<unsigned char> drawnPolygons;
    std::vector<float> drawnKeys;
    std::vector<uint32_t> drawnOrder;

    void SetUp() override {
        InitEngine3D();
        ASSERT_TRUE(SampleTargetInit(&target, kWidth, kHeight));
        viewport = SampleViewport(&target, 1);
        scene = CreateScene();
        SetSceneViewport(scene, viewport);
        ASSERT_NE(SampleCamera(scene, 200.0f), nullptr);
        farther = SampleCubeHierarchy(scene, -40.0f, 0);
        nearer = SampleCubeHierarchy(scene, 40.0f, 1);
        ASSERT_NE(farther, nullptr);
        ASSERT_NE(nearer, nullptr);
        SetMeshModelPosition(farther, -40.0f, 0.0f, 80.0f);
        SetMeshModelPosition(nearer, 40.0f, 0.0f, -60.0f);
        child = reinterpret_cast<Mesh *>(nearer->node.children[0]);
        const Vector3 eye = {0.0f, 0.0f, -10.0f};
        const Vector3 ahead = {0.0f, 0.0f, 10.0f};
        rider = CreateCamera(&eye, &ahead, 0.0f, 60.0f, 1.0f);
        const float white[4] = {1.0f, 1.0f, 1.0f, 0.0f};
        passenger = CreateOmniLight(&eye, white, 1.0f, 0.0f, 0.0f, 0);
        ASSERT_NE(rider, nullptr);
        ASSERT_NE(passenger, nullptr);
        AttachChildToNode(&farther->node, &rider->node);
        unpacked = CreateMesh(0, 0, 0x808080);
        for (int v = 0; v < 3; ++v) AddMeshVertex(unpacked, static_cast<float>(v), static_cast<float>(v == 2), 0.0f);
        AddMeshTriPolygon(unpacked, 0, 1, 2, 0, 0);
        AttachChildToNode(&farther->node, &unpacked->node);
        spare = MakeActiveMesh(3);

        SampleClear(viewport);
        DrawScene(scene);
        ASSERT_GT(scene->queuedPolygonCount, 0);
        ASSERT_EQ(scene->nodeOrder[0], 1u);  // the nearer cube first: the pass did sort
        drawnPolygons = PolygonBytes(scene);
        const int32_t nodes = GetSceneTotalNumberOfMeshes(scene);
        drawnKeys.assign(scene->nodeDepthKeys, scene->nodeDepthKeys + nodes);
        drawnOrder.assign(scene->nodeOrder, scene->nodeOrder + nodes);
    }
    void TearDown() override {
        DeleteCamera(rider);  // each takes itself out of its hierarchy
        DeleteLight(passenger);
        if (spare != nullptr) DeleteMesh(spare);
        DeleteWholeScene(scene);
        DeleteViewport(viewport);
        SampleTargetRelease(&target);
        ReleaseEngine3D();
    }

    // The polygon buffer still holds what the frame wrote.
    void ExpectDrawnPolygons() { EXPECT_TRUE(PolygonBytes(scene) == drawnPolygons) << "the frame's queue was lost"; }
    // The node arrays hold the frame's keys and order in the entries both lengths share, and the
    // entries a longer hierarchy added are fresh.
    void ExpectDrawnNodes() {
        const auto nodes = static_cast<size_t>(GetSceneTotalNumberOfMeshes(scene));
        for (size_t i = 0; i < nodes; ++i) {
            const bool kept = i < drawnOrder.size();
            EXPECT_EQ(scene->nodeOrder[i], kept ? drawnOrder[i] : static_cast<uint32_t>(i)) << "node " << i;
            EXPECT_EQ(scene->nodeDepthKeys[i], kept ? drawnKeys[i] : 0.0f) << "node " << i;
        }
    }
};

TEST_F(DrawnSceneFixture, CallsThatChangeTheMeshesLayTheBuffersOutAfresh) {
    // The frame wrote into both, so a fresh lay-out is told apart from a kept one.
    size_t orderBytes = 0;
    ASSERT_FALSE(drawnPolygons == FreshPolygonBuffer(scene->totalPolygonCount, &orderBytes));
    ASSERT_NE(drawnKeys[0], 0.0f);

    struct Case {
        const char *what;
        int call;
        bool freshPolygons, freshNodes;
    };
    const Case cases[] = {
        {"assign another mesh", 0, true, true},
        {"assign a listed mesh again (refused)", 1, false, false},
        {"assign an inactive mesh (refused)", 2, false, false},
        {"remove a top-level mesh", 3, true, true},
        {"remove a mesh the scene does not list", 4, false, false},
        {"remove from every scene", 5, true, true},
        {"link a mesh below a listed mesh", 6, true, true},
        {"unlink a child mesh", 7, true, true},
        {"link a light below a listed mesh", 8, false, false},
        {"unlink a camera from a listed mesh", 9, false, false},
        {"unlink a node that is no child (refused)", 10, false, false},
        {"validate a listed mesh that has nothing to do", 11, false, false},
        {"pack a mesh below a listed mesh", 12, true, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        TearDown();
        SetUp();
        switch (test.call) {
        case 0: EXPECT_NE(AssignMeshToScene(scene, spare, 0), nullptr); break;
        case 1: EXPECT_EQ(AssignMeshToScene(scene, child, 0), nullptr); break;
        case 2:
            spare->flags &= ~static_cast<uint32_t>(MeshFlagActive);
            EXPECT_EQ(AssignMeshToScene(scene, spare, 0), nullptr);
            break;
        case 3: EXPECT_EQ(RemoveMeshFromScene(scene, farther, 0), 1); break;
        case 4: EXPECT_EQ(RemoveMeshFromScene(scene, spare, 0), 0); break;
        case 5: EXPECT_EQ(RemoveMeshFromScene(nullptr, nearer, 0), 1); break;
        case 6: EXPECT_EQ(AttachChildToNode(&farther->node, &spare->node), 1); break;
        case 7: EXPECT_EQ(DetachChildFromNode(&nearer->node, &child->node), 1); break;
        case 8: EXPECT_EQ(AttachChildToNode(&nearer->node, &passenger->node), 1); break;
        case 9: EXPECT_EQ(DetachChildFromNode(&farther->node, &rider->node), 1); break;
        case 10: EXPECT_EQ(DetachChildFromNode(&farther->node, &passenger->node), 0); break;
        case 11: EXPECT_EQ(ValidateMesh(nearer), nearer); break;
        case 12: {
            Mesh *packed = ValidateMesh(unpacked);
            ASSERT_NE(packed, nullptr);
            ASSERT_NE(packed, unpacked);
            EXPECT_EQ(scene->totalPolygonCount, 12 + 12 + 12 + 1);  // its triangle is queued from now on
            break;
        }
        }
        if (test.freshPolygons) {
            ExpectFreshPolygons(scene);
        } else {
            ExpectDrawnPolygons();
        }
        if (test.freshNodes) {
            ExpectFreshNodes(scene);
        } else {
            ExpectDrawnNodes();
        }
        // Drawn again after the call, the scene shows the same picture a scene built afresh would:
        // both cubes, or what is left of them.
        SampleClear(viewport);
        DrawScene(scene);
        EXPECT_EQ(scene->flags & SceneFlagReady, SceneFlagReady);
        if (test.call == 0 || test.call == 6) spare = nullptr;  // the scene deletes it now
        if (test.call == 3) DeleteMesh(farther);                // no longer the scene's to delete
        if (test.call == 5) DeleteMesh(nearer);
    }
}

}  // namespace
