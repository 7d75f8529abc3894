// Scene files: what a good file builds in the host scene, and the error a hostile file gets (never a crash).
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <dummy.h>
#include <genlight.h>
#include <modstack.h>
#include <phyexp.h>
#include <stdmat.h>
#include <triobj.h>

#include "scene_file.h"

namespace {

using kiro::testing::HostScene;
using kirohost::BuildSceneFromFile;
using kirohost::BuildSceneFromText;
using kirohost::SceneError;
using kirohost::SceneSummary;

// Searches depth first, a node before its children, and returns the first exact match. The start
// node's own name is compared too. Null means that the name is nowhere below, so callers assert on
// the result before they use it where a missing node would be a likely failure.
INode *FindNode(INode *node, const std::string &name) {
    if (name == node->GetName()) return node;
    for (int i = 0; i < node->NumberOfChildren(); ++i)
        if (INode *found = FindNode(node->GetChildNode(i), name)) return found;
    return nullptr;
}

// Builds from text for the cases that look at the error alone; the summary is dropped. An empty
// result means success. "test.json" is the name the errors carry, and base is the folder that
// relative map names start from.
std::optional<SceneError> Build(const std::string &text, HostScene &scene, const std::string &base = "/scenes") {
    SceneSummary summary;
    return BuildSceneFromText(text, "test.json", base, scene, summary);
}

// The tolerance holds for each axis by itself and absorbs float rounding in composed transforms.
// Colours are compared with it too, as they are held in the same three floats.
void ExpectNear(const Point3 &actual, const Point3 &expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4);
    EXPECT_NEAR(actual.y, expected.y, 1e-4);
    EXPECT_NEAR(actual.z, expected.z, 1e-4);
}

// The test below depends on several details here. Box comes before its parent Base. The second
// face has a fourth entry, its material id. Sun's rotation has length 2 and not 1, and Lamp names
// no kind of light. Times in keys and range are ticks, so 1600 is frame 10 at 160 ticks per frame.
// A skin weight is a pair of an index into "bones" and a share.
const char kGoodScene[] = R"({
  "ticks_per_frame": 160,
  "range": [-160, 3200],
  "ambient": [0.25, 0.5, 1],
  "background": [0, 0.1, 0.2],
  "materials": [
    {"name": "Wood", "diffuse": [1, 0.5, 0], "maps": {"diffuse": "maps/wood grain.png", "opacity": "/abs/mask.png"}},
    {"name": "Sides", "type": "multi", "slots": ["Wood", null]}
  ],
  "nodes": [
    {"name": "Box", "type": "mesh", "parent": "Base", "material": "Sides", "position": [0, 5, 0],
     "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0]],
     "faces": [[0, 1, 2], [1, 3, 2, 1]],
     "uvs": [[0, 0], [1, 0], [0, 1], [1, 1]],
     "keys": {"position": [[0, 0, 5, 0], [1600, 0, 15, 0]]}},
    {"name": "Base", "type": "dummy", "position": [10, 0, 0], "box": [[-1, -2, -3], [1, 2, 3]]},
    {"name": "Cam", "type": "camera", "position": [0, -100, 0], "target": [0, 0, 10], "fov": 90},
    {"name": "Spot", "type": "light", "light": "spot", "target": [1, 2, 3], "color": [1, 0, 0], "attenuation": [5, 50]},
    {"name": "Sun", "type": "light", "light": "directional", "rotation": [0, 0, 0, 2], "on": false},
    {"name": "Lamp", "type": "light"},
    {"name": "Hip", "type": "bone", "keys": {"rotation": [[0, 0, 0, 0, 1], [1600, 0, 0, 1, 0]]}},
    {"name": "Knee", "type": "bone", "parent": "Hip", "position": [0, 0, 10]},
    {"name": "Leg", "type": "mesh", "vertices": [[0, 0, 0], [0, 0, 5], [1, 0, 10]], "faces": [[0, 1, 2]],
     "skin": {"bones": ["Hip", "Knee"], "weights": [[[0, 1]], [[0, 0.5], [1, 0.5]], [[1, 1]]]}},
    {"name": "SYNCHRO", "type": "dummy", "visibility_keys": [[0, 0], [800, 1], [1600, 2]]}
  ]
})";

