// The host SDK stand-in's look-at controller: a node under it stands where its position puts it below its
// parent, and is turned in the world toward its target (its -Z axis at the target, its X axis level, then
// its roll about its own Z axis), wherever its parent and its target move; its transform holds only as long
// as its target's place does.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "host_model/host_model.h"
#include "keyed_controls.h"
#include "kiro_testing/host_scene.h"

namespace {

using D3 = host_model::V3;
using host_sdk_test::KeyAt;
using host_sdk_test::Linear;

D3 Of(const Point3 &p) { return D3{p.x, p.y, p.z}; }

void ExpectNear(const Point3 &host, const D3 &want, double tolerance, const std::string &what) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(host[c], want[c], tolerance) << what << " component " << c;
}

// A camera whose transform controller looks at its target, the host's own for a target camera.
kiro::testing::NodeBuilder AimingCamera(kiro::testing::HostScene &scene, const std::string &name) {
    kiro::testing::NodeBuilder camera = scene.AddCamera(name);
    camera.Controller(Class_ID(LOOKAT_CONTROL_CLASS_ID, 0));
    return camera;
}

void ExpectAimed(INode *node, TimeValue t, const D3 &eye, const D3 &target, double roll, const std::string &what) {
    const Matrix3 tm = node->GetNodeTM(t);
    const host_model::M43 axes = host_model::LookAt(eye, target, roll);
    for (int r = 0; r < 3; ++r) ExpectNear(tm.GetRow(r), axes.Row(r), 1e-5, what + " axis " + std::to_string(r));
    ExpectNear(tm.GetTrans(), eye, 1e-4, what + " place");
}

// A still camera aims at a still target, a moving one, and rolls; its axes are the world's look-at frame.
TEST(HostLookAt, TheNodeTurnsTowardItsTargetAndRolls) {
    kiro::testing::HostScene scene;
    kiro::testing::NodeBuilder camera = AimingCamera(scene, "Camera");
    camera.Node()->SetLocalTM(TransMatrix(Point3(0.0f, -100.0f, 40.0f)));
    INode *target = camera.TargetNode();
    target->SetLocalTM(TransMatrix(Point3(10.0f, 0.0f, 0.0f)));
    ExpectAimed(camera, 0, {0, -100, 40}, {10, 0, 0}, 0.0, "still");

    target->GetTMController()->SetPositionController(
        Linear(LININTERP_POSITION_CLASS_ID, CTRL_POSITION_CLASS_ID, {KeyAt(0, 10, 0, 0), KeyAt(4800, -30, 20, 50)}));
    camera.Node()->GetTMController()->SetRollController(
        Linear(LININTERP_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID, {KeyAt(0, 0.0f), KeyAt(4800, 1.2f)}));
    for (TimeValue t : {-800, 0, 1200, 2400, 4800, 6000}) {
        const double u = std::clamp(t / 4800.0, 0.0, 1.0);
        ExpectAimed(camera, t, {0, -100, 40}, {10 - 40 * u, 20 * u, 50 * u}, 1.2 * u,
                    "moving target at " + std::to_string(t));
    }
}

// Under a turned, scaled, moving parent the eye is carried by the parent, and the turn is still the
// world's: the parent's turn and scale do not reach the camera's axes.
TEST(HostLookAt, AParentCarriesThePlaceAlone) {
    kiro::testing::HostScene scene;
    INode *rig = scene.AddDummy("Rig");
    rig->SetLocalTM(Point3(5.0f, 5.0f, 0.0f), QFromAngAxis(0.7f, Point3(1.0f, 0.0f, 0.0f)), Point3(2.0f, -1.0f, 0.5f));
    rig->GetTMController()->SetPositionController(
        Linear(LININTERP_POSITION_CLASS_ID, CTRL_POSITION_CLASS_ID, {KeyAt(0, 5, 5, 0), KeyAt(4800, 25, 5, 10)}));
    kiro::testing::NodeBuilder camera = AimingCamera(scene, "Camera");
    rig->AttachChild(camera, 0);
    camera.Node()->SetLocalTM(TransMatrix(Point3(0.0f, 30.0f, 4.0f)));
    camera.TargetNode()->SetLocalTM(TransMatrix(Point3(-20.0f, 0.0f, 3.0f)));
    for (TimeValue t : {-160, 0, 2400, 4800}) {
        const D3 eye = Of(Point3(0.0f, 30.0f, 4.0f) * rig->GetNodeTM(t));
        ExpectAimed(camera, t, eye, {-20, 0, 3}, 0.0, "at " + std::to_string(t));
    }
}

