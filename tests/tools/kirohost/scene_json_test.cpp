// Scene files: what a good file builds in the host scene, and the error a hostile file gets (never a crash).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <dummy.h>
#include <genlight.h>
#include <iskin.h>
#include <modstack.h>
#include <phyexp.h>
#include <stdmat.h>
#include <triobj.h>
#include <windows.h>

#include "host_tree.h"
#include "scene_json/scene_json.h"

namespace {

using kiro::testing::HostScene;
using kirohost::BuildSceneFromFile;
using kirohost::BuildSceneFromText;
using kirohost::SceneError;
using kirohost::SceneSummary;

// Returns an empty optional when the scene was built and the error otherwise, so callers write
// ASSERT_FALSE on the result for success. The text gets the made-up file name test.json, which the
// error tests expect back, and relative map names resolve against base: with /scenes, "leaf.png"
// becomes Z:\scenes\leaf.png. The summary is dropped here; a test that wants the counts calls
// BuildSceneFromText itself.
std::optional<SceneError> Build(const std::string &text, HostScene &scene, const std::string &base = "/scenes") {
    SceneSummary summary;
    return BuildSceneFromText(text, "test.json", base, scene, summary);
}

// Compares component by component with a tolerance of 1e-4, because the values have passed through
// float matrices and interpolation. A failure therefore names the component that is off.
void ExpectNear(const Point3 &actual, const Point3 &expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4);
    EXPECT_NEAR(actual.y, expected.y, 1e-4);
    EXPECT_NEAR(actual.z, expected.z, 1e-4);
}

// The short notation for keys and geometry. A position key is [time, x, y, z] and a rotation key
// [time, x, y, z, w]; times are in ticks, so 1600 is frame 10 at 160 ticks a frame. A face may
// carry a fourth number, its material id. Skin weights hold one list per vertex of [bone index,
// weight], the index counting into "bones". Box names its parent Base before Base is defined,
// which makes the builder resolve parents after reading the nodes.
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