TEST(SceneFile, BuildsEveryKindOfNodeWithItsFields) {
    HostScene scene;
    SceneSummary summary;
    // The summary is filled by the same call that builds the scene, and the first error would end
    // the build, so nothing below is looked at unless this succeeded.
    const auto error = BuildSceneFromText(kGoodScene, "good.json", "/scenes", scene, summary);
    ASSERT_FALSE(error) << error->Text();
    // These are the nodes listed in the file. The targets of Cam and Spot are nodes in the host as
    // well, but they are not counted.
    EXPECT_EQ(summary.nodes, 10);
    EXPECT_EQ(summary.materials, 2);
    // Both maps belong to Wood; Sides reuses that material and adds none.
    EXPECT_EQ(summary.maps, 2);
    ExpectNear(summary.ambient, Point3(0.25f, 0.5f, 1.0f));
    // The exporter reads the colours from the host, at time 0.
    Interval colourValid = FOREVER;
    // The host is asked, not the summary, because the summary could be right while the scene never
    // received the colour.
    ExpectNear(scene.Host().GetAmbient(0, colourValid), Point3(0.25f, 0.5f, 1.0f));
    ExpectNear(scene.Host().GetBackGround(0, colourValid), Point3(0.0f, 0.1f, 0.2f));
    EXPECT_EQ(scene.Host().GetAnimRange().Start(), -160);
    EXPECT_EQ(scene.Host().GetAnimRange().End(), 3200);

    // A parent given after its child still carries it; transforms are relative to the parent.
    INode *box = FindNode(scene.Root(), "Box");
    INode *base = FindNode(scene.Root(), "Base");
    ASSERT_TRUE(box && base);
    EXPECT_EQ(box->GetParentNode(), base);
    // Base stands at x = 10 and Box at y = 5 relative to it, which gives (10, 5, 0) in the world.
    // The key at time 0 holds the same position as the node's own field.
    ExpectNear(box->GetNodeTM(0).GetTrans(), Point3(10.0f, 5.0f, 0.0f));
    // Halfway between its keys the box is halfway along its path, carried by the parent.
    ExpectNear(box->GetNodeTM(800).GetTrans(), Point3(10.0f, 10.0f, 0.0f));
    // Time 5000 lies after the last key at 1600, so the box stays at that key's y = 15 and does
    // not run on along its path.
    ExpectNear(box->GetNodeTM(5000).GetTrans(), Point3(10.0f, 15.0f, 0.0f));
    // The keys must exist as keys on the controller. Sampled positions alone would not show
    // whether they were kept, and code that walks the keys needs their times.
    Control *prs = box->GetTMController();
    ASSERT_NE(prs, nullptr);
    ASSERT_NE(prs->GetPositionController(), nullptr);
    EXPECT_EQ(prs->GetPositionController()->NumKeys(), 2);
    EXPECT_EQ(prs->GetPositionController()->GetKeyTime(1), 1600);

    // The cast is unchecked and relies on Box having no skin. A mesh with a skin has a derived
    // object in this place, as Leg shows below.
    auto *tri = static_cast<TriObject *>(box->GetObjectRef());
    ASSERT_EQ(tri->mesh.getNumVerts(), 4);
    ASSERT_EQ(tri->mesh.getNumFaces(), 2);
    EXPECT_EQ(tri->mesh.faces[1].getVert(1), 3u);
    // The face [1, 3, 2, 1] carries material id 1 in its fourth entry; the face with three entries
    // gets 0.
    EXPECT_EQ(tri->mesh.faces[1].getMatID(), 1);
    EXPECT_EQ(tri->mesh.faces[0].getMatID(), 0);
    ASSERT_EQ(tri->mesh.getNumTVerts(), 4);
    EXPECT_EQ(tri->mesh.tvFace[1].t[1], 3u) << "texture faces follow the faces when no uv_faces are given";

    Mtl *sides = box->GetMtl();
    ASSERT_NE(sides, nullptr);
    EXPECT_EQ(sides->ClassID(), Class_ID(MULTI_CLASS_ID, 0));
    ASSERT_EQ(sides->NumSubMtls(), 2);
    // The null slot is kept as an empty one. Dropping it would shift the slots after it, and a
    // face picks its material by slot position.
    EXPECT_EQ(sides->GetSubMtl(1), nullptr);
    // The cast keeps a null pointer null, so the assertion after it still catches a missing
    // material.
    auto *wood = static_cast<StdMat *>(sides->GetSubMtl(0));
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(wood->GetDiffuse(0), Color(1.0f, 0.5f, 0.0f));
    auto *map = static_cast<BitmapTex *>(wood->GetSubTexmap(ID_DI));
    ASSERT_NE(map, nullptr);
    // The relative name is joined to the base folder /scenes, then written as the host sees it:
    // drive Z: stands for the root and slashes turn into backslashes. The opacity map has an
    // absolute name, so the base folder plays no part in it.
    EXPECT_STREQ(map->GetMapName(), "Z:\\scenes\\maps\\wood grain.png");
    EXPECT_STREQ(static_cast<BitmapTex *>(wood->GetSubTexmap(ID_OP))->GetMapName(), "Z:\\abs\\mask.png");

    auto *dummy = static_cast<DummyObject *>(base->GetObjectRef());
    ExpectNear(dummy->GetBox().pmin, Point3(-1.0f, -2.0f, -3.0f));

    INode *cam = FindNode(scene.Root(), "Cam");
    ASSERT_NE(cam, nullptr);
    // The camera has a target in the file, so it must become the look-at class and not the free
    // camera.
    EXPECT_EQ(cam->GetObjectRef()->ClassID(), Class_ID(LOOKAT_CAM_CLASS_ID, 0));
    ASSERT_NE(cam->GetTarget(), nullptr);
    // The target is a point in the scene and not an offset: the camera at y = -100 does not move
    // it.
    ExpectNear(cam->GetTarget()->GetNodeTM(0).GetTrans(), Point3(0.0f, 0.0f, 10.0f));
    CameraState cs;
    Interval valid = FOREVER;
    static_cast<GenCamera *>(cam->GetObjectRef())->EvalCameraState(0, valid, &cs);
    // The file gives the angle in degrees and the camera state in radians, so 90 becomes half of
    // pi.
    EXPECT_NEAR(cs.fov, 3.14159265f / 2.0f, 1e-5);

    struct LightCase {
        const char *name;
        int classId;
        int type;
        bool target;
    };
    // Spot has a target and the other two have none. Lamp leaves out its "light" field and must
    // come out as an omni light, so this row also pins the default.
    for (const LightCase &l : {LightCase{"Spot", SPOT_LIGHT_CLASS_ID, SPOT_LGT, true},
                               LightCase{"Sun", DIR_LIGHT_CLASS_ID, DIRECT_LGT, false},
                               LightCase{"Lamp", OMNI_LIGHT_CLASS_ID, OMNI_LGT, false}}) {
        SCOPED_TRACE(l.name);
        INode *node = FindNode(scene.Root(), l.name);
        ASSERT_NE(node, nullptr);
        auto *light = static_cast<GenLight *>(node->GetObjectRef());
        // Class and type are checked separately because the host reports them through separate
        // calls, and code may branch on either.
        EXPECT_EQ(light->ClassID(), Class_ID(l.classId, 0));
        EXPECT_EQ(light->Type(), l.type);
        EXPECT_EQ(node->GetTarget() != nullptr, l.target);
    }
    LightState ls;
    auto *spot = static_cast<GenLight *>(FindNode(scene.Root(), "Spot")->GetObjectRef());
    spot->EvalLightState(0, valid, &ls);
    EXPECT_EQ(ls.color, Color(1.0f, 0.0f, 0.0f));
    // Nothing in the file switches attenuation on by itself; giving the pair [5, 50] does it, and
    // 50 becomes the far end.
    EXPECT_TRUE(ls.useAtten);
    EXPECT_FLOAT_EQ(ls.attenEnd, 50.0f);
    // The light with "on": false still exists as a node with its class and type; it is just not in
    // use.
    EXPECT_FALSE(static_cast<GenLight *>(FindNode(scene.Root(), "Sun")->GetObjectRef())->GetUseLight());

    // A quarter turn keyed at 1600: halfway the bone has turned by 90 degrees of its 180, about z.
    INode *hip = FindNode(scene.Root(), "Hip");
    // A vector is transformed without the node's translation, so this shows the rotation alone.
    // Turning x by 90 degrees about z gives y or -y. Either is right, because a half turn has no
    // preferred direction, hence the absolute value.
    const Point3 xAxis = VectorTransform(hip->GetNodeTM(800), Point3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(std::fabs(xAxis.y), 1.0f, 1e-4) << xAxis.x << " " << xAxis.y;
    EXPECT_EQ(hip->GetTMController()->GetRotationController()->NumKeys(), 2);

    INode *leg = FindNode(scene.Root(), "Leg");
    // The skin is a modifier, so the node refers to a derived object that wraps the mesh and holds
    // that one modifier.
    auto *derived = static_cast<IDerivedObject *>(leg->GetObjectRef());
    ASSERT_EQ(derived->NumModifiers(), 1);
    auto *physique = static_cast<PhysiqueModifier *>(derived->GetModifier(0));
    ASSERT_EQ(physique->vertices.size(), 3u);
    // A vertex with a single bone becomes a rigid one. The middle vertex is shared by two bones
    // and keeps a link for each.
    EXPECT_EQ(physique->vertices[0].type, RIGID_TYPE);
    ASSERT_EQ(physique->vertices[1].links.size(), 2u);
    // Link 1 of this vertex has bone index 1, which is Knee in the skin's "bones" list. The
    // pointer must be the scene's own node, not a copy with the same name.
    EXPECT_EQ(physique->vertices[1].links[1].bone, FindNode(scene.Root(), "Knee"));
    EXPECT_FLOAT_EQ(physique->vertices[1].links[1].weight, 0.5f);

    Control *synchro = FindNode(scene.Root(), "SYNCHRO")->GetVisController();
    ASSERT_NE(synchro, nullptr);
    // The class matters because the key is read below as a linear float key; another controller
    // would fill another key structure.
    EXPECT_EQ(synchro->ClassID(), Class_ID(LININTERP_FLOAT_CLASS_ID, 0));
    EXPECT_EQ(synchro->NumKeys(), 3);
    ILinFloatKey key;
    synchro->GetKey(2, &key);
    EXPECT_EQ(key.time, 1600);
    // The value 2 lies above full visibility and must arrive unclamped. Key 2 is the third one, as
    // the host counts from 0.
    EXPECT_FLOAT_EQ(key.val, 2.0f);
}

TEST(SceneFile, LineAndColumnCountFromOne) {
    int line = 0, column = 0;
    kirohost::LineAndColumn("ab\ncd\n\nx", 4, line, column);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(column, 2);
    // An offset past the end is taken as the end of the text, here 2, which gives the column just
    // after "b".
    kirohost::LineAndColumn("ab", 99, line, column);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(column, 3);
}

// A mesh node with the vertices and faces given, for the cases below.
std::string MeshWith(const std::string &vertices, const std::string &faces, const std::string &more = "") {
    // The pieces are pasted in as raw JSON, so they may be invalid on purpose. Text in more
    // follows the faces directly and must bring its own leading comma.
    return R"({"nodes": [{"name": "M", "type": "mesh", "vertices": )" + vertices + R"(, "faces": )" + faces + more +
           "}]}";
}

// Builds a JSON list of equal items; a count of 0 gives "[]". It makes the oversized vertex list
// without spelling it out.
std::string Repeat(const std::string &item, size_t count) {
    std::string out = "[";
    for (size_t i = 0; i < count; ++i) out += (i ? "," : "") + item;
    return out + "]";
}

// A chain of dummies, each under the one before.
std::string DeepChain(int count) {
    // N0 is at level 1, so N255 is the last within 256 levels and N256 the first beyond. With 300
    // nodes the error therefore names /nodes/256/parent and not the last node.
    std::string text = R"({"nodes": [)";
    for (int i = 0; i < count; ++i) {
        // The explicit std::string is needed, because two character pointers cannot be joined with
        // a plus.
        text += (i ? "," : "") + std::string(R"({"name": "N)") + std::to_string(i) + R"(", "type": "dummy")";
        if (i > 0) text += R"(, "parent": "N)" + std::to_string(i - 1) + "\"";
        text += "}";
    }
    return text + "]}";
}

// A case passes only if the build is refused, for the expected reason and at the expected place. A
// file refused for some other fault in its text would hide that the intended check is gone, so a
// new case should be correct apart from one thing.
TEST(SceneFile, HostileFilesGetAnErrorNamingTheField) {
    struct Case {
        const char *name;
        std::string text;
        std::string pointer;  // empty: a syntax error, located by line and column
        int line, column;     // 0: not checked
        std::string message;  // a part of the message
    };
    // Three vertices, so the valid indices are 0 to 2, which is the range that the messages below
    // quote.
    const std::string tri = "[[0,0,0],[1,0,0],[0,1,0]]";
    // Syntax errors point at the offending place: the second comma in column 18, the 33rd bracket
    // when 32 are allowed, or one past the end for a text cut short. The large numbers would turn
    // harmless if they were narrowed before the range check: 18446744073709551615 is -1 as a
    // signed 64-bit number, and 4294967296 is 0 in 32 bits. In a pointer "/" is written ~1 and "~"
    // is written ~0, so the field a/b~c appears as a~1b~0c.
    const Case cases[] = {
        {"syntax error", "{\n  \"nodes\": [\n    {\"name\": \"a\",, }\n", "", 3, 18, "syntax error"},
        {"cut short", "{\"nodes\": [", "", 1, 12, "end of input"},
        {"not JSON at all", "\x89PNG\r\n\x1a\n", "", 1, 1, "syntax error"},
        {"empty file", "", "", 1, 1, "syntax error"},
        {"number too large", "{\n\"range\": [0, 1e400]}", "", 2, 14, "number overflow"},
        {"deep nesting", std::string(100, '[') + std::string(100, ']'), "", 1, 33, "nested deeper than 32"},
        {"ill-formed UTF-8", "{\"nodes\": [{\"name\": \"\xff\xfe\", \"type\": \"dummy\"}]}", "", 0, 0, "UTF-8"},
        {"a list at the top", "[1, 2]", "/", 0, 0, "expected an object, found array"},
        {"misspelt field", R"({"nodez": []})", "/nodez", 0, 0, "unknown field"},
        {"nodes not a list", R"({"nodes": {"a": 1}})", "/nodes", 0, 0, "expected an array, found object"},
        {"name of a wrong type", R"({"nodes": [{"name": 5, "type": "mesh"}]})", "/nodes/0/name", 0, 0,
         "expected a string, found number"},
        {"empty name", R"({"nodes": [{"name": "", "type": "dummy"}]})", "/nodes/0/name", 0, 0, "may not be empty"},
        {"zero byte in a name", R"({"nodes": [{"name": "a\u0000b", "type": "dummy"}]})", "/nodes/0/name", 0, 0,
         "zero byte"},
        {"unknown type", R"({"nodes": [{"name": "a", "type": "teapot"}]})", "/nodes/0/type", 0, 0, "found \"teapot\""},
        {"no type", R"({"nodes": [{"name": "a"}]})", "/nodes/0", 0, 0, "needs its type"},
        {"duplicate name", R"({"nodes": [{"name": "a", "type": "dummy"}, {"name": "a", "type": "bone"}]})",
         "/nodes/1/name", 0, 0, "defined already"},
        {"field of another kind", R"({"nodes": [{"name": "a", "type": "camera", "box": [[0,0,0],[1,1,1]]}]})",
         "/nodes/0/box", 0, 0, "a camera node has no box"},
        {"position as text", R"({"nodes": [{"name": "a", "type": "dummy", "position": ["1", 0, 0]}]})",
         "/nodes/0/position/0", 0, 0, "expected a number, found string"},
        {"position too short", R"({"nodes": [{"name": "a", "type": "dummy", "position": [1, 0]}]})",
         "/nodes/0/position", 0, 0, "at least 3 entries"},
        {"zero rotation", R"({"nodes": [{"name": "a", "type": "dummy", "rotation": [0, 0, 0, 0]}]})",
         "/nodes/0/rotation", 0, 0, "may not be zero"},
        {"zero scale", R"({"nodes": [{"name": "a", "type": "dummy", "scale": [1, 0, 1]}]})", "/nodes/0/scale", 0, 0,
         "may not be zero"},
        {"negative vertex index", MeshWith(tri, "[[0,-1,2]]"), "/nodes/0/faces/0/1", 0, 0, "from 0 to 2, found -1"},
        {"vertex index past the end", MeshWith(tri, "[[0,1,3]]"), "/nodes/0/faces/0/2", 0, 0, "from 0 to 2, found 3"},
        {"huge vertex index", MeshWith(tri, "[[0,1,18446744073709551615]]"), "/nodes/0/faces/0/2", 0, 0, "from 0 to 2"},
        {"fractional vertex index", MeshWith(tri, "[[0,1.5,2]]"), "/nodes/0/faces/0/1", 0, 0,
         "expected a whole number"},
        {"face of two corners", MeshWith(tri, "[[0,1]]"), "/nodes/0/faces/0", 0, 0, "at least 3 entries"},
        {"material id too large", MeshWith(tri, "[[0,1,2,70000]]"), "/nodes/0/faces/0/3", 0, 0, "from 0 to 65535"},
        {"no vertices", MeshWith("[]", "[]"), "/nodes/0/vertices", 0, 0, "at least 1 entries"},
        {"too many vertices", MeshWith(Repeat("[0,0,0]", 65536), "[]"), "/nodes/0/vertices", 0, 0,
         "at most 65535 entries, found 65536"},
        {"uv count off", MeshWith(tri, "[[0,1,2]]", R"(, "uvs": [[0,0]])"), "/nodes/0/uvs", 0, 0, "one uv per vertex"},
        {"uv face past the uvs", MeshWith(tri, "[[0,1,2]]", R"(, "uvs": [[0,0]], "uv_faces": [[0,0,1]])"),
         "/nodes/0/uv_faces/0/2", 0, 0, "from 0 to 0"},
        {"uv faces without uvs", MeshWith(tri, "[[0,1,2]]", R"(, "uv_faces": [[0,0,0]])"), "/nodes/0/uv_faces", 0, 0,
         "need uvs"},
        {"cyclic parents", R"({"nodes": [{"name": "A", "type": "dummy", "parent": "B"},
                                          {"name": "B", "type": "dummy", "parent": "A"}]})",
         "/nodes/0/parent", 0, 0, "cycle: A -> B -> A"},
        {"own parent", R"({"nodes": [{"name": "A", "type": "dummy", "parent": "A"}]})", "/nodes/0/parent", 0, 0,
         "cycle: A -> A"},
        {"parents too deep", DeepChain(300), "/nodes/256/parent", 0, 0, "deeper than 256 levels"},
        {"unknown parent", R"({"nodes": [{"name": "A", "type": "dummy", "parent": "Nobody"}]})", "/nodes/0/parent", 0,
         0, "no node named 'Nobody'"},
        {"unknown material", R"({"nodes": [{"name": "A", "type": "dummy", "material": "Gold"}]})", "/nodes/0/material",
         0, 0, "no material named 'Gold'"},
        {"multi-material naming a later one",
         R"({"materials": [{"name": "M", "type": "multi", "slots": ["S"]}, {"name": "S"}]})", "/materials/0/slots/0", 0,
         0, "before this multi-material"},
        {"colour out of range", R"({"materials": [{"name": "M", "diffuse": [2, 0, 0]}]})", "/materials/0/diffuse/0", 0,
         0, "from 0 to 1, found 2"},
        {"map without a name", R"({"materials": [{"name": "M", "maps": {"diffuse": ""}}]})",
         "/materials/0/maps/diffuse", 0, 0, "needs a file name"},
        {"key times back in time",
         R"({"nodes": [{"name": "A", "type": "dummy", "keys": {"position": [[10,0,0,0],[5,1,1,1]]}}]})",
         "/nodes/0/keys/position/1/0", 0, 0, "must increase"},
        {"key time past 32 bits",
         R"({"nodes": [{"name": "A", "type": "dummy", "visibility_keys": [[4294967296, 1]]}]})",
         "/nodes/0/visibility_keys/0/0", 0, 0, "whole number from"},
        {"a mesh as a bone of its own skin",
         MeshWith(tri, "[[0,1,2]]", R"(, "skin": {"bones": ["M"], "weights": [[[0, 1]]]})"), "/nodes/0/skin/bones/0", 0,
         0, "its own skin"},
        {"skin bone index out of range",
         R"({"nodes": [{"name": "B", "type": "bone"}, {"name": "M", "type": "mesh", "vertices": [[0,0,0]],
             "faces": [], "skin": {"bones": ["B"], "weights": [[[1, 1]]]}}]})",
         "/nodes/1/skin/weights/0/0/0", 0, 0, "from 0 to 0, found 1"},
        {"skin weights count off",
         R"({"nodes": [{"name": "B", "type": "bone"}, {"name": "M", "type": "mesh", "vertices": [[0,0,0],[1,1,1]],
             "faces": [], "skin": {"bones": ["B"], "weights": [[[0, 1]]]}}]})",
         "/nodes/1/skin/weights", 0, 0, "at least 2 entries"},
        {"unknown skin bone",
         R"({"nodes": [{"name": "M", "type": "mesh", "vertices": [[0,0,0]], "faces": [],
             "skin": {"bones": ["Ghost"], "weights": [[[0, 1]]]}}]})",
         "/nodes/0/skin/bones/0", 0, 0, "no node named 'Ghost'"},
        {"ticks per frame zero", R"({"ticks_per_frame": 0})", "/ticks_per_frame", 0, 0, "from 1 to 4800"},
        {"range backwards", R"({"range": [100, 0]})", "/range/1", 0, 0, "ends before it starts"},
        {"spot light without target", R"({"nodes": [{"name": "L", "type": "light", "light": "spot"}]})", "/nodes/0", 0,
         0, "needs its target"},
        {"map the host cannot name", R"({"materials": [{"name": "M", "maps": {"diffuse": "maps/a\\b.png"}}]})",
         "/materials/0/maps/diffuse", 0, 0, "the host cannot name the file /scenes/maps/a\\b.png"},
        {"escaped pointer", R"({"nodes": [{"name": "L", "type": "dummy", "a/b~c": 1}]})", "/nodes/0/a~1b~0c", 0, 0,
         "unknown field"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case keeps whatever a refused build left behind out of the next
        // one.
        HostScene scene;
        const auto error = Build(c.text, scene);
        // This ends the whole test at the first file that is accepted, since the lines below read
        // the error and would have none.
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->file, "test.json");
        // The pointer must match exactly, while the message is searched for a part, so its wording
        // may grow around that part.
        EXPECT_EQ(error->pointer, c.pointer) << error->Text();
        if (c.line > 0) {
            EXPECT_EQ(error->line, c.line) << error->Text();
            EXPECT_EQ(error->column, c.column) << error->Text();
        }
        EXPECT_NE(error->message.find(c.message), std::string::npos) << error->Text();
    }
    // The tick rate is one setting for the whole process and not part of a scene, so it is put
    // back to 160 for the tests that follow.
    SetTicksPerFrame(160);
}