// A target straight below or above the eye keeps the world's x axis as the node's; a target on the eye
// leaves the node unturned.
TEST(HostLookAt, StraightDownUpAndOnTheEye) {
    kiro::testing::HostScene scene;
    kiro::testing::NodeBuilder camera = AimingCamera(scene, "Camera");
    camera.Node()->SetLocalTM(TransMatrix(Point3(3.0f, 4.0f, 50.0f)));
    struct Case {
        const char *name;
        Point3 target;
        D3 x, y, z;
    };
    const Case cases[] = {{"below", Point3(3.0f, 4.0f, 0.0f), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                          {"above", Point3(3.0f, 4.0f, 90.0f), {1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
                          {"on the eye", Point3(3.0f, 4.0f, 50.0f), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (const Case &c : cases) {
        camera.TargetNode()->SetLocalTM(TransMatrix(c.target));
        const Matrix3 tm = camera.Node()->GetNodeTM(0);
        ExpectNear(tm.GetRow(0), c.x, 1e-6, std::string(c.name) + " x");
        ExpectNear(tm.GetRow(1), c.y, 1e-6, std::string(c.name) + " y");
        ExpectNear(tm.GetRow(2), c.z, 1e-6, std::string(c.name) + " z");
    }
}

// The node's transform holds only while its target holds: a still camera watching a target that moves
// from tick 1600 to 3200 holds up to 1600 and from 3200 on, and the stretches hold what they say.
TEST(HostLookAt, TheTransformHoldsWhileTheTargetHolds) {
    kiro::testing::HostScene scene;
    kiro::testing::NodeBuilder camera = AimingCamera(scene, "Camera");
    camera.Node()->SetLocalTM(TransMatrix(Point3(0.0f, -50.0f, 0.0f)));
    camera.TargetNode()->GetTMController()->SetPositionController(
        Linear(LININTERP_POSITION_CLASS_ID, CTRL_POSITION_CLASS_ID, {KeyAt(1600, 0, 0, 0), KeyAt(3200, 30, 0, 0)}));
    struct Case {
        TimeValue t;
        Interval holds;
    };
    const Case cases[] = {
        {0, Interval(TIME_NegInfinity, 1600)}, {2400, Interval(2400, 2400)}, {4000, Interval(3200, TIME_PosInfinity)}};
    for (const Case &c : cases) {
        Interval valid = FOREVER;
        const Matrix3 at = camera.Node()->GetNodeTM(c.t, &valid);
        EXPECT_EQ(valid, c.holds) << c.t;
        // What the interval says holds: the same transform at its ends.
        for (TimeValue end : {valid.Start(), valid.End()}) {
            if (end == TIME_NegInfinity || end == TIME_PosInfinity) continue;
            EXPECT_TRUE(camera.Node()->GetNodeTM(end).Equals(at, 0.0f)) << c.t << " at " << end;
        }
    }
}

// A target hung below the camera that watches it makes the camera's turn depend on itself; the host
// refuses such a link, and the stand-in gives the camera its unturned transform rather than recurse.
TEST(HostLookAt, ATargetBelowItsOwnCameraEndsTheAim) {
    kiro::testing::HostScene scene;
    kiro::testing::NodeBuilder camera = AimingCamera(scene, "Camera");
    camera.Node()->SetLocalTM(TransMatrix(Point3(0.0f, -50.0f, 0.0f)));
    camera.Node()->AttachChild(camera.TargetNode(), 0);
    camera.TargetNode()->SetLocalTM(TransMatrix(Point3(0.0f, 0.0f, -10.0f)));
    const Matrix3 tm = camera.Node()->GetNodeTM(0);
    ExpectNear(tm.GetTrans(), {0, -50, 0}, 1e-6, "place");
    EXPECT_TRUE(std::isfinite(tm.GetRow(0).x));
}

}  // namespace
