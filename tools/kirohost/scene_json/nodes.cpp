// The scene loader's nodes: every kind the exporter tells apart, their links (parents anywhere in the file,
// targets under other nodes), transforms and object offsets, controllers, skins and light exclusions.
#include <algorithm>
#include <cmath>

#include <dummy.h>
#include <genlight.h>
#include <maxapi.h>
#include <modstack.h>

#include "scene_json/controllers.h"
#include "scene_json/scene_builder.h"

namespace kirohost {

using scene_controllers::Channel;
using scene_controllers::ControllerIfAny;
using scene_controllers::ReadLinearKeys;
using scene_fields::Field;

namespace {

constexpr double kDegrees = 3.14159265358979323846 / 180.0;
// Links of one skin vertex: beyond the most the exporter holds while it sorts them.
constexpr size_t kMaxSkinLinks = 64;

Matrix3 Compose(const Point3 &scale, const Quat &rotation, const Point3 &position) {
    Matrix3 r;
    rotation.MakeMatrix(r);
    return ScaleMatrix(scale) * r * TransMatrix(position);
}

// Node types, in the order of their names.
enum NodeType { kMesh, kCamera, kLight, kDummy, kBone, kBoneObject, kBipedBody, kBipedPart, kFootsteps, kFootprints };
const std::initializer_list<const char *> kTypeNames = {
    "mesh", "camera", "light", "dummy", "bone", "bone_object", "biped_body", "biped_part", "footsteps", "footprints"};

bool HasTargetLink(const PendingNode &p) { return p.node->GetTarget() != nullptr; }

// A constant of a transform channel, or its controller's value at time 0 (what the node shows then).
Point3 PointAtZero(Control *c, const Point3 &constant) {
    Interval ignored = FOREVER;
    return c ? c->Point3At(0, ignored) : constant;
}

}  // namespace

void SceneBuilder::AddNode(const Field &f) {
    f.Object({"name",     "type",        "parent",    "hidden",     "material",        "position",
              "rotation", "scale",       "keys",      "visibility", "visibility_keys", "object_offset",
              "vertices", "faces",       "smoothing", "uvs",        "uv_faces",        "skin",
              "target",   "fov",         "roll",      "light",      "color",           "intensity",
              "on",       "attenuation", "exclude",   "box",        "backface_cull"});
    if (!f.Has("name")) f.Fail("a node needs its name");
    const std::string name = f["name"].Name();
    if (nodesByName.count(name)) f["name"].Fail("a node named '" + name + "' is defined already");
    if (!f.Has("type")) f.Fail("a node needs its type");
    const size_t type = f["type"].Choice(kTypeNames);
    PendingNode p{f, nullptr, {}, {}, nullptr, nullptr, 0};
    switch (type) {
    case kMesh: p.node = AddMesh(f, p); break;
    case kCamera: p.node = scene.AddCamera(name, f.Has("target")); break;
    case kLight: p.node = AddLight(f, name); break;
    case kDummy: p.node = scene.AddDummy(name); break;
    case kBone: p.node = scene.AddBoneHelper(name); break;
    case kBoneObject: p.node = scene.AddBoneObject(name); break;
    case kBipedBody: p.node = scene.AddBipedBody(name); break;
    case kBipedPart: p.node = scene.AddBipedPart(name); break;
    case kFootsteps: p.node = scene.AddFootsteps(name); break;
    default: p.node = scene.AddFootprints(name); break;
    }
    // Fields that belong to other kinds of node are errors, so that a misplaced field is not silently ignored.
    struct Owned {
        const char *field;
        const char *types;
    };
    static const Owned owned[] = {
        {"vertices", "mesh"}, {"faces", "mesh"},        {"smoothing", "mesh"},      {"uvs", "mesh"},
        {"uv_faces", "mesh"}, {"skin", "mesh"},         {"target", "camera light"}, {"fov", "camera"},
        {"roll", "camera"},   {"light", "light"},       {"color", "light"},         {"intensity", "light"},
        {"on", "light"},      {"attenuation", "light"}, {"exclude", "light"},       {"box", "dummy"},
    };
    const std::string typeName = *(kTypeNames.begin() + type);
    for (const Owned &o : owned) {
        if (!f.Has(o.field)) continue;
        const std::string types = std::string(" ") + o.types + " ";
        if (types.find(" " + typeName + " ") == std::string::npos)
            f[o.field].Fail("a " + typeName + " node has no " + o.field);
    }
    if (f.Has("parent")) p.parent = f["parent"].Name();
    if (f.Has("target") && f["target"].IsObject()) {
        const Field target = f["target"];
        target.Object({"position", "parent"});
        if (target.Has("parent")) p.targetParent = target["parent"].Name();
    }
    nodesByName[name] = pending.size();
    pending.push_back(std::move(p));
}

INode *SceneBuilder::AddMesh(const Field &f, PendingNode &p) {
    const std::string name = f["name"].Name();
    if (!f.Has("vertices")) f.Fail("a mesh needs its vertices");
    if (!f.Has("faces")) f.Fail("a mesh needs its faces");
    const Field vertices = f["vertices"];
    vertices.Array(kMaxMeshVertices, 1);
    const Field faces = f["faces"];
    faces.Array(kMaxMeshFaces);
    TriObject *tri = CreateNewTriObject();
    std::unique_ptr<Object> owned(tri);
    Mesh &mesh = tri->mesh;
    mesh.setNumVerts(static_cast<int>(vertices.Size()));
    for (size_t i = 0; i < vertices.Size(); ++i) mesh.setVert(static_cast<int>(i), vertices[i].Vector());
    mesh.setNumFaces(static_cast<int>(faces.Size()));
    const int64_t last = static_cast<int64_t>(vertices.Size()) - 1;
    for (size_t i = 0; i < faces.Size(); ++i) {
        const Field face = faces[i];
        face.Array(4, 3);
        const auto a = face[0].Integer(0, last), b = face[1].Integer(0, last), c = face[2].Integer(0, last);
        mesh.faces[i].setVerts(int(a), int(b), int(c));
        mesh.faces[i].setSmGroup(1);
        if (face.Size() == 4) mesh.faces[i].setMatID(static_cast<MtlID>(face[3].Integer(0, 65535)));
    }
    if (f.Has("smoothing")) {
        // One smoothing-group word per face, a bit per group (0: in no group).
        const Field smoothing = f["smoothing"];
        smoothing.Array(faces.Size(), faces.Size());
        for (size_t i = 0; i < smoothing.Size(); ++i)
            mesh.faces[i].setSmGroup(static_cast<DWORD>(smoothing[i].Integer(0, 0xFFFFFFFF)));
    }
    if (f.Has("uvs")) {
        const Field uvs = f["uvs"];
        uvs.Array(kMaxMeshVertices, 1);
        mesh.setNumTVerts(static_cast<int>(uvs.Size()));
        for (size_t i = 0; i < uvs.Size(); ++i) {
            const Field uv = uvs[i];
            uv.Array(2, 2);
            const double u = uv[0].Number(-1e4, 1e4);
            const double v = uv[1].Number(-1e4, 1e4);
            mesh.setTVert(static_cast<int>(i), Point3(u, v, 0.0));
        }
        const int64_t lastUv = static_cast<int64_t>(uvs.Size()) - 1;
        if (f.Has("uv_faces")) {
            const Field uvFaces = f["uv_faces"];
            uvFaces.Array(faces.Size(), faces.Size());
            for (size_t i = 0; i < uvFaces.Size(); ++i) {
                const Field face = uvFaces[i];
                face.Array(3, 3);
                const auto a = face[0].Integer(0, lastUv), b = face[1].Integer(0, lastUv),
                           c = face[2].Integer(0, lastUv);
                mesh.tvFace[i].setTVerts(int(a), int(b), int(c));
            }
        } else {
            // Without texture faces the texture vertices follow the vertices one for one.
            if (uvs.Size() != vertices.Size())
                uvs.Fail("without uv_faces there is one uv per vertex: " + std::to_string(vertices.Size()) +
                         " expected, found " + std::to_string(uvs.Size()));
            for (int i = 0; i < mesh.numFaces; ++i)
                mesh.tvFace[i].setTVerts(int(mesh.faces[i].v[0]), int(mesh.faces[i].v[1]), int(mesh.faces[i].v[2]));
        }
    } else if (f.Has("uv_faces")) {
        f["uv_faces"].Fail("uv_faces need uvs");
    }
    Object *object = owned.release();
    if (f.Has("skin")) {
        const Field skin = f["skin"];
        skin.Object({"modifier", "bones", "weights", "vertex_count"});
        const size_t kind = skin.Has("modifier") ? skin["modifier"].Choice({"physique", "skin"}) : 0;
        auto *derived = new IDerivedObject(object);
        if (kind == 0) {
            p.physique = new PhysiqueModifier;
            derived->AddModifier(p.physique);
        } else {
            p.skin = new SkinModifier;
            derived->AddModifier(p.skin);
        }
        object = derived;
    }
    return scene.AddNode(name, object);
}

INode *SceneBuilder::AddLight(const Field &f, const std::string &name) {
    const size_t kind = f.Has("light") ? f["light"].Choice({"omni", "spot", "directional"}) : 0;
    INode *node = nullptr;
    if (kind == 0) {
        if (f.Has("target")) f["target"].Fail("an omni light has no target");
        node = scene.AddLight(name, false);
    } else if (kind == 1) {
        if (!f.Has("target")) f.Fail("a spot light needs its target");
        node = scene.AddLight(name, true);
    } else {
        if (f.Has("target")) f["target"].Fail("a directional light shines along its rotation and has no target");
        node = scene.AddNode(name, new GenLight(Class_ID(DIR_LIGHT_CLASS_ID, 0), DIRECT_LGT));
    }
    return node;
}

INode *SceneBuilder::NodeNamed(const Field &f) {
    const std::string name = f.Name();
    auto it = nodesByName.find(name);
    if (it == nodesByName.end()) f.Fail("no node named '" + name + "'");
    return pending[it->second].node;
}

// Parents name nodes anywhere in the file; a chain that comes back to its node is refused. Each name is looked
// up once; the walks up the chains then follow indices, and the text of a cycle is made only for its error.
void SceneBuilder::LinkParents() {
    constexpr size_t kRoot = SIZE_MAX, kUnknown = SIZE_MAX - 1;
    std::vector<size_t> parents(pending.size(), kRoot);
    for (size_t i = 0; i < pending.size(); ++i) {
        if (pending[i].parent.empty()) continue;
        auto it = nodesByName.find(pending[i].parent);
        parents[i] = it == nodesByName.end() ? kUnknown : it->second;
    }
    // In the nodes' order, each node's own fault: a parent that does not exist, a cycle, a depth too great.
    for (size_t i = 0; i < pending.size(); ++i) {
        PendingNode &p = pending[i];
        if (parents[i] == kUnknown) p.field["parent"].Fail("no node named '" + p.parent + "'");
        size_t depth = 0;
        // A chain that reaches a node of an unknown parent ends there; that node's turn reports it.
        for (size_t at = parents[i]; at != kRoot && at != kUnknown; at = parents[at]) {
            if (at == i) {
                std::string chain = p.field["name"].Name();
                for (size_t up = parents[i];; up = parents[up]) {
                    chain += " -> " + pending[up].field["name"].Name();
                    if (up == i) break;
                }
                p.field["parent"].Fail("the parents form a cycle: " + chain);
            }
            if (++depth >= kMaxHierarchyDepth)
                p.field["parent"].Fail("the node lies deeper than " + std::to_string(kMaxHierarchyDepth) +
                                       " levels below the root");
        }
        p.depth = depth;
    }
    // Every chain ends at the root, so linking in any order gives the same tree.
    for (PendingNode &p : pending) {
        if (!p.parent.empty()) pending[nodesByName.at(p.parent)].node->AttachChild(p.node, 0);
    }
    // A target hangs under the node its field names, one level below it.
    for (PendingNode &p : pending) {
        if (p.targetParent.empty()) continue;
        const Field where = p.field["target"]["parent"];
        auto it = nodesByName.find(p.targetParent);
        if (it == nodesByName.end()) where.Fail("no node named '" + p.targetParent + "'");
        if (pending[it->second].depth + 1 >= kMaxHierarchyDepth)
            where.Fail("the target lies deeper than " + std::to_string(kMaxHierarchyDepth) + " levels below the root");
        pending[it->second].node->AttachChild(p.node->GetTarget(), 0);
    }
    RefuseAimLoops();
}

// A node that looks at its target is placed by its parents and turned by its target's place, which hangs
// under parents of its own. A target below the node that looks at it, or below another node that looks at
// a target below the first, would make the node's turn depend on itself: the host refuses such a link. And
// as the host's walks recurse through parents, its evaluation of such a node recurses through its target:
// a node may depend on at most kMaxHierarchyDepth levels of parents and targets. The walk goes over every
// node once, each with at most two edges (its parent, and its target when it has one).
void SceneBuilder::RefuseAimLoops() {
    std::map<INode *, size_t> aiming;
    for (size_t i = 0; i < pending.size(); ++i)
        if (pending[i].node->GetTarget() != nullptr) aiming[pending[i].node] = i;
    enum : char { kUnseen, kOnPath, kDone };
    std::map<INode *, char> state;
    std::map<INode *, size_t> levels;  // of a node walked: the nodes its place depends on, itself included
    auto edge = [&](INode *node, int which) -> INode * {
        if (which == 0) {
            INode *up = node->GetParentNode();
            return up != nullptr && !up->IsRootNode() ? up : nullptr;
        }
        return aiming.count(node) != 0 ? node->GetTarget() : nullptr;
    };
    for (const PendingNode &first : pending) {
        INode *start = first.node;
        if (start->GetTarget() == nullptr || state[start] != kUnseen) continue;
        std::vector<std::pair<INode *, int>> path{{start, 0}};
        state[start] = kOnPath;
        while (!path.empty()) {
            auto &[node, next] = path.back();
            if (next > 1) {
                // Both edges lead to nodes walked to the end.
                size_t below = 0;
                for (int which = 0; which < 2; ++which)
                    if (INode *to = edge(node, which)) below = std::max(below, levels.at(to));
                levels[node] = below + 1;
                if (below + 1 > kMaxHierarchyDepth) {
                    first.field["target"].Fail("the node's place depends on more than " +
                                               std::to_string(kMaxHierarchyDepth) +
                                               " levels of parents and of the targets of nodes that look at them");
                }
                state[node] = kDone;
                path.pop_back();
                continue;
            }
            INode *to = edge(node, next++);
            if (to == nullptr || state[to] == kDone) continue;
            if (state[to] == kOnPath) {
                // The loop runs from to along the path back to to; it takes a target link somewhere, since
                // the parents alone form no loop. The first node of it that looks at its target is named.
                size_t from = 0;
                while (path[from].first != to) ++from;
                std::string chain;
                const PendingNode *aimer = nullptr;
                for (size_t k = from; k < path.size(); ++k) {
                    chain += std::string(path[k].first->GetName()) + " -> ";
                    if (aimer == nullptr && path[k].second == 2) aimer = &pending[aiming.at(path[k].first)];
                }
                chain += to->GetName();
                const scene_fields::Field where =
                    aimer->field["target"].IsObject() && aimer->field["target"].Has("parent")
                        ? aimer->field["target"]["parent"]
                        : aimer->field["target"];
                where.Fail("the target hangs below the node that looks at it (" + chain +
                           "): its turn would follow itself");
            }
            state[to] = kOnPath;
            path.emplace_back(to, 0);
        }
    }
}

void SceneBuilder::FinishNode(PendingNode &p) {
    const Field &f = p.field;
    INode *node = p.node;
    if (f.Has("hidden")) node->Hide(f["hidden"].Boolean() ? TRUE : FALSE);
    // The node's display property; the host leaves it off, so both sides of its faces show.
    if (f.Has("backface_cull")) node->SetBackCull(f["backface_cull"].Boolean() ? TRUE : FALSE);
    if (f.Has("material")) node->SetMtl(MaterialNamed(f["material"], "in the materials"));
    SetTransform(p);
    if (f.Has("object_offset")) {
        // The geometry's place relative to the pivot: a pivot moved away from the geometry.
        const Field offset = f["object_offset"];
        offset.Object({"position", "rotation", "scale"});
        const Point3 position = offset.Has("position") ? offset["position"].Vector() : Point3();
        const Quat rotation = offset.Has("rotation") ? offset["rotation"].Rotation() : Quat();
        const Point3 scale = offset.Has("scale") ? offset["scale"].Vector(1e4) : Point3(1.0f, 1.0f, 1.0f);
        if (std::fabs(double(scale.x) * scale.y * scale.z) < 1e-12) offset["scale"].Fail("a scale may not be zero");
        node->SetObjOffsetTM(Compose(scale, rotation, position));
    }
    if (f.Has("visibility") && f.Has("visibility_keys"))
        f["visibility_keys"].Fail("the visibility is given twice: as visibility and as visibility_keys");
    if (f.Has("visibility_keys"))
        node->SetVisController(ReadLinearKeys(f["visibility_keys"], Channel::Visibility).release());
    if (f.Has("visibility")) {
        if (auto control = ControllerIfAny(f["visibility"], Channel::Visibility)) {
            node->SetVisController(control.release());
        } else {
            node->SetVisibility(0, float(f["visibility"].Number(-1e7, 1e7)));
        }
    }
    if (f.Has("target")) SetTarget(p);
    if (f.Has("fov")) SetCamera(p);
    if (f["type"].Text() == "light") {
        SetLightValues(p);
        if (f.Has("exclude")) SetExclusions(p);
    }
    if (f.Has("box")) {
        const Field box = f["box"];
        box.Array(2, 2);
        const Point3 low = box[0].Vector(), high = box[1].Vector();
        if (high.x < low.x || high.y < low.y || high.z < low.z)
            box[1].Fail("a box's second corner lies below its first");
        static_cast<DummyObject *>(node->GetObjectRef())->SetBox(Box3(low, high));
    }
    if (f.Has("skin")) AddSkin(f["skin"], p);
}

// The node's transform relative to its parent: constants, or controllers of a channel. The older "keys"
// form gives linear controllers. A node that looks at its target (a target camera or light) has a look-at
// transform controller, which holds position and roll but no rotation, so it takes no rotation at all.
void SceneBuilder::SetTransform(PendingNode &p) {
    const Field &f = p.field;
    INode *node = p.node;
    const bool looksAtTarget = HasTargetLink(p);
    std::unique_ptr<Control> channels[3];
    const char *names[3] = {"position", "rotation", "scale"};
    const Channel kinds[3] = {Channel::Position, Channel::Rotation, Channel::Scale};
    for (int c = 0; c < 3; ++c)
        if (f.Has(names[c])) channels[c] = ControllerIfAny(f[names[c]], kinds[c]);
    if (f.Has("keys")) {
        const Field keys = f["keys"];
        keys.Object({"position", "rotation", "scale"});
        for (int c = 0; c < 3; ++c) {
            if (!keys.Has(names[c])) continue;
            if (channels[c])
                keys[names[c]].Fail(std::string("the ") + names[c] + " is animated twice: by keys and by a controller");
            const Field k = keys[names[c]];
            channels[c] = k.IsObject() ? scene_controllers::ReadController(k, kinds[c]) : ReadLinearKeys(k, kinds[c]);
        }
    }
    std::unique_ptr<Control> roll;
    if (f.Has("roll")) {
        roll = ControllerIfAny(f["roll"], Channel::Angle);
        if (!roll) {
            roll = std::make_unique<Control>(Class_ID(HYBRIDINTERP_FLOAT_CLASS_ID, 0), CTRL_FLOAT_CLASS_ID);
            roll->SetConstant(float(f["roll"].Number(-1e6, 1e6) * kDegrees));
        }
        if (!looksAtTarget) f["roll"].Fail("only a camera with a target has a roll");
    }
    // The look-at controller gives the node its turn: a rotation of the file, constant or animated, would be
    // one the host never shows.
    if (looksAtTarget && (channels[1] || f.Has("rotation"))) {
        const Field where = f.Has("rotation") ? f["rotation"] : f["keys"]["rotation"];
        where.Fail(
            "a node that looks at its target turns toward it and takes no rotation, neither a constant nor a "
            "controller");
    }

    const Point3 position = f.Has("position") && !f["position"].IsObject() ? f["position"].Vector() : Point3();
    const Quat rotation = f.Has("rotation") && !f["rotation"].IsObject() ? f["rotation"].Rotation() : Quat();
    const Point3 scale = f.Has("scale") && !f["scale"].IsObject() ? f["scale"].Vector(1e4) : Point3(1.0f, 1.0f, 1.0f);
    if (std::fabs(double(scale.x) * scale.y * scale.z) < 1e-12) f["scale"].Fail("a scale may not be zero");
    Interval ignored = FOREVER;
    const Quat rotationAtZero = channels[1] ? channels[1]->QuatAt(0, ignored) : rotation;
    // By its parts, as the host's channels hold them: a mirror stays on the axis the file gives it.
    node->SetLocalTM(PointAtZero(channels[0].get(), position), rotationAtZero, PointAtZero(channels[2].get(), scale));

    // The host gives a node that looks at its target a look-at controller in place of the
    // position-rotation-scale one every other node has (a biped's keeps its own); the node's own channels
    // hold what the file does not animate.
    Control *tm = node->GetTMController();
    if (looksAtTarget && tm->ClassID() == Class_ID(PRS_CONTROL_CLASS_ID, 0)) {
        tm = new Control(Class_ID(LOOKAT_CONTROL_CLASS_ID, 0));
        node->SetTMController(tm);
    }
    if (channels[0]) tm->SetPositionController(channels[0].release());
    if (channels[1]) tm->SetRotationController(channels[1].release());
    if (channels[2]) tm->SetScaleController(channels[2].release());
    if (roll) tm->SetRollController(roll.release());
}

// A target: [x, y, z] under the scene root, or {"position": a point or a controller, "parent": a node},
// the position then relative to that node.
void SceneBuilder::SetTarget(PendingNode &p) {
    const Field target = p.field["target"];
    INode *node = p.node->GetTarget();
    if (!target.IsObject()) {
        node->SetLocalTM(TransMatrix(target.Vector()));
        return;
    }
    if (!target.Has("position")) return;
    const Field position = target["position"];
    auto control = ControllerIfAny(position, Channel::Position);
    node->SetLocalTM(TransMatrix(PointAtZero(control.get(), control ? Point3() : position.Vector())));
    if (control) node->GetTMController()->SetPositionController(control.release());
}

void SceneBuilder::SetCamera(PendingNode &p) {
    auto *camera = static_cast<GenCamera *>(p.node->GetObjectRef());
    const Field fov = p.field["fov"];
    if (auto control = ControllerIfAny(fov, Channel::Angle)) {
        camera->SetFOVControl(control.release());
    } else {
        camera->SetFOV(0, float(fov.Number(0.1, 179.9) * kDegrees));
    }
}

void SceneBuilder::SetLightValues(PendingNode &p) {
    const Field &f = p.field;
    auto *light = static_cast<GenLight *>(p.node->GetObjectRef());
    if (f.Has("color")) {
        if (auto control = ControllerIfAny(f["color"], Channel::Colour)) {
            light->SetColorControl(control.release());
        } else {
            const Color c = f["color"].Colour();
            light->SetRGBColor(0, Point3(c.r, c.g, c.b));
        }
    }
    if (f.Has("intensity")) {
        if (auto control = ControllerIfAny(f["intensity"], Channel::Float)) {
            light->SetIntensityControl(control.release());
        } else {
            light->SetIntensity(0, float(f["intensity"].Number(-1e4, 1e4)));
        }
    }
    if (f.Has("on")) light->SetUseLight(f["on"].Boolean() ? TRUE : FALSE);
    if (f.Has("attenuation")) {
        const Field range = f["attenuation"];
        range.Array(2, 2);
        double constants[2] = {0.0, 0.0};
        bool constant[2] = {true, true};
        for (int which = 0; which < 2; ++which) {
            if (auto control = ControllerIfAny(range[which], Channel::Float)) {
                light->SetAttenControl(which, control.release());
                constant[which] = false;
            } else {
                constants[which] = range[which].Number(0, 1e7);
                light->SetAtten(0, which, float(constants[which]));
            }
        }
        if (constant[0] && constant[1] && constants[1] < constants[0])
            range[1].Fail("the attenuation ends before it starts");
        light->SetUseAtten(TRUE);
    }
}

// The nodes a light excludes, by name; null stands for the empty slot a deleted node leaves (which host 3's
// list of names does not have).
void SceneBuilder::SetExclusions(PendingNode &p) {
    const Field list = p.field["exclude"];
    list.Array(kMaxNodes);
    auto *light = static_cast<GenLight *>(p.node->GetObjectRef());
    for (size_t i = 0; i < list.Size(); ++i) {
        if (list[i].IsNull()) {
            light->HostExclList().Append(nullptr);
            continue;
        }
        INode *excluded = NodeNamed(list[i]);
        light->HostExclList().Append(excluded);
        light->HostExclNames().AddName(excluded->GetName());
    }
}

// The skin's bones are nodes of the file; each vertex of the modifier has its links [bone index, weight]. The
// modifier holds one vertex per mesh vertex unless vertex_count says otherwise (a skin whose count disagrees
// with the mesh). A vertex without links is a Skin point with no bone, or a Physique vertex of the deformable
// kind, which the exporter does not read.
void SceneBuilder::AddSkin(const Field &skin, PendingNode &p) {
    if (!skin.Has("bones")) skin.Fail("a skin needs its bones");
    if (!skin.Has("weights")) skin.Fail("a skin needs the weights of each vertex");
    const Field bones = skin["bones"];
    bones.Array(255, 1);
    std::vector<INode *> boneNodes;
    for (size_t i = 0; i < bones.Size(); ++i) {
        INode *bone = NodeNamed(bones[i]);
        if (bone == p.node) bones[i].Fail("a mesh cannot be a bone of its own skin");
        boneNodes.push_back(bone);
        if (p.skin) p.skin->AddBone(bone);
    }
    const Field weights = skin["weights"];
    const size_t vertexCount = skin.Has("vertex_count")
                                   ? static_cast<size_t>(skin["vertex_count"].Integer(0, kMaxMeshVertices))
                                   : p.field["vertices"].Size();
    weights.Array(vertexCount, vertexCount);
    const int64_t lastBone = static_cast<int64_t>(boneNodes.size()) - 1;
    for (size_t v = 0; v < weights.Size(); ++v) {
        const Field links = weights[v];
        links.Array(kMaxSkinLinks);
        std::vector<PhysiqueModifier::Link> physique;
        std::vector<SkinModifier::Assignment> assignments;
        for (size_t l = 0; l < links.Size(); ++l) {
            const Field link = links[l];
            link.Array(2, 2);
            // A Skin modifier may hold a link to no bone (index -1), which the exporter leaves out.
            const int bone = static_cast<int>(link[0].Integer(p.skin ? -1 : 0, lastBone));
            const float weight = float(link[1].Number(0, 1));
            if (bone >= 0) physique.push_back({boneNodes[static_cast<size_t>(bone)], weight});
            assignments.push_back({bone, weight});
        }
        if (p.physique) {
            if (physique.empty()) {
                p.physique->AddOtherVertex(DEFORMABLE_TYPE);
            } else if (physique.size() == 1 && physique[0].weight == 1.0f) {
                p.physique->AddRigidVertex(physique[0].bone);
            } else {
                p.physique->AddBlendedVertex(physique);
            }
        } else {
            p.skin->AddPoint(assignments);
        }
    }
}

}  // namespace kirohost