// Walks the built scene through the host interfaces in the order of the file: globals, the mesh
// and its material, camera, lights, bones, skin and visibility. ASSERT is used where a later line
// would dereference the result or index into it, EXPECT where the test can go on.
TEST(SceneFile, BuildsEveryKindOfNodeWithItsFields) {
    HostScene scene;
    SceneSummary summary;
    const auto error = BuildSceneFromText(kGoodScene, "good.json", "/scenes", scene, summary);
    ASSERT_FALSE(error) << error->Text();
    // The ten are the entries of "nodes". The target nodes made for Cam and Spot are not counted,
    // although they exist in the scene. The two maps are the diffuse and the opacity file of Wood.
    EXPECT_EQ(summary.nodes, 10);
    EXPECT_EQ(summary.materials, 2);
    EXPECT_EQ(summary.maps, 2);
    ExpectNear(summary.ambient, Point3(0.25f, 0.5f, 1.0f));
    // The exporter reads the colours from the host, at time 0.
    Interval colourValid = FOREVER;
    ExpectNear(scene.Host().GetAmbient(0, colourValid), Point3(0.25f, 0.5f, 1.0f));
    ExpectNear(scene.Host().GetBackGround(0, colourValid), Point3(0.0f, 0.1f, 0.2f));
    // The range is in ticks and may start below zero: -160 is frame -1 and 3200 is frame 20 at the
    // 160 ticks a frame the file sets.
    EXPECT_EQ(scene.Host().GetAnimRange().Start(), -160);
    EXPECT_EQ(scene.Host().GetAnimRange().End(), 3200);

    // A parent given after its child still carries it; transforms are relative to the parent.
    INode *box = FindNode(scene.Root(), "Box");
    INode *base = FindNode(scene.Root(), "Base");
    ASSERT_TRUE(box && base);
    EXPECT_EQ(box->GetParentNode(), base);
    // Base stands at (10, 0, 0) and the first key puts the box at (0, 5, 0) below it, so the world
    // position is their sum, (10, 5, 0).
    ExpectNear(box->GetNodeTM(0).GetTrans(), Point3(10.0f, 5.0f, 0.0f));
    // Halfway between its keys the box is halfway along its path, carried by the parent.
    ExpectNear(box->GetNodeTM(800).GetTrans(), Point3(10.0f, 10.0f, 0.0f));
    // 5000 lies past the last key at 1600, and a track in the short notation holds its last value
    // there: (0, 15, 0) plus the parent's (10, 0, 0).
    ExpectNear(box->GetNodeTM(5000).GetTrans(), Point3(10.0f, 15.0f, 0.0f));
    // The keys must also be visible on the controller, with their count and times, and not just in
    // the evaluated matrix.
    Control *prs = box->GetTMController();
    ASSERT_NE(prs, nullptr);
    ASSERT_NE(prs->GetPositionController(), nullptr);
    EXPECT_EQ(prs->GetPositionController()->NumKeys(), 2);
    EXPECT_EQ(prs->GetPositionController()->GetKeyTime(1), 1600);

    // Box has no skin, so its object reference is the mesh object itself and the cast is right. A
    // skinned node such as Leg has a derived object in that place and needs the other cast further
    // down.
    auto *tri = static_cast<TriObject *>(box->GetObjectRef());
    ASSERT_EQ(tri->mesh.getNumVerts(), 4);
    ASSERT_EQ(tri->mesh.getNumFaces(), 2);
    // The second face is written [1, 3, 2, 1]: corners 1, 3 and 2, then material id 1. Corner 1 is
    // therefore vertex 3. The first face gives no fourth number and gets id 0.
    EXPECT_EQ(tri->mesh.faces[1].getVert(1), 3u);
    EXPECT_EQ(tri->mesh.faces[1].getMatID(), 1);
    EXPECT_EQ(tri->mesh.faces[0].getMatID(), 0);
    // One uv per vertex is needed when uv_faces are left out, since the corner indices of the
    // faces then serve for the texture faces too. Four vertices, four uvs.
    ASSERT_EQ(tri->mesh.getNumTVerts(), 4);
    EXPECT_EQ(tri->mesh.tvFace[1].t[1], 3u) << "texture faces follow the faces when no uv_faces are given";

    Mtl *sides = box->GetMtl();
    ASSERT_NE(sides, nullptr);
    EXPECT_EQ(sides->ClassID(), Class_ID(MULTI_CLASS_ID, 0));
    // The null slot is kept as an empty sub-material, so the count stays 2 and the material ids of
    // the faces still match the slot numbers.
    ASSERT_EQ(sides->NumSubMtls(), 2);
    EXPECT_EQ(sides->GetSubMtl(1), nullptr);
    auto *wood = static_cast<StdMat *>(sides->GetSubMtl(0));
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(wood->GetDiffuse(0), Color(1.0f, 0.5f, 0.0f));
    auto *map = static_cast<BitmapTex *>(wood->GetSubTexmap(ID_DI));
    ASSERT_NE(map, nullptr);
    // The relative name is joined to the base folder /scenes and turned into a host path on drive
    // Z: with backslashes; the blank in the name survives. The opacity map was given as an
    // absolute path, so the base folder plays no part in its name.
    EXPECT_STREQ(map->GetMapName(), "Z:\\scenes\\maps\\wood grain.png");
    EXPECT_STREQ(static_cast<BitmapTex *>(wood->GetSubTexmap(ID_OP))->GetMapName(), "Z:\\abs\\mask.png");

    auto *dummy = static_cast<DummyObject *>(base->GetObjectRef());
    ExpectNear(dummy->GetBox().pmin, Point3(-1.0f, -2.0f, -3.0f));

    INode *cam = FindNode(scene.Root(), "Cam");
    ASSERT_NE(cam, nullptr);
    // A camera with a target becomes the look-at class. Its target is a separate node, which the
    // host reaches through GetTarget.
    EXPECT_EQ(cam->GetObjectRef()->ClassID(), Class_ID(LOOKAT_CAM_CLASS_ID, 0));
    ASSERT_NE(cam->GetTarget(), nullptr);
    // The target has no parent here, so [0, 0, 10] is a place in the world. It is not measured
    // from the camera at (0, -100, 0).
    ExpectNear(cam->GetTarget()->GetNodeTM(0).GetTrans(), Point3(0.0f, 0.0f, 10.0f));
    CameraState cs;
    Interval valid = FOREVER;
    static_cast<GenCamera *>(cam->GetObjectRef())->EvalCameraState(0, valid, &cs);
    // The file gives the field of view in degrees and the host holds radians: 90 becomes pi/2.
    EXPECT_NEAR(cs.fov, 3.14159265f / 2.0f, 1e-5);

    // What a light of the file must turn into: its class, the type it reports, and whether a
    // target node exists. Lamp leaves out "light" and so stands for the default, an omni light.
    struct LightCase {
        const char *name;
        int classId;
        int type;
        bool target;
    };
    // Spot has its target from the file. Sun is directional without one and is aimed by its
    // rotation, given as the quaternion [0, 0, 0, 2]: a length other than 1 is accepted, while a
    // zero one is refused.
    for (const LightCase &l : {LightCase{"Spot", SPOT_LIGHT_CLASS_ID, SPOT_LGT, true},
                               LightCase{"Sun", DIR_LIGHT_CLASS_ID, DIRECT_LGT, false},
                               LightCase{"Lamp", OMNI_LIGHT_CLASS_ID, OMNI_LGT, false}}) {
        SCOPED_TRACE(l.name);
        INode *node = FindNode(scene.Root(), l.name);
        ASSERT_NE(node, nullptr);
        auto *light = static_cast<GenLight *>(node->GetObjectRef());
        EXPECT_EQ(light->ClassID(), Class_ID(l.classId, 0));
        EXPECT_EQ(light->Type(), l.type);
        EXPECT_EQ(node->GetTarget() != nullptr, l.target);
    }
    LightState ls;
    auto *spot = static_cast<GenLight *>(FindNode(scene.Root(), "Spot")->GetObjectRef());
    // Giving "attenuation" is what switches it on; there is no separate switch in the file. The
    // two numbers are the start and the end, 5 and 50.
    spot->EvalLightState(0, valid, &ls);
    EXPECT_EQ(ls.color, Color(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(ls.useAtten);
    EXPECT_FLOAT_EQ(ls.attenEnd, 50.0f);
    EXPECT_FALSE(static_cast<GenLight *>(FindNode(scene.Root(), "Sun")->GetObjectRef())->GetUseLight());

    // A quarter turn keyed at 1600: halfway the bone has turned by 90 degrees of its 180, about z.
    INode *hip = FindNode(scene.Root(), "Hip");
    // The keys run from (0, 0, 0, 1) to (0, 0, 1, 0), half a turn about z, so at 800 the x axis
    // must lie along the y axis. Turning either way round is equally short for half a turn, hence
    // the absolute value: the test does not fix the direction.
    const Point3 xAxis = VectorTransform(hip->GetNodeTM(800), Point3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(std::fabs(xAxis.y), 1.0f, 1e-4) << xAxis.x << " " << xAxis.y;
    EXPECT_EQ(hip->GetTMController()->GetRotationController()->NumKeys(), 2);

    INode *leg = FindNode(scene.Root(), "Leg");
    // A skin puts a derived object with one modifier between the node and its mesh. Without a
    // "modifier" field in the skin that modifier is a Physique.
    auto *derived = static_cast<IDerivedObject *>(leg->GetObjectRef());
    ASSERT_EQ(derived->NumModifiers(), 1);
    auto *physique = static_cast<PhysiqueModifier *>(derived->GetModifier(0));
    ASSERT_EQ(physique->vertices.size(), 3u);
    // The first vertex has one link, to Hip, which makes it rigid. The second is shared half and
    // half by Hip and Knee, and its second link must point to the very node of that name in the
    // scene, not to a copy.
    EXPECT_EQ(physique->vertices[0].type, RIGID_TYPE);
    ASSERT_EQ(physique->vertices[1].links.size(), 2u);
    EXPECT_EQ(physique->vertices[1].links[1].bone, FindNode(scene.Root(), "Knee"));
    EXPECT_FLOAT_EQ(physique->vertices[1].links[1].weight, 0.5f);

    Control *synchro = FindNode(scene.Root(), "SYNCHRO")->GetVisController();
    ASSERT_NE(synchro, nullptr);
    // "visibility_keys" is the short form of a visibility track and gives a linear float
    // controller. Values above 1 are kept as they are: the third key holds 2.
    EXPECT_EQ(synchro->ClassID(), Class_ID(LININTERP_FLOAT_CLASS_ID, 0));
    EXPECT_EQ(synchro->NumKeys(), 3);
    ILinFloatKey key;
    synchro->GetKey(2, &key);
    EXPECT_EQ(key.time, 1600);
    EXPECT_FLOAT_EQ(key.val, 2.0f);
}

// The long notation, where a value can be an object with a controller type, named key fields and
// behaviour before and after the keys. Constants and controllers mix freely: the Euler rotation
// animates z and holds x at 30, and the attenuation has a keyed start and a constant end. Cam puts
// its target below Holder, which makes the target's position relative to that node. The mesh
// called Skin asks for the skin modifier and may therefore use bone index -1 and more weight lists
// than vertices.
const char kEveryInputScene[] = R"({
  "range": [-160, 4800],
  "registry": {"install_path": "C:\\Kiro", "preferences": 1024, "bone_sample_rate": 3},
  "materials": [
    {"name": "Glass", "opacity": 0.5, "transparency_type": "additive", "shading": "constant",
     "self_illumination": 1, "self_illumination_color": [1, 0, 0], "self_illumination_color_on": false,
     "maps": {"diffuse": "a.png", "opacity": {"file": "b.png", "on": false}}}
  ],
  "nodes": [
    {"name": "Plate", "type": "mesh", "material": "Glass", "object_offset": {"position": [0, 0, 5]},
     "vertices": [[0, 0, 0], [1, 0, 0], [1, 1, 0]], "faces": [[0, 1, 2]], "smoothing": [6],
     "visibility": {"type": "on_off", "keys": [800, 1600], "start": false},
     "position": {"type": "tcb", "before": "cycle", "after": "linear",
                  "keys": [{"t": 0, "value": [0, 0, 0], "tension": 0.5, "continuity": -0.5, "bias": 0.25, "ease_in": 10, "ease_out": 20},
                           {"t": 1600, "value": [10, 0, 0]}]},
     "scale": {"type": "bezier", "keys": [{"t": 0, "value": [1, 1, 1], "out": [0.001, 0, 0]}, {"t": 1600, "value": [2, 1, 1], "in": "flat"}]},
     "rotation": {"type": "euler", "z": {"type": "linear", "keys": [{"t": 0, "value": 0}, {"t": 1600, "value": 90}]}, "x": 30}},
    {"name": "Holder", "type": "dummy", "position": [0, 50, 0]},
    {"name": "Cam", "type": "camera", "position": [0, -100, 0],
     "target": {"parent": "Holder", "position": {"type": "linear", "keys": [{"t": 0, "value": [0, 0, 0]}, {"t": 1600, "value": [0, 0, 16]}]}},
     "fov": {"type": "tcb", "keys": [{"t": 0, "value": 60}, {"t": 1600, "value": 30}]},
     "roll": {"type": "linear", "keys": [{"t": 0, "value": 0}, {"t": 1600, "value": 90}]}},
    {"name": "Lamp", "type": "light", "exclude": ["Plate", null, "Holder"],
     "color": {"type": "linear", "keys": [{"t": 0, "value": [1, 0, 0]}, {"t": 1600, "value": [0, 0, 1]}]},
     "intensity": {"type": "linear", "keys": [{"t": 0, "value": 1}, {"t": 3200, "value": 2}]},
     "attenuation": [{"type": "bezier", "keys": [{"t": 0, "value": 5}]}, 50]},
    {"name": "Body", "type": "biped_body", "keys": {"position": [[0, 0, 0, 0], [1600, 0, 16, 0]]}},
    {"name": "Arm", "type": "biped_part", "parent": "Body"},
    {"name": "Spine", "type": "bone_object"},
    {"name": "Steps", "type": "footsteps"},
    {"name": "Prints", "type": "footprints"},
    {"name": "Skin", "type": "mesh", "vertices": [[0, 0, 0], [1, 0, 0], [1, 1, 0]], "faces": [[0, 1, 2]],
     "skin": {"modifier": "skin", "bones": ["Body", "Arm"], "vertex_count": 4,
              "weights": [[[0, 1]], [], [[-1, 0.5], [1, 0.5]], [[1, 1]]]}},
    {"name": "Phys", "type": "mesh", "vertices": [[0, 0, 0], [1, 0, 0]], "faces": [],
     "skin": {"bones": ["Spine"], "weights": [[], [[0, 1]]]}}
  ]
})";

// Each part of the scene above is read back through the interface a plug-in would use, so a field
// that is parsed but dropped on the way shows up here. Much of it looks at class ids, because
// those tell which kind of controller or object was built.
TEST(SceneFile, EveryKindOfInputReachesTheHost) {
    HostScene scene;
    // The registry outlives a scene and a test run. Removing the key first makes sure that the
    // values read at the end were written by this build.
    RegDeleteKeyA(HKEY_CURRENT_USER, kirohost::kPluginRegistryKey);
    const auto error = Build(kEveryInputScene, scene);
    ASSERT_FALSE(error) << error->Text();
    Interval valid = FOREVER;

    auto *glass = static_cast<StdMat *>(FindNode(scene.Root(), "Plate")->GetMtl());
    EXPECT_EQ(glass->GetTransparencyType(), TRANSP_ADDITIVE);
    EXPECT_EQ(glass->GetShading(), SHADE_CONST);
    // The colour is stored although its switch is off, so the two must be checked apart. The
    // amount, self_illumination, is a third value of its own.
    EXPECT_FALSE(glass->GetSelfIllumColorOn());
    EXPECT_EQ(glass->GetSelfIllumColor(0), Color(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(glass->GetSelfIllum(0), 1.0f);
    EXPECT_TRUE(glass->MapEnabled(ID_DI));
    // A map switched off is still there: the slot holds its texture and just reports itself as
    // disabled. Dropping the texture would lose the file name.
    EXPECT_FALSE(glass->MapEnabled(ID_OP));
    EXPECT_NE(glass->GetSubTexmap(ID_OP), nullptr);

    INode *plate = FindNode(scene.Root(), "Plate");
    auto *tri = static_cast<TriObject *>(plate->GetObjectRef());
    // The smoothing entry is a 32-bit word with one bit per group, not a group number; 6 sets the
    // second and third bits.
    EXPECT_EQ(tri->mesh.faces[0].getSmGroup(), 6u);
    // The object offset lies between the pivot and the geometry.
    const Point3 pivot = plate->GetNodeTM(0).GetTrans(), geometry = plate->GetObjTMAfterWSM(0).GetTrans();
    // The offset is taken in the pivot's frame: 5 along the node's own z axis (turned 30 degrees about x at 0).
    const Point3 along = plate->GetNodeTM(0).GetRow(2) * 5.0f;
    // With the node turned 30 degrees about x, the offset [0, 0, 5] ends up as 5 times the pivot's
    // third row, whose z part is 5 * cos(30 degrees), about 4.33. An offset added in world axes
    // would give 5 and fail.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(geometry[c] - pivot[c], along[c], 1e-5) << c;
    EXPECT_NEAR(along.z, 5.0f * std::cos(30.0 * 3.14159265358979 / 180.0), 1e-5);
    // The TCB position reaches its keys, cycles before them and runs on after them.
    Control *tm = plate->GetTMController();
    ASSERT_NE(tm, nullptr);
    EXPECT_EQ(tm->ClassID(), Class_ID(PRS_CONTROL_CLASS_ID, 0));
    Control *position = tm->GetPositionController();
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->ClassID(), Class_ID(TCBINTERP_POSITION_CLASS_ID, 0));
    ITCBPoint3Key key;
    // The first key carries all five TCB parameters, with different values, so that two of them
    // swapped would be noticed.
    position->GetKey(0, &key);
    EXPECT_EQ(key.tens, 0.5f);
    EXPECT_EQ(key.cont, -0.5f);
    EXPECT_EQ(key.bias, 0.25f);
    EXPECT_EQ(key.easeIn, 10.0f);
    EXPECT_EQ(key.easeOut, 20.0f);
    EXPECT_EQ(position->GetORT(ORT_BEFORE), ORT_CYCLE);
    EXPECT_EQ(position->GetORT(ORT_AFTER), ORT_LINEAR);
    // 1600 is the last key. -1600 is one full cycle of 1600 ticks before the first key, so cycling
    // brings the value back to the first key's, the origin.
    ExpectNear(position->Point3At(1600, valid), Point3(10.0f, 0.0f, 0.0f));
    ExpectNear(position->Point3At(-1600, valid), Point3(0.0f, 0.0f, 0.0f));
    // "bezier" builds the host's hybrid class for scale, as it does for a float track such as an
    // opacity.
    EXPECT_EQ(tm->GetScaleController()->ClassID(), Class_ID(HYBRIDINTERP_SCALE_CLASS_ID, 0));
    ExpectNear(tm->GetScaleController()->Point3At(1600, valid), Point3(2.0f, 1.0f, 1.0f));
    Control *euler = tm->GetRotationController();
    EXPECT_EQ(euler->ClassID(), Class_ID(EULER_CONTROL_CLASS_ID, 0));
    // Axis 2 is z, keyed to 90 degrees at 1600. Axis 0 is x, given as the plain number 30, and
    // still has a controller that can be asked for its value: pi/6.
    EXPECT_NEAR(euler->GetAxisController(2)->FloatAt(1600, valid), 3.14159265f / 2, 1e-6) << "degrees held as radians";
    EXPECT_NEAR(euler->GetAxisController(0)->FloatAt(0, valid), 3.14159265f / 6, 1e-6);
    // The node's world transform is its controllers': at 1600 it stands at the last position key.
    ExpectNear(plate->GetNodeTM(1600).GetTrans(), Point3(10.0f, 0.0f, 0.0f));
    // Hidden from the start, shown from frame 5, hidden again from frame 10.
    EXPECT_EQ(plate->GetVisController()->ClassID(), BOOLCNTRL_CLASS_ID);
    // An on/off track has no values, just the times at which it flips. It starts hidden because of
    // "start": false, so 800 shows the node and 1600 hides it again.
    EXPECT_EQ(plate->GetVisibility(0), 0.0f);
    EXPECT_EQ(plate->GetVisibility(800), 1.0f);
    EXPECT_EQ(plate->GetVisibility(1600), 0.0f);

    INode *cam = FindNode(scene.Root(), "Cam");
    INode *holder = FindNode(scene.Root(), "Holder");
    // A target given as an object can name a parent. At 1600 its own track is at (0, 0, 16) and
    // Holder stands at (0, 50, 0), which adds up to (0, 50, 16).
    EXPECT_EQ(cam->GetTarget()->GetParentNode(), holder);
    ExpectNear(cam->GetTarget()->GetNodeTM(1600).GetTrans(), Point3(0.0f, 50.0f, 16.0f));
    // A camera with a target is turned by a look-at controller, which takes its direction from the
    // target. What is left to animate is the roll about that direction, in degrees in the file and
    // radians in the host.
    EXPECT_EQ(cam->GetTMController()->ClassID(), Class_ID(LOOKAT_CONTROL_CLASS_ID, 0));
    EXPECT_NEAR(cam->GetTMController()->GetRollController()->FloatAt(1600, valid), 3.14159265f / 2, 1e-6);
    auto *camera = static_cast<GenCamera *>(cam->GetObjectRef());
    // A keyed field of view needs a controller on the camera object. At 1600 the last key gives 30
    // degrees, which is pi/6.
    ASSERT_NE(camera->GetFOVControl(), nullptr);
    CameraState cs;
    camera->EvalCameraState(1600, valid, &cs);
    EXPECT_NEAR(cs.fov, 3.14159265f / 6, 1e-6) << "the field of view is its key's";

    INode *lamp = FindNode(scene.Root(), "Lamp");
    auto *light = static_cast<GenLight *>(lamp->GetObjectRef());
    // The list keeps the null as an entry in its place, so it has three. The list of names holds
    // the two nodes that do exist, Plate and Holder.
    ASSERT_EQ(light->HostExclList().Count(), 3);
    EXPECT_EQ(light->HostExclList()[0], plate);
    EXPECT_EQ(light->HostExclList()[1], nullptr);
    EXPECT_EQ(light->HostExclNames().Count(), 2);
    LightState ls;
    Interval holds = FOREVER;
    // 4000 is past the last key of every track of the lamp, so each stands at its final value:
    // blue, intensity 2, and an attenuation from 5 to 50.
    light->EvalLightState(4000, holds, &ls);
    EXPECT_EQ(ls.color, Color(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(ls.intens, 2.0f);
    EXPECT_EQ(ls.attenStart, 5.0f);
    EXPECT_EQ(ls.attenEnd, 50.0f);
    EXPECT_TRUE(ls.useAtten);
    // The interval is the part common to all the values read. The colour stops changing at 1600,
    // the intensity at 3200, and the attenuation has a single key and a constant, so the latest of
    // these, 3200, is where it begins.
    EXPECT_EQ(holds, Interval(3200, TIME_PosInfinity)) << "every value the state reads holds from 3200 on";

    // The Biped's controllers keep their channels to themselves, and still move the body.
    INode *body = FindNode(scene.Root(), "Body");
    EXPECT_EQ(body->GetTMController()->ClassID(), BIPBODY_CONTROL_CLASS_ID);
    // The position keys of Body are evaluated inside the controller. Code that expects a position
    // sub-controller gets null here and has to sample the node's matrix instead, as the next line
    // does.
    EXPECT_EQ(body->GetTMController()->GetPositionController(), nullptr);
    ExpectNear(body->GetNodeTM(1600).GetTrans(), Point3(0.0f, 16.0f, 0.0f));
    EXPECT_EQ(FindNode(scene.Root(), "Arm")->GetTMController()->ClassID(), BIPSLAVE_CONTROL_CLASS_ID);
    EXPECT_EQ(FindNode(scene.Root(), "Spine")->GetObjectRef()->ClassID(), BONE_OBJ_CLASSID);
    // The footstep nodes carry the same class id in two different places: Steps has it on its
    // transform controller, Prints on its object.
    EXPECT_EQ(FindNode(scene.Root(), "Steps")->GetTMController()->ClassID(), FOOTPRINT_CLASS_ID);
    EXPECT_EQ(FindNode(scene.Root(), "Prints")->GetObjectRef()->ClassID(), FOOTPRINT_CLASS_ID);

    auto *skinned = static_cast<IDerivedObject *>(FindNode(scene.Root(), "Skin")->GetObjectRef());
    auto *skin = static_cast<SkinModifier *>(skinned->GetModifier(0));
    // "vertex_count" is 4 while the mesh has three vertices, and the weights must then have four
    // lists. An empty list leaves the vertex without weights, and index -1 stands for a weight
    // that belongs to no bone, which is allowed for this modifier and refused for a Physique.
    ASSERT_EQ(skin->points.size(), 4u) << "a modifier that holds more vertices than the mesh";
    EXPECT_TRUE(skin->points[1].empty());
    EXPECT_EQ(skin->points[2][0].bone, -1);
    auto *physique = static_cast<PhysiqueModifier *>(
        static_cast<IDerivedObject *>(FindNode(scene.Root(), "Phys")->GetObjectRef())->GetModifier(0));
    // In a Physique the number of links decides the type: the first vertex has none and is
    // deformable, the second has one and is rigid.
    EXPECT_EQ(physique->vertices[0].type, DEFORMABLE_TYPE);
    EXPECT_EQ(physique->vertices[1].type, RIGID_TYPE);

    // The registry, through the registry functions.
    HKEY regKey = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kirohost::kPluginRegistryKey, 0, KEY_QUERY_VALUE, &regKey),
              ERROR_SUCCESS);
    char folder[64] = {};
    // The size is read and written by each query: the caller passes the room in the buffer and
    // gets back the length of the data. It has to be set again before the query for the 4-byte
    // number; the query after that can reuse it, since it is then 4 already.
    DWORD size = sizeof folder, type = 0, word = 0;
    EXPECT_EQ(RegQueryValueExA(regKey, "InstallPath", nullptr, &type, reinterpret_cast<BYTE *>(folder), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(folder, "C:\\Kiro");
    size = sizeof word;
    EXPECT_EQ(RegQueryValueExA(regKey, "KiroBoneSampleRate", nullptr, &type, reinterpret_cast<BYTE *>(&word), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(word, 3u);
    EXPECT_EQ(RegQueryValueExA(regKey, "KiroPreferences", nullptr, &type, reinterpret_cast<BYTE *>(&word), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(word, 1024u);
    RegCloseKey(regKey);
    // Leaves no key behind for tests that run later in the same account.
    RegDeleteKeyA(HKEY_CURRENT_USER, kirohost::kPluginRegistryKey);
}

// The node's back-face culling display property: off unless the file turns it on, on any kind of node.
TEST(SceneFile, BackFaceCullingIsTheNodesProperty) {
    HostScene scene;
    // A mesh needs at least one vertex but no faces, so these are the smallest meshes that build.
    // The dummy shows that the property belongs to the node and does not depend on a mesh.
    const auto error = Build(R"({"nodes": [
        {"name": "On", "type": "mesh", "backface_cull": true, "vertices": [[0, 0, 0]], "faces": []},
        {"name": "Off", "type": "mesh", "backface_cull": false, "vertices": [[0, 0, 0]], "faces": []},
        {"name": "Unsaid", "type": "mesh", "vertices": [[0, 0, 0]], "faces": []},
        {"name": "Helper", "type": "dummy", "backface_cull": true}]})",
                             scene);
    ASSERT_FALSE(error) << error->Text();
    INode *root = scene.Host().GetRootNode();
    EXPECT_TRUE(FindNode(root, "On")->GetBackCull());
    EXPECT_FALSE(FindNode(root, "Off")->GetBackCull());
    EXPECT_FALSE(FindNode(root, "Unsaid")->GetBackCull());
    EXPECT_TRUE(FindNode(root, "Helper")->GetBackCull());
}

// Covers animated values on a standard material, a generic material with a class id of its own,
// and a multi-material made of both. The multi-material comes last because its slots may name just
// those materials defined before it.
TEST(SceneFile, MaterialsOfEveryKind) {
    HostScene scene;
    const auto error = Build(R"({
      "materials": [
        {"name": "Pulse", "diffuse": {"type": "tcb", "keys": [{"t": 0, "value": [0, 0, 0]}, {"t": 4800, "value": [1, 1, 1]}]},
         "opacity": {"type": "bezier", "keys": [{"t": 0, "value": 1, "out": "step"}, {"t": 800, "value": 0.5}]}},
        {"name": "Foreign", "type": "generic", "class": [305419896, 7], "diffuse": [0, 1, 0], "transparency": 0.25,
         "self_illumination_color": [0, 0, 1], "maps": [null, "leaf.png"]},
        {"name": "Both", "type": "multi", "slots": ["Pulse", "Foreign"]}
      ],
      "nodes": [{"name": "M", "type": "dummy", "material": "Both"}]
    })",
                             scene);
    ASSERT_FALSE(error) << error->Text();
    Mtl *both = FindNode(scene.Root(), "M")->GetMtl();
    auto *pulse = static_cast<StdMat *>(both->GetSubMtl(0));
    // The first key leaves with a "step", so the opacity stays at 1 up to tick 799 and jumps to
    // 0.5 at 800. Any blending between the keys would already show at 799.
    EXPECT_EQ(pulse->GetOpacity(799), 1.0f);
    EXPECT_EQ(pulse->GetOpacity(800), 0.5f);
    EXPECT_EQ(pulse->GetDiffuse(4800), Color(1.0f, 1.0f, 1.0f));
    // The opacity is constant after 800, but the diffuse track runs on to 4800. The validity
    // common to both at tick 2000 is that one tick.
    EXPECT_EQ(pulse->Validity(2000), Interval(2000, 2000)) << "the diffuse colour changes at every tick";
    EXPECT_EQ(pulse->GetController(StdMatValue::Opacity)->ClassID(), Class_ID(HYBRIDINTERP_FLOAT_CLASS_ID, 0));
    Mtl *foreign = both->GetSubMtl(1);
    // The class is taken from the file as two numbers, so a material the host does not know can be
    // imitated. The standard material's own class is refused here, since code that sees it would
    // cast to StdMat.
    EXPECT_EQ(foreign->ClassID(), Class_ID(305419896, 7));
    EXPECT_EQ(foreign->GetDiffuse(), Color(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(foreign->GetXParency(), 0.25f);
    // Glass in the scene above switches its colour off explicitly. Here the colour is given
    // without a switch, and that alone turns it on.
    EXPECT_TRUE(foreign->GetSelfIllumColorOn());
    // A generic material lists its maps by slot number instead of by name. The null keeps slot 0
    // empty and so holds leaf.png in slot 1.
    EXPECT_EQ(foreign->GetSubTexmap(0), nullptr);
    ASSERT_NE(foreign->GetSubTexmap(1), nullptr);
    EXPECT_STREQ(static_cast<BitmapTex *>(foreign->GetSubTexmap(1))->GetMapName(), "Z:\\scenes\\leaf.png");
}

// The registry is written only once the whole scene is built; null removes the installer's folder or the key.
TEST(SceneFile, RegistryWithAndWithoutTheInstallersKey) {
    // Tells three states apart: no key gives an empty optional, a key without the folder gives
    // "(none)", and otherwise the folder itself is returned. The first two must stay different,
    // because the test expects one after "install_path": null and the other after "registry":
    // null.
    auto installPath = []() -> std::optional<std::string> {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kirohost::kPluginRegistryKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            return std::nullopt;
        // The buffer starts zeroed and the query is told of one byte less than there is, so the
        // text ends in a zero even if the stored value has none.
        char folder[300] = {};
        DWORD size = sizeof folder - 1, type = 0;
        const LONG result =
            RegQueryValueExA(key, "InstallPath", nullptr, &type, reinterpret_cast<BYTE *>(folder), &size);
        RegCloseKey(key);
        return result == ERROR_SUCCESS ? std::optional<std::string>(folder) : std::optional<std::string>("(none)");
    };
    // The scene is gone when this returns, while the registry keeps what was written. The steps
    // below depend on that and on their order: each starts from the state the one before has left.
    auto run = [](const std::string &text) {
        HostScene scene;
        return Build(text, scene);
    };
    ASSERT_FALSE(run(R"({"registry": {"install_path": "D:\\Tools"}})"));
    EXPECT_EQ(installPath(), "D:\\Tools");
    // A scene refused further on leaves the registry as it was.
    ASSERT_TRUE(run(R"({"registry": {"install_path": "E:\\Other"}, "nodes": [{"name": "x"}]})"));
    EXPECT_EQ(installPath(), "D:\\Tools");
    // Null takes the folder away, and the sample rate in the same block is still written, so the
    // key itself goes on existing.
    ASSERT_FALSE(run(R"({"registry": {"install_path": null, "bone_sample_rate": 2}})"));
    EXPECT_EQ(installPath(), "(none)") << "the key stays, without the installer's folder";
    ASSERT_FALSE(run(R"({"registry": null})"));
    EXPECT_EQ(installPath(), std::nullopt) << "no key at all: the plug-in's first run";
}

// A range as long as the limit allows is taken; one frame more is refused (at the frame rate of the file).
TEST(SceneFile, RangesHaveALimitInFrames) {
    // The limit counts frames and not ticks, so each case pairs a frame length with an end in
    // ticks. The end is 64 bits wide because the products are worked out before they are put into
    // the text.
    struct Case {
        int ticksPerFrame;
        int64_t end;
        bool refused;
    };
    // At 160 ticks a frame the limit lies at 2592000 * 160 = 414720000 ticks, and 160 ticks more
    // is one frame too many. The largest 32-bit time, 2147483647, makes about 13.4 million frames
    // at that rate and is refused, but about 447 thousand at 4800 ticks a frame, which is
    // accepted.
    const Case cases[] = {
        {160, kirohost::kMaxRangeFrames * 160, false},
        {160, kirohost::kMaxRangeFrames * 160 + 160, true},
        {1, kirohost::kMaxRangeFrames, false},
        {1, kirohost::kMaxRangeFrames + 1, true},
        {160, 2147483647, true},
        {4800, 2147483647, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.end);
        HostScene scene;
        // ticks_per_frame has to take effect before the range is judged, otherwise the cases with
        // 1 and 4800 ticks would be measured with another frame length.
        const auto error = Build(R"({"ticks_per_frame": )" + std::to_string(c.ticksPerFrame) + R"(, "range": [0, )" +
                                     std::to_string(c.end) + "]}",
                                 scene);
        EXPECT_EQ(error.has_value(), c.refused);
        if (error) {
            EXPECT_EQ(error->pointer, "/range/1");
            EXPECT_NE(error->message.find("at most 2592000 frames"), std::string::npos) << error->Text();
        }
    }
    // The frame length is global to the host and not part of a HostScene, so it survives the loop.
    // Without this the tests that follow would start with the 4800 of the last case.
    SetTicksPerFrame(160);
}

// Every example in the documentation is a complete scene file that builds.
TEST(SceneFile, TheDocumentedExamplesBuild) {
    const auto docs = std::filesystem::path(KIRO_SOURCE_DIR) / "docs/kirohost.md";
    std::ifstream in(docs);
    ASSERT_TRUE(in.good()) << docs;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int examples = 0;
    // Finds each fenced block by its opening line, which is 8 characters long, and takes the text
    // up to the next fence. The closing fence is not followed by "json", so searching on from at +
    // 1 cannot mistake it for an opening one.
    for (size_t at = text.find("```json\n"); at != std::string::npos; at = text.find("```json\n", at + 1)) {
        const size_t begin = at + 8, end = text.find("```", begin);
        ASSERT_NE(end, std::string::npos);
        // The first 60 characters of the example are shown with a failure, which is enough to find
        // it in the document.
        SCOPED_TRACE(text.substr(begin, 60));
        HostScene scene;
        const auto error = Build(text.substr(begin, end - begin), scene);
        EXPECT_FALSE(error) << error->Text();
        ++examples;
    }
    // If the fences were written differently the loop would find nothing and pass. The minimum
    // count catches that.
    EXPECT_GE(examples, 5);
    // An example may set its own frame length or write the registry, and both outlast its scene,
    // so they are put back here.
    SetTicksPerFrame(160);
    RegDeleteKeyA(HKEY_CURRENT_USER, kirohost::kPluginRegistryKey);
}

TEST(SceneFile, LineAndColumnCountFromOne) {
    int line = 0, column = 0;
    kirohost::LineAndColumn("ab\ncd\n\nx", 4, line, column);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(column, 2);
    kirohost::LineAndColumn("ab", 99, line, column);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(column, 3);
}

// A mesh node with the vertices and faces given, for the cases below.
std::string MeshWith(const std::string &vertices, const std::string &faces, const std::string &more = "") {
    // The arguments are pasted in as JSON text without any checking, which lets a case pass broken
    // values. Further fields go in "more" and must bring their own leading comma. The mesh is the
    // single node, so its errors begin with /nodes/0.
    return R"({"nodes": [{"name": "M", "type": "mesh", "vertices": )" + vertices + R"(, "faces": )" + faces + more +
           "}]}";
}

// Builds a JSON list with the item repeated, for lists too long to write out; a count of 0 gives
// "[]".
std::string Repeat(const std::string &item, size_t count) {
    std::string out = "[";
    for (size_t i = 0; i < count; ++i) out += (i ? "," : "") + item;
    return out + "]";
}

// A dummy with the fields given.
// count cameras, each watching a target that hangs below the next; the last one's target is at the top.
std::string AimChain(size_t count) {
    // With a count of 2, C0 has its target at [0, 1, 0] below C1, and C1 looks at the fixed point
    // [0, 0, 0]. The place of C0's target thus depends on how C1 is turned, and so on down the
    // chain. The parents are named before they are defined.
    std::string nodes;
    for (size_t i = 0; i < count; ++i) {
        const std::string target =
            i + 1 < count ? R"({"parent": "C)" + std::to_string(i + 1) + R"(", "position": [0, 1, 0]})" : "[0, 0, 0]";
        nodes += std::string(i > 0 ? ", " : "") + R"({"name": "C)" + std::to_string(i) +
                 R"(", "type": "camera", "target": )" + target + "}";
    }
    return R"({"nodes": [)" + nodes + "]}";
}

// The fields come right after a comma, so at least one must be given. They land in the node
// /nodes/0, whose name is "a".
std::string Dummy(const std::string &fields) {
    return R"({"nodes": [{"name": "a", "type": "dummy", )" + fields + "}]}";
}

// A chain of dummies, each under the one before.
std::string DeepChain(int count) {
    // N0 has no parent and is the first level, so node Ni lies on level i + 1. With 300 nodes,
    // N256 is the first one past the 256 levels allowed, and that is the index its case expects in
    // the pointer.
    std::string text = R"({"nodes": [)";
    for (int i = 0; i < count; ++i) {
        text += (i ? "," : "") + std::string(R"({"name": "N)") + std::to_string(i) + R"(", "type": "dummy")";
        if (i > 0) text += R"(, "parent": "N)" + std::to_string(i - 1) + "\"";
        text += "}";
    }
    return text + "]}";
}

// Each case must give an error that points at one field and says what is wrong with it. Where a
// text has several mistakes, the pointer also fixes which one is reported: for a position of ["x",
// 0, "z"] it is the first, /nodes/0/position/0.
TEST(SceneFile, HostileFilesGetAnErrorNamingTheField) {
    struct Case {
        const char *name;
        std::string text;
        std::string pointer;  // empty: a syntax error, located by line and column
        int line, column;     // 0: not checked
        std::string message;  // a part of the message
    };
    // Three vertices, so that 0 to 2 is the valid range for the corners of a face in the cases
    // below.
    const std::string tri = "[[0,0,0],[1,0,0],[0,1,0]]";
    // The first cases fail in the parser and are located by place, counted from one. In the third
    // line of the first, the second comma is the 18th character; a text cut short is reported one
    // column past its end; of 100 opening brackets the 33rd is the first too many. The others are
    // well-formed JSON located by pointer, in which "/" inside a name is written ~1 and "~" is
    // written ~0. A mistake in the whole object, such as a missing type, points at the object, and
    // one in a member points at the member.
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
         "/nodes/0/position", 0, 0, "exactly 3 entries, found 2"},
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
        {"no vertices", MeshWith("[]", "[]"), "/nodes/0/vertices", 0, 0, "at least 1 entry,"},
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
         "/nodes/1/skin/weights", 0, 0, "exactly 2 entries, found 1"},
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
        {"controller without a type", Dummy(R"("position": {"keys": []})"), "/nodes/0/position", 0, 0,
         "needs its type"},
        {"unknown controller type", Dummy(R"("position": {"type": "noise", "keys": []})"), "/nodes/0/position/type", 0,
         0, "found \"noise\""},
        {"on/off position", Dummy(R"("position": {"type": "on_off", "keys": []})"), "/nodes/0/position/type", 0, 0,
         "only a visibility track"},
        {"Euler position", Dummy(R"("position": {"type": "euler"})"), "/nodes/0/position/type", 0, 0,
         "only a rotation"},
        {"Bezier rotation", Dummy(R"("rotation": {"type": "bezier", "keys": []})"), "/nodes/0/rotation/type", 0, 0,
         "no Bezier controller"},
        {"controller without keys", Dummy(R"("position": {"type": "linear"})"), "/nodes/0/position", 0, 0,
         "needs its keys"},
        {"tension out of range",
         Dummy(R"("position": {"type": "tcb", "keys": [{"t": 0, "value": [0, 0, 0], "tension": 2}]})"),
         "/nodes/0/position/keys/0/tension", 0, 0, "from -1 to 1, found 2"},
        {"ease past 50", Dummy(R"("position": {"type": "tcb", "keys": [{"t": 0, "value": [0, 0, 0], "ease_in": 51}]})"),
         "/nodes/0/position/keys/0/ease_in", 0, 0, "from 0 to 50"},
        {"key without a time", Dummy(R"("position": {"type": "linear", "keys": [{"value": [0, 0, 0]}]})"),
         "/nodes/0/position/keys/0", 0, 0, "needs its time"},
        {"key without a value", Dummy(R"("position": {"type": "linear", "keys": [{"t": 0}]})"),
         "/nodes/0/position/keys/0", 0, 0, "needs its value"},
        {"TCB parameter on a linear key",
         Dummy(R"("position": {"type": "linear", "keys": [{"t": 0, "value": [0, 0, 0], "bias": 0}]})"),
         "/nodes/0/position/keys/0/bias", 0, 0, "unknown field"},
        {"unknown tangent",
         Dummy(R"("position": {"type": "bezier", "keys": [{"t": 0, "value": [0, 0, 0], "in": "curly"}]})"),
         "/nodes/0/position/keys/0/in", 0, 0, "found \"curly\""},
        {"tangent of the wrong form",
         Dummy(R"("position": {"type": "bezier", "keys": [{"t": 0, "value": [0, 0, 0], "out": 1}]})"),
         "/nodes/0/position/keys/0/out", 0, 0, "expected an array"},
        {"unknown out-of-range type", Dummy(R"("position": {"type": "linear", "after": "bounce", "keys": []})"),
         "/nodes/0/position/after", 0, 0, "found \"bounce\""},
        {"controller keys back in time",
         Dummy(
             R"("position": {"type": "linear", "keys": [{"t": 10, "value": [0, 0, 0]}, {"t": 5, "value": [1, 1, 1]}]})"),
         "/nodes/0/position/keys/1/t", 0, 0, "must increase"},
        {"Euler with keys", Dummy(R"("rotation": {"type": "euler", "keys": []})"), "/nodes/0/rotation/keys", 0, 0,
         "unknown field"},
        {"zero scale key", Dummy(R"("scale": {"type": "linear", "keys": [{"t": 0, "value": [1, 0, 1]}]})"),
         "/nodes/0/scale/keys/0/value", 0, 0, "may not be zero"},
        {"zero rotation key of the older form", Dummy(R"("keys": {"rotation": [[0, 0, 0, 0, 0]]})"),
         "/nodes/0/keys/rotation/0", 0, 0, "may not be zero"},
        {"component of an older key", Dummy(R"("keys": {"position": [[0, 1, "x", 3]]})"), "/nodes/0/keys/position/0/2",
         0, 0, "expected a number"},
        {"position animated twice",
         Dummy(R"("position": {"type": "linear", "keys": []}, "keys": {"position": [[0, 0, 0, 0]]})"),
         "/nodes/0/keys/position", 0, 0, "animated twice"},
        {"visibility given twice", Dummy(R"("visibility": 1, "visibility_keys": [[0, 1]])"), "/nodes/0/visibility_keys",
         0, 0, "given twice"},
        {"object offset misspelt", Dummy(R"("object_offset": {"pivot": [0, 0, 0]})"), "/nodes/0/object_offset/pivot", 0,
         0, "unknown field"},
        {"rotation controller on a target camera",
         R"({"nodes": [{"name": "C", "type": "camera", "target": [0, 0, 0], "rotation": {"type": "linear", "keys": []}}]})",
         "/nodes/0/rotation", 0, 0, "takes no rotation"},
        {"constant rotation on a target camera",
         R"({"nodes": [{"name": "C", "type": "camera", "target": [0, 0, 0], "rotation": [0, 0, 0.6, 0.8]}]})",
         "/nodes/0/rotation", 0, 0, "takes no rotation, neither a constant nor a controller"},
        {"rotation keys on a spot light",
         R"({"nodes": [{"name": "L", "type": "light", "light": "spot", "target": [0, 0, 0],
                        "keys": {"rotation": [[0, 0, 0, 0, 1]]}}]})",
         "/nodes/0/keys/rotation", 0, 0, "takes no rotation"},
        {"field given twice at the top", R"({"range": [0, 10], "ambient": [0, 0, 0], "range": [0, 20]})", "/range", 0,
         0, "field given twice"},
        {"field given twice in a node", R"({"nodes": [{"name": "Box", "type": "dummy", "name": "Other"}]})",
         "/nodes/0/name", 0, 0, "field given twice"},
        {"field given twice in a key of a list",
         Dummy(
             R"("position": {"type": "linear", "keys": [{"t": 0, "value": [0, 0, 0]}, {"t": 5, "value": [1, 1, 1], "t": 9}]})"),
         "/nodes/0/position/keys/1/t", 0, 0, "field given twice"},
        {"field given twice after lists of lists",
         MeshWith(tri, "[[0,1,2]]",
                  R"(, "uvs": [[0,0],[1,0],[0,1]], "skin": {"bones": [], "weights": [], "bones": []})"),
         "/nodes/0/skin/bones", 0, 0, "field given twice"},
        {"field given twice under an escaped key", R"({"a/b": {"x": 1, "x": 2}})", "/a~1b/x", 0, 0,
         "field given twice"},
        {"several bad components of a position", Dummy(R"("position": ["x", 0, "z"])"), "/nodes/0/position/0", 0, 0,
         "expected a number"},
        {"several bad components of a colour", R"({"materials": [{"name": "M", "diffuse": [0.5, 2, 3]}]})",
         "/materials/0/diffuse/1", 0, 0, "found 2"},
        {"several bad components of a rotation", Dummy(R"("rotation": [0, "a", "b", 1])"), "/nodes/0/rotation/1", 0, 0,
         "expected a number"},
        {"several bad components of an older key", Dummy(R"("keys": {"position": [[0, "a", "b", 3]]})"),
         "/nodes/0/keys/position/0/1", 0, 0, "expected a number"},
        {"several bad components of a uv", MeshWith(tri, "[[0,1,2]]", R"(, "uvs": [[0,0],["u","v"],[0,1]])"),
         "/nodes/0/uvs/1/0", 0, 0, "expected a number"},
        {"several bad corners of a uv face", MeshWith(tri, "[[0,1,2]]", R"(, "uvs": [[0,0]], "uv_faces": [[0,5,6]])"),
         "/nodes/0/uv_faces/0/1", 0, 0, "from 0 to 0, found 5"},
        {"roll of a free camera", R"({"nodes": [{"name": "C", "type": "camera", "roll": 5}]})", "/nodes/0/roll", 0, 0,
         "only a camera with a target"},
        {"field of view as a word", R"({"nodes": [{"name": "C", "type": "camera", "fov": "wide"}]})", "/nodes/0/fov", 0,
         0, "expected a number"},
        {"target misspelt", R"({"nodes": [{"name": "C", "type": "camera", "target": {"pos": [0, 0, 0]}}]})",
         "/nodes/0/target/pos", 0, 0, "unknown field"},
        {"target under an unknown node",
         R"({"nodes": [{"name": "C", "type": "camera", "target": {"parent": "Ghost"}}]})", "/nodes/0/target/parent", 0,
         0, "no node named 'Ghost'"},
        {"target under its own camera",
         R"({"nodes": [{"name": "C", "type": "camera", "target": {"parent": "C", "position": [0, 0, -5]}}]})",
         "/nodes/0/target/parent", 0, 0, "the target hangs below the node that looks at it (C -> C.Target -> C)"},
        {"targets under each other's cameras",
         R"({"nodes": [{"name": "Rig", "type": "dummy", "parent": "A"},
                       {"name": "A", "type": "camera", "target": {"parent": "B"}},
                       {"name": "B", "type": "light", "light": "spot", "target": {"parent": "Rig"}}]})",
         "/nodes/1/target/parent", 0, 0, "(A -> A.Target -> B -> B.Target -> Rig -> A)"},
        {"cameras each watching a target under the next, deeper than the parents may lie",
         AimChain(kirohost::kMaxHierarchyDepth), "/nodes/0/target", 0, 0,
         "depends on more than 256 levels of parents and of the targets"},
        {"exclusion of an unknown node", R"({"nodes": [{"name": "L", "type": "light", "exclude": ["Ghost"]}]})",
         "/nodes/0/exclude/0", 0, 0, "no node named 'Ghost'"},
        {"exclusions on a dummy", Dummy(R"("exclude": [])"), "/nodes/0/exclude", 0, 0, "a dummy node has no exclude"},
        {"back-face culling as a word", Dummy(R"("backface_cull": "yes")"), "/nodes/0/backface_cull", 0, 0,
         "expected true or false, found string"},
        {"smoothing count off", MeshWith(tri, "[[0,1,2]]", R"(, "smoothing": [1, 2])"), "/nodes/0/smoothing", 0, 0,
         "exactly 1 entry, found 2"},
        {"smoothing word past 32 bits", MeshWith(tri, "[[0,1,2]]", R"(, "smoothing": [4294967296])"),
         "/nodes/0/smoothing/0", 0, 0, "from 0 to 4294967295"},
        {"skin weights beyond the vertex count",
         R"({"nodes": [{"name": "B", "type": "bone"}, {"name": "M", "type": "mesh", "vertices": [[0,0,0]],
             "faces": [], "skin": {"bones": ["B"], "vertex_count": 1, "weights": [[[0, 1]], [[0, 1]]]}}]})",
         "/nodes/1/skin/weights", 0, 0, "exactly 1 entry, found 2"},
        {"face of five corners", MeshWith(tri, "[[0,1,2,0,1]]"), "/nodes/0/faces/0", 0, 0,
         "at most 4 entries, found 5"},
        {"position too long", Dummy(R"("position": [1, 0, 0, 0])"), "/nodes/0/position", 0, 0,
         "exactly 3 entries, found 4"},
        {"Physique link to no bone",
         R"({"nodes": [{"name": "B", "type": "bone"}, {"name": "M", "type": "mesh", "vertices": [[0,0,0]],
             "faces": [], "skin": {"bones": ["B"], "weights": [[[-1, 1]]]}}]})",
         "/nodes/1/skin/weights/0/0/0", 0, 0, "from 0 to 0, found -1"},
        {"range past a day of frames", R"({"range": [-2147483647, 2147483647]})", "/range/1", 0, 0,
         "at most 2592000 frames"},
        {"registry of the wrong kind", R"({"registry": 5})", "/registry", 0, 0, "expected an object"},
        {"registry field misspelt", R"({"registry": {"installpath": "C:\\Kiro"}})", "/registry/installpath", 0, 0,
         "unknown field"},
        {"preferences past 32 bits", R"({"registry": {"preferences": 4294967296}})", "/registry/preferences", 0, 0,
         "from 0 to 4294967295"},
        {"generic material of the standard class",
         R"({"materials": [{"name": "G", "type": "generic", "class": [2, 0]}]})", "/materials/0/class", 0, 0,
         "no generic material's"},
        {"standard field on a generic material",
         R"({"materials": [{"name": "G", "type": "generic", "shading": "phong"}]})", "/materials/0/shading", 0, 0,
         "unknown field"},
        {"unknown shading", R"({"materials": [{"name": "M", "shading": "toon"}]})", "/materials/0/shading", 0, 0,
         "found \"toon\""},
        {"unknown material type", R"({"materials": [{"name": "M", "type": "glass"}]})", "/materials/0/type", 0, 0,
         "found \"glass\""},
        {"map switch without its file", R"({"materials": [{"name": "M", "maps": {"diffuse": {"on": false}}}]})",
         "/materials/0/maps/diffuse", 0, 0, "needs its file"},
        {"fields of a standard material on a multi-material",
         R"({"materials": [{"name": "M", "type": "multi", "slots": [null], "diffuse": [1, 1, 1]}]})",
         "/materials/0/diffuse", 0, 0, "unknown field"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, so that nothing left by a refused file can affect the next
        // one.
        HostScene scene;
        const auto error = Build(c.text, scene);
        // The lines below read the error, so the test has to stop here if the file was accepted.
        // The trace gives the name of the case.
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->file, "test.json");
        EXPECT_EQ(error->pointer, c.pointer) << error->Text();
        // The cases with a pointer, and the one with ill-formed UTF-8, have 0 here and leave the
        // place unchecked.
        if (c.line > 0) {
            EXPECT_EQ(error->line, c.line) << error->Text();
            EXPECT_EQ(error->column, c.column) << error->Text();
        }
        // A part of the message is enough, which leaves the wording around it free to change; the
        // numbers quoted in the cases, such as the valid range and the value found, are fixed.
        EXPECT_NE(error->message.find(c.message), std::string::npos) << error->Text();
        // The parser's own words are not repeated.
        const std::string &m = error->message;
        const size_t syntax = m.find("syntax error");
        // "syntax error" may appear once at most. The message is built around what the parser
        // reports, and passing on its text whole would say the words twice.
        EXPECT_TRUE(syntax == std::string::npos || m.find("syntax error", syntax + 1) == std::string::npos) << m;
    }
    // Puts the global frame length back to 160 for the tests that follow, whatever the texts above
    // have set.
    SetTicksPerFrame(160);
}

