// The host-scene builder of the tests.
#include "kiro_testing/host_scene.h"

#include <dummy.h>
#include <genlight.h>

namespace kiro::testing {

// Builds small scenes in which nodes, objects, meshes and materials are made in a call or two. The
// functions that add a node all end in AddNode, which links it under the root and returns a
// NodeBuilder, whose transform calls work at time 0. Materials and maps stay in the scene's own
// lists, and callers get plain pointers to them.
Mesh MakeMesh(int vertices, int faces, const std::vector<MtlID> &materialIds) {
    Mesh mesh;
    mesh.setNumVerts(vertices);
    mesh.setNumFaces(faces);
    // Heights alternate between 0 and 1, so vertices 0, 1 and 2 lie at (0, 0), (1, 1) and (2, 0)
    // and their face has an area.
    for (int i = 0; i < vertices; ++i) mesh.setVert(i, Point3(static_cast<float>(i), static_cast<float>(i % 2), 0.0f));
    for (int f = 0; f < faces; ++f) {
        // With fewer than three vertices the face repeats vertex 0 to stay in range: two vertices
        // give 0, 1, 0.
        mesh.faces[f].setVerts(0, vertices > 1 ? 1 : 0, vertices > 2 ? 2 : 0);
        // Ids may be fewer than faces: {5} with three faces gives 5, 0, 0.
        mesh.faces[f].setMatID(f < static_cast<int>(materialIds.size()) ? materialIds[static_cast<size_t>(f)] : 0);
    }
    return mesh;
}

NodeBuilder &NodeBuilder::Under(INode *parent) {
    // Must be read before AttachChild changes the parent. A node at x = 12 under a parent at x =
    // 10 has a local x of 2, and under a new parent at x = 100 it lands at 102. Without a parent,
    // the world transform serves as the local one.
    Matrix3 local = node->GetParentNode() ? node->GetNodeTM(0) * Inverse(node->GetParentTM(0)) : node->GetNodeTM(0);
    parent->AttachChild(node, 0);
    node->SetNodeTM(0, local * parent->GetNodeTM(0));
    return *this;
}

NodeBuilder &NodeBuilder::Hidden(bool hidden) {
    node->Hide(hidden ? TRUE : FALSE);
    return *this;
}

NodeBuilder &NodeBuilder::WithMaterial(Mtl *material) {
    node->SetMtl(material);
    return *this;
}

NodeBuilder &NodeBuilder::Local(const Matrix3 &tm) {
    node->SetNodeTM(0, tm * node->GetParentTM(0));
    return *this;
}

NodeBuilder &NodeBuilder::Local(const Point3 &position, const Quat &rotation, const Point3 &scale) {
    node->SetLocalTM(position, rotation, scale);
    return *this;
}

NodeBuilder &NodeBuilder::World(const Matrix3 &tm) {
    // A later Under keeps the local transform and not this world one, so link the node first when
    // its world place matters.
    node->SetNodeTM(0, tm);
    return *this;
}

NodeBuilder &NodeBuilder::Controller(Class_ID cid) {
    node->SetTMController(new Control(cid));
    return *this;
}

NodeBuilder &NodeBuilder::WireColor(DWORD color) {
    node->SetWireColor(color);
    return *this;
}

HostScene::HostScene() : root(new INode("Scene Root", true)), host(std::make_unique<Interface>(root)) {}

HostScene::~HostScene() {
    // The interface was made with the root node, so it goes first; left to the member destructors
    // it would outlive the root. The materials and maps are destroyed after this body, and so
    // after the root.
    host.reset();
    delete root;
}

NodeBuilder HostScene::AddNode(const std::string &name, Object *object) {
    INode *node = new INode(name.c_str());
    node->SetObjectRef(object);
    root->AttachChild(node, 0);
    return NodeBuilder(*this, node);
}

NodeBuilder HostScene::AddMesh(const std::string &name, int vertices, int faces, std::vector<MtlID> materialIds) {
    TriObject *tri = CreateNewTriObject();
    tri->mesh = MakeMesh(vertices, faces, materialIds);
    return AddNode(name, tri);
}

NodeBuilder HostScene::AddPrimitive(const std::string &name, int vertices, int faces) {
    // This class is not the triangle object's, so the conversion mesh set next is what lets the
    // object convert, each time to a new triangle object.
    Object *box = new Object(GEOMOBJECT_CLASS_ID, Class_ID(0x10, 0));
    box->SetConversionMesh(MakeMesh(vertices, faces));
    return AddNode(name, box);
}

NodeBuilder HostScene::AddUnconvertible(const std::string &name) {
    // Without a conversion mesh CanConvertToType answers 0 and ConvertToType gives null.
    return AddNode(name, new Object(GEOMOBJECT_CLASS_ID, Class_ID(0x4A3B1, 0)));
}

NodeBuilder HostScene::AddCamera(const std::string &name, bool withTarget) {
    NodeBuilder camera =
        AddNode(name, new GenCamera(Class_ID(withTarget ? LOOKAT_CAM_CLASS_ID : SIMPLE_CAM_CLASS_ID, 0)));
    // The target is a node of its own under the root, so calling Under on the camera leaves the
    // target where it is.
    if (withTarget) camera.Node()->SetTargetNode(AddTargetObject(name + ".Target"));
    return camera;
}

NodeBuilder HostScene::AddLight(const std::string &name, bool withTarget) {
    // The class id and the light type are chosen by the same flag and must agree: spot with a
    // target, omni without.
    NodeBuilder light = AddNode(name, new GenLight(Class_ID(withTarget ? SPOT_LIGHT_CLASS_ID : OMNI_LIGHT_CLASS_ID, 0),
                                                   withTarget ? SPOT_LGT : OMNI_LGT));
    if (withTarget) light.Node()->SetTargetNode(AddTargetObject(name + ".Target"));
    return light;
}

NodeBuilder HostScene::AddDummy(const std::string &name) { return AddNode(name, new DummyObject()); }

NodeBuilder HostScene::AddPointHelper(const std::string &name) {
    return AddNode(name, new Object(HELPER_CLASS_ID, Class_ID(POINTHELP_CLASS_ID, 0)));
}

NodeBuilder HostScene::AddShape(const std::string &name) {
    return AddNode(name, new Object(SHAPE_CLASS_ID, Class_ID(SPLINESHAPE_CLASS_ID, 0)));
}

NodeBuilder HostScene::AddTargetObject(const std::string &name) {
    return AddNode(name, new Object(GEOMOBJECT_CLASS_ID, Class_ID(TARGET_CLASS_ID, 0)));
}

NodeBuilder HostScene::AddFootprints(const std::string &name) {
    return AddNode(name, new Object(GEOMOBJECT_CLASS_ID, FOOTPRINT_CLASS_ID));
}

NodeBuilder HostScene::AddFootsteps(const std::string &name) {
    // Here the controller carries the footprint class and the object is a plain point helper;
    // AddFootprints puts the class on the object instead.
    return AddPointHelper(name).Controller(FOOTPRINT_CLASS_ID);
}

NodeBuilder HostScene::AddBoneHelper(const std::string &name) {
    return AddNode(name, new Object(HELPER_CLASS_ID, Class_ID(BONE_CLASS_ID, 0)));
}

NodeBuilder HostScene::AddBoneObject(const std::string &name) {
    return AddNode(name, new Object(GEOMOBJECT_CLASS_ID, BONE_OBJ_CLASSID));
}

NodeBuilder HostScene::AddBipedPart(const std::string &name) {
    // The geometry is an ordinary primitive, so only the controller's class tells this node from
    // one made by AddPrimitive.
    return AddPrimitive(name).Controller(BIPSLAVE_CONTROL_CLASS_ID);
}

NodeBuilder HostScene::AddBipedBody(const std::string &name) {
    return AddPrimitive(name).Controller(BIPBODY_CONTROL_CLASS_ID);
}

Mtl *HostScene::AddMaterial(const std::string &name) {
    materials.push_back(std::make_unique<Mtl>(name.c_str()));
    // The pointer stays good as the list grows, because only the owning pointers move and not the
    // materials.
    return materials.back().get();
}

Mtl *HostScene::AddMultiMaterial(const std::string &name, std::initializer_list<Mtl *> slots) {
    materials.push_back(std::make_unique<Mtl>(name.c_str(), Class_ID(MULTI_CLASS_ID, 0)));
    Mtl *multi = materials.back().get();
    multi->SetNumSubMtls(static_cast<int>(slots.size()));
    int i = 0;
    // A null slot still takes its index, so {a, null, b} leaves slot 1 empty and puts b in slot 2.
    for (Mtl *slot : slots) multi->SetSubMtl(i++, slot);
    return multi;
}

BitmapTex *HostScene::AddBitmap(const std::string &fileName) {
    auto map = std::make_unique<BitmapTex>();
    map->SetMapName(fileName.c_str());
    // Taken before the move, which leaves map null; the list holds base pointers, so this also
    // keeps the BitmapTex type for the caller.
    BitmapTex *raw = map.get();
    maps.push_back(std::move(map));
    return raw;
}

StdMat *HostScene::AddStandardMaterial(const std::string &name) {
    auto material = std::make_unique<StdMat>(name.c_str());
    // Kept for its StdMat type, since the list gives back only Mtl pointers.
    StdMat *raw = material.get();
    materials.push_back(std::move(material));
    return raw;
}

Mtl *HostScene::AddGenericMaterial(const std::string &name, Class_ID cid, const Mtl::GenericValues &values) {
    materials.push_back(std::make_unique<Mtl>(name.c_str(), cid));
    materials.back()->SetGenericValues(values);
    return materials.back().get();
}

}  // namespace kiro::testing
