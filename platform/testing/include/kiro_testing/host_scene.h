// A fluent builder of host scenes for tests and the test host: nodes of every kind the exporter tells
// apart, their links and transforms, materials (multi-materials with empty slots) and bitmap maps.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <max.h>
#include <stdmat.h>
#include <triobj.h>

namespace kiro::testing {

class HostScene;

// One node being built; every call returns the builder so that calls chain.
class NodeBuilder {
public:
    NodeBuilder(HostScene &scene, INode *node) : scene(scene), node(node) {}

    NodeBuilder &Under(INode *parent);  // links the node under parent (its local transform is kept)
    NodeBuilder &Hidden(bool hidden = true);
    NodeBuilder &WithMaterial(Mtl *material);
    NodeBuilder &Local(const Matrix3 &tm);  // transform relative to the parent
    // The same by its parts, as the host's channels hold them (a mirror stays on the axis it is given on).
    NodeBuilder &Local(const Point3 &position, const Quat &rotation, const Point3 &scale);
    NodeBuilder &World(const Matrix3 &tm);  // world transform, for the current parent
    NodeBuilder &Controller(Class_ID cid);  // the transform controller's class
    NodeBuilder &WireColor(DWORD color);

    INode *Node() const { return node; }
    operator INode *() const { return node; }
    // The target node of a camera or light made with a target (null otherwise).
    INode *TargetNode() const { return node->GetTarget(); }

private:
    HostScene &scene;
    INode *node;
};

class HostScene {
public:
    HostScene();
    ~HostScene();
    HostScene(const HostScene &) = delete;
    HostScene &operator=(const HostScene &) = delete;

    Interface &Host() { return *host; }
    INode *Root() { return root; }

    // Geometry: a triangle mesh object with vertices and faces (material ids in face order, the rest 0).
    NodeBuilder AddMesh(const std::string &name, int vertices = 3, int faces = 1, std::vector<MtlID> materialIds = {});
    // Geometry that is no triangle object itself but converts to a new one (the caller frees it).
    NodeBuilder AddPrimitive(const std::string &name, int vertices = 8, int faces = 12);
    // Geometry that cannot become a triangle mesh.
    NodeBuilder AddUnconvertible(const std::string &name);
    // A camera or light, with a target node (named "<name>.Target", under the root) when withTarget.
    NodeBuilder AddCamera(const std::string &name, bool withTarget = true);
    NodeBuilder AddLight(const std::string &name, bool withTarget = false);
    NodeBuilder AddDummy(const std::string &name);
    NodeBuilder AddPointHelper(const std::string &name);
    NodeBuilder AddShape(const std::string &name);
    NodeBuilder AddTargetObject(const std::string &name);
    NodeBuilder AddFootprints(const std::string &name);  // the Biped's footprint object
    NodeBuilder AddFootsteps(const std::string &name);   // a node driven by the Biped footstep controller
    NodeBuilder AddBoneHelper(const std::string &name);  // the bone helper object
    NodeBuilder AddBoneObject(const std::string &name);  // the bone object of host 4 and later
    NodeBuilder AddBipedPart(const std::string &name);   // geometry under a Biped slave controller
    NodeBuilder AddBipedBody(const std::string &name);   // geometry under the Biped body controller
    // A node with any object (the node owns it).
    NodeBuilder AddNode(const std::string &name, Object *object);

    // Materials and maps belong to the scene.
    Mtl *AddMaterial(const std::string &name);
    // Slots given as null stay empty.
    Mtl *AddMultiMaterial(const std::string &name, std::initializer_list<Mtl *> slots);
    BitmapTex *AddBitmap(const std::string &fileName);
    StdMat *AddStandardMaterial(const std::string &name);
    // A material of another class, read through the generic material interface only.
    Mtl *AddGenericMaterial(const std::string &name, Class_ID cid, const Mtl::GenericValues &values = {});

private:
    INode *root;
    std::unique_ptr<Interface> host;
    std::vector<std::unique_ptr<Mtl>> materials;
    std::vector<std::unique_ptr<Texmap>> maps;
};

// A mesh of n vertices on a line and faces (0, 1, 2) with the given material ids.
Mesh MakeMesh(int vertices, int faces, const std::vector<MtlID> &materialIds = {});

}  // namespace kiro::testing
