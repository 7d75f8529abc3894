// The host SDK stand-in's nodes, cameras, lights and materials: values come from their controllers, and each
// evaluation reports the ticks over which what it read holds (the whole time line for what nothing animates).
#include <gtest/gtest.h>

#include <cmath>

#include <genlight.h>
#include <stdmat.h>

#include "keyed_controls.h"
#include "kiro_testing/host_scene.h"

namespace {

using host_sdk_test::KeyAt;
using host_sdk_test::Linear;
using host_sdk_test::Transform;

// Evaluations narrow the interval they are given, so it starts as FOREVER and comes back as the
// overlap of all that was read on the way up the parents. The transform itself is dropped.
Interval NodeHolds(INode *node, TimeValue t) {
    Interval valid = FOREVER;
    node->GetNodeTM(t, &valid);
    return valid;
}

TEST(HostValidity, NodeTransformsHoldWhereTheirControllersAndParentsHold) {
    kiro::testing::HostScene scene;
    INode *still = scene.AddDummy("Still").World(TransMatrix(Point3(1.0f, 2.0f, 3.0f)));
    // Two equal keys make the still stretch, and with nothing keyed before 0 it reaches back to
    // TIME_NegInfinity. At 150 the parent is halfway from 0 to 50, so at x 25, which the child
    // adds to its own y of 10.
    INode *parent = scene.AddDummy("Parent");
    // The parent stands from 0 to 100, moves to 200, stands after.
    Transform(parent)->SetPositionController(
        Linear(LININTERP_POSITION_CLASS_ID, CTRL_POSITION_CLASS_ID, {KeyAt(0, 0), KeyAt(100, 0), KeyAt(200, 50)}));
    INode *child = scene.AddMesh("Child").Under(parent).Local(TransMatrix(Point3(0.0f, 10.0f, 0.0f)));
    // A child that turns from 150 on.
    INode *turning = scene.AddMesh("Turning").Under(parent);
    // q0 gets only a time: its untouched value stands for no turn, so the rotation runs from none
    // at 150 to one radian about z at 300.
    HostKey q0, q1;
    q0.time = 150;
    q1.time = 300;
    const Quat turn = QFromAngAxis(1.0f, Point3(0.0f, 0.0f, 1.0f));
    q1.value[0] = turn.x;
    q1.value[1] = turn.y;
    q1.value[2] = turn.z;
    q1.value[3] = turn.w;
    auto *rotation = new Control(Class_ID(LININTERP_ROTATION_CLASS_ID, 0), CTRL_ROTATION_CLASS_ID);
    rotation->AddKey(q0);
    rotation->AddKey(q1);
    Transform(turning)->SetRotationController(rotation);

    struct Case {
        const char *name;
        INode *node;
        TimeValue t;
        Interval holds;
    };
    // Each expected interval is the overlap of the node's own channels with its parent's. For the
    // turning child at 50, the rotation holds up to 150 but the parent only to 100, so 100 wins.
    // At 250 the parent holds from 200 on, yet the rotation is under way, which leaves the single
    // tick 250. At 400 the later start, 300, wins over 200.
    const Case cases[] = {
        {"a node nothing animates", still, 500, FOREVER},
        {"a standing parent", parent, 50, Interval(TIME_NegInfinity, 100)},
        {"a moving parent", parent, 150, Interval(150, 150)},
        {"a child of a standing parent", child, 50, Interval(TIME_NegInfinity, 100)},
        {"a child of a moving parent", child, 150, Interval(150, 150)},
        {"a child of a parent that stands again", child, 250, Interval(200, TIME_PosInfinity)},
        {"a turning child of a standing parent", turning, 50, Interval(TIME_NegInfinity, 100)},
        {"a turning child of a parent that stands again", turning, 250, Interval(250, 250)},
        {"both stand again", turning, 400, Interval(300, TIME_PosInfinity)},
    };
    for (const Case &c : cases) EXPECT_EQ(NodeHolds(c.node, c.t), c.holds) << c.name;
    // The object transforms hold where the node transform does.
    Interval valid = FOREVER;
    child->GetObjTMAfterWSM(150, &valid);
    EXPECT_EQ(valid, Interval(150, 150));
    // And the node is where its controllers put it.
    EXPECT_EQ(child->GetNodeTM(150).GetTrans(), Point3(25.0f, 10.0f, 0.0f));
}

// A transform controller composes scale, then rotation, then place, each channel it has no controller for
// taken from the node's fixed transform; a Biped's controller keeps its channels to itself.
TEST(HostValidity, TransformChannelsComposeWithTheFixedParts) {
    kiro::testing::HostScene scene;
    const Quat fixedTurn = QFromAngAxis(0.7f, Point3(1.0f, 0.0f, 1.0f));
    Matrix3 turn;
    fixedTurn.MakeMatrix(turn);
    INode *node = scene.AddDummy("Node").World(ScaleMatrix(Point3(2.0f, 3.0f, 4.0f)) * turn *
                                               TransMatrix(Point3(5.0f, 6.0f, 7.0f)));
    // The scale controller replaces the fixed scale on all three axes and is not multiplied with
    // it: at 50, x is halfway from 1 to 3, so 2, while y and z are the keys' 1 and not the fixed 3
    // and 4. Turn and place still come from the fixed transform.
    Transform(node)->SetScaleController(
        Linear(LININTERP_SCALE_CLASS_ID, CTRL_SCALE_CLASS_ID, {KeyAt(0, 1, 1, 1), KeyAt(100, 3, 1, 1)}));
    const Matrix3 expected = ScaleMatrix(Point3(2.0f, 1.0f, 1.0f)) * turn * TransMatrix(Point3(5.0f, 6.0f, 7.0f));
    EXPECT_TRUE(node->GetNodeTM(50).Equals(expected, 1e-5f));

    INode *body = scene.AddBipedBody("Body");
    body->GetTMController()->SetPositionController(
        Linear(LININTERP_POSITION_CLASS_ID, CTRL_POSITION_CLASS_ID, {KeyAt(0, 0), KeyAt(100, 10)}));
    // The getter gives null even though a controller was just set; the node's x of 5 at tick 50,
    // halfway to 10, shows that the controller is used all the same.
    EXPECT_EQ(body->GetTMController()->GetPositionController(), nullptr);
    EXPECT_EQ(body->GetNodeTM(50).GetTrans(), Point3(5.0f, 0.0f, 0.0f));
}

TEST(HostValidity, CamerasAndLightsHoldWhereEveryValueTheyReadHolds) {
    // The field of view is its controller's: at a key's time, the key's value.
    GenCamera camera(Class_ID(LOOKAT_CAM_CLASS_ID, 0));
    // This constant must not show in the result: once a controller is set, its 0.5 is what the
    // camera gives.
    camera.SetFOV(0, 1.047f);
    camera.SetFOVControl(Linear(TCBINTERP_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID, {KeyAt(0, 0.5f), KeyAt(1600, 0.5f)}));
    CameraState cs;
    Interval valid = FOREVER;
    camera.EvalCameraState(800, valid, &cs);
    ITCBFloatKey key;
    camera.GetFOVControl()->GetKey(1, &key);
    EXPECT_EQ(cs.fov, key.val);
    EXPECT_EQ(valid, FOREVER) << "two equal keys and nothing around them";

    GenLight light(Class_ID(OMNI_LIGHT_CLASS_ID, 0), OMNI_LGT);
    // The multiplier ramps from 1 to 2 over 0..3200 and holds; the colour changes over 1000..2000.
    light.SetIntensityControl(Linear(LININTERP_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID, {KeyAt(0, 1), KeyAt(3200, 2)}));
    light.SetColorControl(
        Linear(TCBINTERP_POINT3_CLASS_ID, CTRL_POINT3_CLASS_ID, {KeyAt(1000, 1, 1, 1), KeyAt(2000, 0, 0, 1)}));
    // Index 1 is the far end of the attenuation, read back as attenEnd. A single key makes it
    // constant, so it never narrows the light's interval.
    light.SetAttenControl(1, Linear(HYBRIDINTERP_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID, {KeyAt(0, 100)}));
    struct Case {
        TimeValue t;
        Interval holds;
        float multiplier;
    };
    // The light's interval is the overlap of its multiplier, colour and attenuation. At -100 the
    // multiplier holds to 0 and the colour to 1000, so 0 is the end. At 800 the colour is still,
    // but the multiplier is at 1 + 800/3200 = 1.25 and moving, so one tick is left. At 4000 the
    // later start, 3200, wins over 2000.
    const Case cases[] = {{-100, Interval(TIME_NegInfinity, 0), 1.0f},
                          {800, Interval(800, 800), 1.25f},
                          {4000, Interval(3200, TIME_PosInfinity), 2.0f}};
    for (const Case &c : cases) {
        LightState ls;
        Interval holds = FOREVER;
        light.EvalLightState(c.t, holds, &ls);
        EXPECT_EQ(holds, c.holds) << c.t;
        EXPECT_FLOAT_EQ(ls.intens, c.multiplier) << c.t;
        EXPECT_EQ(ls.attenEnd, 100.0f);
    }
    LightState ls;
    Interval holds = FOREVER;
    light.EvalLightState(4000, holds, &ls);
    EXPECT_EQ(ls.color, Color(0.0f, 0.0f, 1.0f));

    // Each parameter alone holds where its own value holds, while the colour changes.
    Interval multiplierHolds = FOREVER, endHolds = FOREVER, startHolds = FOREVER;
    // 1 + 1500/3200 = 1.46875, exact in a float.
    EXPECT_FLOAT_EQ(light.GetIntensity(1500, multiplierHolds), 1.46875f);
    EXPECT_EQ(multiplierHolds, Interval(1500, 1500));
    // The interval was narrowed to tick 1500 and would stay within it, so it is widened again
    // before the next question.
    multiplierHolds = FOREVER;
    EXPECT_EQ(light.GetIntensity(4000, multiplierHolds), 2.0f);
    EXPECT_EQ(multiplierHolds, Interval(3200, TIME_PosInfinity)) << "the colour's change at 1000..2000 is not its";
    EXPECT_EQ(light.GetAtten(1500, 1, endHolds), 100.0f);
    EXPECT_EQ(endHolds, FOREVER);
    EXPECT_EQ(light.GetAtten(1500, 0, startHolds), 0.0f);  // the constant
    EXPECT_EQ(startHolds, FOREVER);
    // Index 2 is neither the start nor the end of the attenuation, and gives zero.
    Interval none = FOREVER;
    EXPECT_EQ(light.GetAtten(1500, 2, none), 0.0f);
}

TEST(HostValidity, MaterialsAndVisibilityHoldWhereTheirControllersHold) {
    StdMat material("M");
    EXPECT_EQ(material.Validity(100), FOREVER);
    material.SetController(StdMatValue::Opacity, Linear(LININTERP_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID,
                                                        {KeyAt(0, 1), KeyAt(800, 1), KeyAt(1600, 0.5f)}));
    // Opacity is 1 at both 0 and 800, so it holds until the ramp to 0.5 begins.
    EXPECT_EQ(material.Validity(100), Interval(TIME_NegInfinity, 800));
    EXPECT_EQ(material.GetOpacity(1200), 0.75f);
    material.SetController(StdMatValue::Diffuse, Linear(LININTERP_POINT3_CLASS_ID, CTRL_POINT3_CLASS_ID,
                                                        {KeyAt(0, 0, 0, 0), KeyAt(400, 1, 1, 1)}));
    // Opacity would still hold to 800, but the diffuse colour is changing between 0 and 400, and
    // one moving value is enough to cut the whole material down to the tick asked.
    EXPECT_EQ(material.Validity(100), Interval(100, 100));
    EXPECT_EQ(material.GetDiffuse(200), Color(0.5f, 0.5f, 0.5f));

    INode node("Blinking");
    EXPECT_EQ(node.GetVisibility(0), 1.0f);
    // An on/off controller switches at its key and doesn't blend. Its interval therefore starts at
    // the key, 160, where the single key of a linear controller holds for the whole time line.
    auto *onOff = new Control(BOOLCNTRL_CLASS_ID, CTRL_FLOAT_CLASS_ID);
    onOff->AddKey(KeyAt(160, 0));
    node.SetVisController(onOff);
    Interval valid = FOREVER;
    EXPECT_EQ(node.GetVisibility(320, &valid), 0.0f);
    EXPECT_EQ(valid, Interval(160, TIME_PosInfinity));
}

TEST(HostValidity, EnvironmentColoursHoldBetweenTheTimesTheyWereSet) {
    kiro::testing::HostScene scene;
    scene.Host().SetAmbient(0, Point3(0.1f, 0.1f, 0.1f));
    scene.Host().SetAmbient(800, Point3(0.5f, 0.5f, 0.5f));
    // The interval passed in is deliberately bounded on both sides. The first colour holds from 0
    // to 799, the tick before the next one is set, so the overlap keeps the caller's start of 100
    // and takes the new end of 799.
    Interval valid(100, 2000);
    EXPECT_EQ(scene.Host().GetAmbient(300, valid), Point3(0.1f, 0.1f, 0.1f));
    EXPECT_EQ(valid, Interval(100, 799)) << "narrowed, not replaced";
}

}  // namespace
