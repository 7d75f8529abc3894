// DeleteMesh's teardown of the hierarchy below a mesh against the teardown written out with the public
// calls, child by child as the scene model describes it: detach each child once its own children are gone
// (every detach taking the polygons from every mesh up to the root, and giving a mesh to the scenes that
// list its root), take a mesh out of every scene with its lights and free it unless a client holds it. On
// random hierarchies of meshes (some held by a client, some not active), cameras, lights and their
// targets, listed by scenes that bind their lights or not, and on chains deeper than the walk keeps levels
// of, both leave the same survivors, links, counts, light tables and scenes.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kiro/engine.h"
#include "scene_model_fixtures.h"

namespace {

using kiro_test::MakeActiveMesh;

// The teardown as the scene model describes it, by recursion (the hierarchies here are shallow enough).
void ReferenceDeleteNodeChildren(NodeHeader *node) {
    const int32_t count = node->childCount;
    for (int32_t i = 0; i < count && node->childCount > 0; ++i) {
        NodeHeader *child = node->children[0];
        if (child->childCount > 0) ReferenceDeleteNodeChildren(child);
        DetachChildFromNode(node, child);
        if ((child->type & NodeTypeMask) == NodeTypeMesh) {
            Mesh *mesh = reinterpret_cast<Mesh *>(child);
            RemoveMeshFromScene(nullptr, mesh, 1);
            if (mesh->userObject == nullptr) DeleteMesh(mesh);  // alone now: DeleteMesh only frees it
        }
    }
}

void ReferenceDeleteMesh(Mesh *mesh) {
    if (mesh->node.parent != nullptr) DetachChildFromNode(mesh->node.parent, &mesh->node);
    ReferenceDeleteNodeChildren(&mesh->node);
    RemoveMeshFromScene(nullptr, mesh, 1);
    mesh->userObject = nullptr;
    DeleteMesh(mesh);
}

// One node of a world, by what made it.
struct Node {
    enum Kind { kMesh, kCamera, kCameraTarget, kLight, kLightTarget } kind;
    NodeHeader *header;
    Mesh *mesh;      // kMesh
    Camera *camera;  // kCamera, kCameraTarget
    Light *light;    // kLight, kLightTarget
};

struct Shape {
    const char *what;
    uint32_t seed;
    int nodes;
    int meshShare;  // tenths of the nodes that are meshes
    int chainFrom;  // the nodes made from this one on hang each below the one made before
};

// A world built from a seed: the same seed builds the same world, whose records are told apart by the
// order they were made in.
class World {
public:
    explicit World(const Shape &shape) : random_(shape.seed) {
        static const float white[4] = {1.0f, 1.0f, 1.0f, 0.0f};
        const Vector3 origin{0.0f, 0.0f, 0.0f}, eye{0.0f, 0.0f, -50.0f};
        for (int s = 0; s < 3; ++s) {
            scenes_.push_back(CreateScene());
            for (int l = 0; l < 2; ++l) {
                sceneLights_.push_back(CreateOmniLight(&eye, white, 1.0f, 0.0f, 0.0f, 0));
                AssignLightToScene(scenes_.back(), sceneLights_.back(), 0);
            }
        }
        for (int i = 0; i < shape.nodes; ++i) {
            const int roll = Int(0, 9);
            if (roll < shape.meshShare) {
                Mesh *mesh = MakeActiveMesh(Int(1, 5));
                if (Int(0, 4) == 0) mesh->flags &= ~static_cast<uint32_t>(MeshFlagActive);
                if (Int(0, 4) == 0) mesh->userObject = &holder_;
                Add({Node::kMesh, &mesh->node, mesh, nullptr, nullptr}, shape, i);
            } else if (roll < shape.meshShare + (10 - shape.meshShare) / 2) {
                Camera *camera = CreateCamera(&eye, &origin, 0.0f, 60.0f, 10.0f);
                Add({Node::kCamera, &camera->node, nullptr, camera, nullptr}, shape, i);
                Add({Node::kCameraTarget, &camera->targetNode, nullptr, camera, nullptr}, shape, i);
            } else {
                Light *light = Int(0, 1) == 0 ? CreateOmniLight(&eye, white, 1.0f, 0.0f, 0.0f, 0)
                                              : CreateDirectLight(&eye, &origin, white, 1.0f, 0);
                Add({Node::kLight, &light->node, nullptr, nullptr, light}, shape, i);
                if (light->targetNode.type != 0)
                    Add({Node::kLightTarget, &light->targetNode, nullptr, nullptr, light}, shape, i);
            }
        }
        // Scenes list the roots of some meshes, binding their lights or not.
        for (Scene *scene : scenes_) {
            for (int k = Int(0, 4); k > 0; --k) {
                const Node &node = nodes_[Int(0, static_cast<int>(nodes_.size()) - 1)];
                if (node.kind == Node::kMesh) AssignMeshToScene(scene, node.mesh, Int(0, 1));
            }
        }
        // The mesh to delete, and which meshes go with it: those of its subtree no client holds.
        std::vector<int> meshes;
        for (int i = 0; i < static_cast<int>(nodes_.size()); ++i)
            if (nodes_[i].kind == Node::kMesh) meshes.push_back(i);
        victim_ = meshes[Int(0, static_cast<int>(meshes.size()) - 1)];
        if (chainStart_ >= 0) {
            // A chain is deleted from its first mesh, or from one above it.
            for (int index : meshes) {
                if (index >= chainStart_ - 1) {
                    victim_ = index;
                    break;
                }
            }
        }
        freed_.assign(nodes_.size(), false);
        freed_[victim_] = true;
        MarkFreedBelow(nodes_[victim_].header);
    }