TEST(SceneFile, ErrorTextNamesFileLineAndField) {
    // The fields are file, line, column, pointer and message, in this order. An error has either a
    // line and column or a pointer, and the text shows the one that is there.
    SceneError located{"a.json", 3, 18, "", "syntax error: x"};
    EXPECT_EQ(located.Text(), "a.json:3:18: syntax error: x");
    SceneError field{"a.json", 0, 0, "/nodes/2/faces", "bad"};
    EXPECT_EQ(field.Text(), "a.json: /nodes/2/faces: bad");
}

// Gives each test a folder of its own on disk, made before it and removed after it, even when an
// assertion ended the test early.
class SceneFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time apart, and the space in the
        // name puts paths with spaces to the test.
        folder = std::filesystem::path(::testing::TempDir()) / ("kirohost scenes " + std::to_string(getpid()));
        // This creates the outer folder as well. The inner one ends in .json, so the name alone
        // cannot make it pass for a scene file.
        std::filesystem::create_directories(folder / "a folder.json");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

TEST_F(SceneFileOnDisk, FilesThatCannotBeScenesAreRefused) {
    struct Case {
        std::string path;
        const char *message;
    };
    // The three paths fail for different reasons: nothing is there, a folder is there, or
    // something that is neither a folder nor a regular file.
    const Case cases[] = {
        {(folder / "missing.json").string(), "no such file"},
        {(folder / "a folder.json").string(), "is a folder"},
        {"/dev/null", "not a regular file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        HostScene scene;
        SceneSummary summary;
        const auto error = BuildSceneFromFile(c.path, scene, summary);
        ASSERT_TRUE(error.has_value());
        // The error repeats the path as it was passed, so a user recognises what was typed.
        EXPECT_EQ(error->file, c.path);
        EXPECT_NE(error->message.find(c.message), std::string::npos) << error->Text();
    }
}

TEST_F(SceneFileOnDisk, MapsAreFoundBesideTheFile) {
    const auto path = folder / "scene.json";
    // The stream is a temporary that closes at the end of this statement, so the text is complete
    // on disk before it is read back.
    std::ofstream(path) << R"({"materials": [{"name": "M", "maps": {"reflection": "env.png"}}]})";
    HostScene scene;
    SceneSummary summary;
    // env.png is never written, yet the build succeeds: a map is a name that the material carries,
    // and its file need not exist here. A scene without any nodes is accepted as well.
    const auto error = BuildSceneFromFile(path.string(), scene, summary);
    ASSERT_FALSE(error) << error->Text();
    EXPECT_EQ(summary.maps, 1);
}

}  // namespace