// A chain of cameras, each watching a target below the next, makes each one's place depend on every camera
// after it: two levels a camera. A chain of as many levels as parents may have builds, and the first camera
// aims at its target there; one camera more is refused (the host's evaluation recurses through it).
TEST(SceneFile, AimChainsHaveTheParentsLimit) {
    // Two levels per camera, the camera and its target, use up the 256 levels with 128 cameras.
    // The chain of 129 built further down needs 258.
    const size_t cameras = kirohost::kMaxHierarchyDepth / 2;
    HostScene deep;
    const auto built = Build(AimChain(cameras), deep);
    ASSERT_FALSE(built.has_value()) << built->Text();
    INode *first = FindNode(deep.Root(), "C0");
    ASSERT_NE(first, nullptr);
    const Point3 eye = first->GetNodeTM(0).GetTrans(), aim = first->GetTarget()->GetNodeTM(0).GetTrans();
    // A camera looks along its negative z axis, so its z axis, row 2 of the matrix, points from
    // the target back to the eye. The comparison shows that the deepest permitted chain is really
    // evaluated to its end and not merely accepted.
    const Point3 back = Normalize(eye - aim);
    ExpectNear(first->GetNodeTM(0).GetRow(2), back);
    HostScene deeper;
    const auto refused = Build(AimChain(cameras + 1), deeper);
    // The error is put on the first camera's target, since C0 is the one whose place depends on
    // the whole chain.
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->pointer, "/nodes/0/target");
}