    Mesh *Victim() const { return nodes_[victim_].mesh; }

    // Everything that outlived the delete, as text.
    std::string Survivors() const {
        std::ostringstream out;
        for (int i = 0; i < static_cast<int>(nodes_.size()); ++i) {
            if (freed_[i]) continue;
            const Node &node = nodes_[i];
            out << "node " << i << " kind " << node.kind << " parent " << IndexOf(node.header->parent) << " children";
            for (int c = 0; c < node.header->childCount; ++c) out << ' ' << IndexOf(node.header->children[c]);
            if (node.kind == Node::kMesh) {
                const Mesh *mesh = node.mesh;
                out << " polygons " << mesh->subtreePolygonCount << " flags " << mesh->flags << " assigned "
                    << IsMeshAssigned(const_cast<Mesh *>(mesh)) << " own buffer " << (mesh->renderBuffer != nullptr)
                    << " lights";
                for (int l = 0; mesh->lights != nullptr && mesh->lights[l] != nullptr; ++l)
                    out << ' ' << LightIndex(mesh->lights[l]);
            }
            out << '\n';
        }
        for (Scene *scene : scenes_) {
            out << "scene meshes";
            for (int m = 0; m < scene->meshes.count; ++m)
                out << ' ' << IndexOf(&static_cast<Mesh *>(scene->meshes.items[m])->node);
            out << " polygons " << scene->totalPolygonCount << " vertices " << scene->totalVertexCount << " nodes "
                << GetSceneTotalNumberOfMeshes(scene) << " flags " << scene->flags << '\n';
        }
        return out.str();
    }

    ~World() {
        // Every survivor on its own first, then each deleted by the call of its kind.
        for (int i = 0; i < static_cast<int>(nodes_.size()); ++i) {
            if (freed_[i]) continue;
            NodeHeader *header = nodes_[i].header;
            while (header->childCount > 0) DetachChildFromNode(header, header->children[header->childCount - 1]);
            if (header->parent != nullptr) DetachChildFromNode(header->parent, header);
        }
        for (int i = 0; i < static_cast<int>(nodes_.size()); ++i) {
            if (freed_[i]) continue;
            const Node &node = nodes_[i];
            if (node.kind == Node::kMesh) {
                node.mesh->userObject = nullptr;
                DeleteMesh(node.mesh);
            } else if (node.kind == Node::kCamera) {
                DeleteCamera(node.camera);
            } else if (node.kind == Node::kLight) {
                DeleteLight(node.light);
            }
        }
        for (Light *light : sceneLights_) DeleteLight(light);
        for (Scene *scene : scenes_) DeleteScene(scene);
    }

private:
    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // The new node hangs below an earlier one, or below the node made just before it in a chain.
    void Add(const Node &node, const Shape &shape, int made) {
        nodes_.push_back(node);
        const int count = static_cast<int>(nodes_.size());
        if (made == shape.chainFrom && chainStart_ < 0) chainStart_ = count - 1;
        if (count == 1) return;
        if (made >= shape.chainFrom) {
            AttachChildToNode(nodes_[count - 2].header, node.header);
        } else if (Int(0, 3) != 0) {
            AttachChildToNode(nodes_[Int(0, count - 2)].header, node.header);
        }
    }

    void MarkFreedBelow(NodeHeader *top) {
        std::vector<NodeHeader *> open{top};
        while (!open.empty()) {
            NodeHeader *at = open.back();
            open.pop_back();
            for (int c = 0; c < at->childCount; ++c) {
                NodeHeader *child = at->children[c];
                const int index = IndexOf(child);
                if (nodes_[index].kind == Node::kMesh && nodes_[index].mesh->userObject == nullptr)
                    freed_[index] = true;
                open.push_back(child);
            }
        }
    }

    int IndexOf(const NodeHeader *header) const {
        if (header == nullptr) return -1;
        for (int i = 0; i < static_cast<int>(nodes_.size()); ++i)
            if (nodes_[i].header == header) return i;
        return -2;
    }
    int LightIndex(const Light *light) const {
        for (int i = 0; i < static_cast<int>(sceneLights_.size()); ++i)
            if (sceneLights_[i] == light) return i;
        return -1;
    }

    std::mt19937 random_;
    QvObject holder_{};
    std::vector<Scene *> scenes_;
    std::vector<Light *> sceneLights_;
    std::vector<Node> nodes_;
    std::vector<bool> freed_;
    int victim_ = 0;
    int chainStart_ = -1;  // the first node of the chain, -1 without one
};

TEST(NodeTeardown, DeletingAMeshLeavesWhatTheDetachesOneByOneLeave) {
    constexpr int kNoChain = 1 << 30;
    std::vector<Shape> shapes;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        shapes.push_back({"a random hierarchy", seed, 12 + static_cast<int>(seed % 50), 6, kNoChain});
    }
    // Deeper than the levels the teardown keeps (256): the way back up goes through the parent links.
    shapes.push_back({"a deep chain of every kind below a random hierarchy", 7u, 700, 6, 40});
    shapes.push_back({"a deep chain of every kind", 11u, 900, 6, 1});
    shapes.push_back({"a deep chain of meshes below a short one", 19u, 600, 10, 5});
    shapes.push_back({"a deep chain of meshes with a few cameras and lights", 23u, 800, 9, 1});
    for (const Shape &shape : shapes) {
        std::string engine, reference;
        {
            World world(shape);
            DeleteMesh(world.Victim());
            engine = world.Survivors();
        }
        {
            World world(shape);
            ReferenceDeleteMesh(world.Victim());
            reference = world.Survivors();
        }
        ASSERT_EQ(engine, reference) << shape.what << ", seed " << shape.seed;
    }
}

}  // namespace