// The fields are, in order, file, line, column, pointer, message and the name of the node. Without
// a pointer the text shows line and column, with one it shows the pointer instead. A node's name
// is put in brackets straight after its index, in the middle of the pointer if more follows, and a
// quote inside the name is escaped with a backslash.
TEST(SceneFile, ErrorTextNamesFileLineAndField) {
    SceneError located{"a.json", 3, 18, "", "syntax error: x", ""};
    EXPECT_EQ(located.Text(), "a.json:3:18: syntax error: x");
    SceneError field{"a.json", 0, 0, "/nodes/2/faces", "bad", ""};
    EXPECT_EQ(field.Text(), "a.json: /nodes/2/faces: bad");
    SceneError inNode{"a.json", 0, 0, "/nodes/1/positon", "unknown field", "Box"};
    EXPECT_EQ(inNode.Text(), "a.json: /nodes/1 (\"Box\")/positon: unknown field");
    SceneError node{"a.json", 0, 0, "/nodes/12", "a node needs its type", "Say \"hi\""};
    EXPECT_EQ(node.Text(), "a.json: /nodes/12 (\"Say \\\"hi\\\"\"): a node needs its type");
}

// An error inside a node names the node as the file names it, beside its index; a node without a name that
// can be shown is named by its index alone.
TEST(SceneFile, AnErrorInANodeNamesTheNode) {
    // Unlike the table of hostile files, this one compares the complete text a user sees, so a
    // change of wording in any of these messages has to be made here as well.
    struct Case {
        const char *text;
        const char *shown;
    };
    const Case cases[] = {
        {R"({"nodes": [{"name": "A", "type": "dummy"}, {"name": "Box", "type": "dummy", "positon": [0, 0, 0]}]})",
         R"(test.json: /nodes/1 ("Box")/positon: unknown field)"},
        {R"({"nodes": [{"name": "Box", "type": "dummy", "name": "Other"}]})",
         R"(test.json: /nodes/0 ("Other")/name: field given twice)"},
        {R"({"nodes": [{"name": "Lamp", "type": "light", "light": "spot"}]})",
         R"(test.json: /nodes/0 ("Lamp"): a spot light needs its target)"},
        {R"({"nodes": [{"type": "dummy"}]})", "test.json: /nodes/0: a node needs its name"},
        {R"({"nodes": [{"name": 7, "type": "dummy"}]})", "test.json: /nodes/0/name: expected a string, found number"},
        {R"({"materials": [{"name": "M", "diffuse": [2, 0, 0]}]})",
         "test.json: /materials/0/diffuse/0: expected a number from 0 to 1, found 2"},
        // A key's control characters and backslashes are shown as the file writes them, never raw.
        {R"({"a\u0000b": 1, "a\u0000b": 2})", R"(test.json: /a\u0000b: field given twice)"},
        {R"({"nodes": [{"name": "Box", "type": "dummy", "\u001b[2J\n": 1, "\u001b[2J\n": 2}]})",
         R"(test.json: /nodes/0 ("Box")/\u001b[2J\u000a: field given twice)"},
        {R"({"nodes": [{"name": "Box", "type": "dummy", "x\\y\u007f": 1}]})",
         R"(test.json: /nodes/0 ("Box")/x\\y\u007f: unknown field)"},
        // And so are those of the file's words that a message quotes.
        {R"({"nodes": [{"name": "Box", "type": "dummy", "parent": "Gh\u001bost\\"}]})",
         R"(test.json: /nodes/0 ("Box")/parent: no node named 'Gh\u001bost\')"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        HostScene scene;
        const auto error = Build(c.text, scene);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->Text(), c.shown);
    }
}

// Gives each test a real folder of its own, for the checks that need the file system and cannot be
// made with a text in memory.
class SceneFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder. The
        // blank in the name makes every path used here one with a blank in it.
        folder = std::filesystem::path(::testing::TempDir()) / ("kirohost scenes " + std::to_string(getpid()));
        // Creates the scene folder and, inside it, a folder whose name ends like a scene file, so
        // that the name alone cannot pass for one.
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
    // A plain blocking open of a pipe for reading waits until something opens it for writing, and
    // nothing does here. A loader that opened it that way before looking at the kind of file would
    // hang instead of giving an error.
    const std::string fifo = (folder / "pipe.json").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(folder / "plain.json") << "{}";
    // The file must exist before it can be resized. Growing it afterwards sets its length without
    // writing 16 MiB of data, and the one byte more lies just beyond the limit.
    std::ofstream(folder / "large.json").close();
    std::filesystem::resize_file(folder / "large.json", (16u << 20) + 1);  // a byte past the limit
    // These paths fail in different ways and must be told apart: missing, a folder, a device, a
    // pipe, a path that goes through a plain file, and a file that is too big. For the path
    // through plain.json the system's own reason is passed on.
    const Case cases[] = {
        {(folder / "missing.json").string(), "no such file"},
        {(folder / "a folder.json").string(), "is a folder, not a scene file"},
        {"/dev/null", "is not a regular file"},
        {fifo, "is not a regular file"},
        {(folder / "plain.json" / "x.json").string(), "cannot be read: Not a directory"},
        {(folder / "large.json").string(), "larger than 16 MiB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        HostScene scene;
        SceneSummary summary;
        // The error must name the path exactly as it was given, since here no made-up file name
        // stands in for it.
        const auto error = BuildSceneFromFile(c.path, scene, summary);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->file, c.path);
        EXPECT_NE(error->message.find(c.message), std::string::npos) << error->Text();
    }
}

// When a scene is read from a file there is no base folder to pass: relative map names are taken
// from the folder the file lies in. No env.png is created, so this also shows that a map's file
// need not exist for the scene to build.
TEST_F(SceneFileOnDisk, MapsAreFoundBesideTheFile) {
    const auto path = folder / "scene.json";
    // The stream is a temporary and closes at the end of this statement, so the text is on disk
    // before the scene is read.
    std::ofstream(path) << R"({"materials": [{"name": "M", "maps": {"reflection": "env.png"}}]})";
    HostScene scene;
    SceneSummary summary;
    const auto error = BuildSceneFromFile(path.string(), scene, summary);
    ASSERT_FALSE(error) << error->Text();
    EXPECT_EQ(summary.maps, 1);
}

}  // namespace
