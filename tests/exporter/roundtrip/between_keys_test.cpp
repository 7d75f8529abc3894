// The round trip between keys: scenes whose keys the engine must play exactly as the host moves between
// them (turns of up to three quarters written with either sign, objects carried by bones, lights and
// cameras, mirrored nodes with and without controllers, ticks at the ends of their range) are read back
// from the scene file and played in the preview, and compared with the host at every frame of the range,
// not only at key times.
#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <genlight.h>

#include "roundtrip/roundtrip_fixture.h"

namespace roundtrip_test {
namespace {

HostKey QuatKey(TimeValue t, const Quat &q) { return host_controllers::RotationKey(t, q); }

// The host's rotation of a model turn, written with the sign given: -q is the same turn as q.
Quat Written(const DMatrix &turn, double sign) {
    const Quat q(ToHost(turn));
    const float s = static_cast<float>(sign);
    return Quat(q.x * s, q.y * s, q.z * s, q.w * s);
}

// A turn between two keys, as a user keys it: a number of degrees about an axis, and the sign the host
// holds the second key's quaternion with.
struct TurnCase {
    const char *name;
    double degrees;
    double sign;
};
const TurnCase kTurns[] = {
    {"90", 90, 1},   {"90 negated", 90, -1},   {"179", 179, 1}, {"179 negated", 179, -1},
    {"181", 181, 1}, {"181 negated", 181, -1}, {"270", 270, 1}, {"270 negated", 270, -1},
};

// The host's TCB rotation through two keys as the guide draws it: the model's curve of those keys.
std::shared_ptr<host_model::Curve> BetweenKeysTcbTurn(TimeValue from, const Quat &first, TimeValue to,
                                                      const Quat &second) {
    auto curve = std::make_shared<host_model::Curve>();
    curve->type = "tcb";
    curve->form = host_model::Form::Rotation;
    for (const auto &[t, q] : {std::pair{from, first}, std::pair{to, second}}) {
        host_model::Key key;
        key.t = t;
        key.v[0] = q.x, key.v[1] = q.y, key.v[2] = q.z, key.v[3] = q.w;
        curve->keys.push_back(key);
    }
    return curve;
}

// The turn of such a curve at t, as rows.
DMatrix BetweenKeysTurnAt(const host_model::Curve &curve, TimeValue t) {
    const std::array<double, 4> q = curve.At(t);
    return host_model::Turning(Q4{q[0], q[1], q[2], q[3]});
}

// Between two linear rotation keys the host turns the short way, whatever the sign of either key: a turn
// of more than half a turn is the short turn the other way round.
double ShortTurn(double degrees) { return (degrees <= 180 ? degrees : degrees - 360) * std::numbers::pi / 180; }

// How the host holds the turns: linear rotation keys, which the exporter copies, or TCB rotation keys,
// which it samples at every frame.
enum class Turns { Linear, Tcb };

class BetweenKeysTest : public RoundTripTest,
                        public ::testing::WithParamInterface<std::tuple<std::pair<TimeValue, TimeValue>, Turns>> {
protected:
    void SetUp() override {
        RoundTripTest::SetUp();
        compareBetweenKeys = true;
        scene.Host().SetAnimRange(Interval(std::get<0>(GetParam()).first, std::get<0>(GetParam()).second));
    }
    Turns Kind() const { return std::get<1>(GetParam()); }
    Interval Range() { return scene.Host().GetAnimRange(); }

    // Two rotation keys at from and to, the first no turn (or first), the second second as written.
    Control *TurnKeys(TimeValue from, const Quat &first, TimeValue to, const Quat &second) const {
        const bool linear = Kind() == Turns::Linear;
        return host_controllers::Keyed(Class_ID(linear ? LININTERP_ROTATION_CLASS_ID : TCBINTERP_ROTATION_CLASS_ID, 0),
                                       CTRL_ROTATION_CLASS_ID, {QuatKey(from, first), QuatKey(to, second)});
    }
    // A node that turns by the case about an axis, from its place at, between tick 0 (or the range's
    // start when that lies before it) and tick 2400. A sampled track keys a motion from the last frame it
    // changed, so a node held still from the range's start is ramped towards its first move: every motion
    // here runs from the range's start or from before it.
    void TurnBetweenKeys(INode *node, const TurnCase &c, int axis, const D3 &at) {
        const TimeValue from = std::min<TimeValue>(0, Range().Start());
        node->SetLocalTM(TransMatrix(Point3(at[0], at[1], at[2])));
        const DMatrix end = Turn(axis, c.degrees * std::numbers::pi / 180);
        host_controllers::TurnsBy(node, TurnKeys(from, Quat(), 2400, Written(end, c.sign)));
        // A linear turn runs steadily; a TCB one along the model's spline through the two keys.
        if (Kind() == Turns::Linear) {
            const double angle = ShortTurn(c.degrees);
            model.Follows(node, [=](TimeValue t) {
                return Turn(axis, angle * Progress(t, from, 2400)).Then(Translate(at[0], at[1], at[2]));
            });
        } else {
            const auto curve = BetweenKeysTcbTurn(from, Quat(), 2400, Written(end, c.sign));
            model.Follows(
                node, [=](TimeValue t) { return BetweenKeysTurnAt(*curve, t).Then(Translate(at[0], at[1], at[2])); });
        }
    }

    void AddTurns() {
        const std::vector<D3> triangle = {{0, 4, 0}, {4, 0, 0}, {0, 0, 4}};
        int i = 0;
        for (const TurnCase &c : kTurns) {
            const int axis = i % 3;
            const double x = 12.0 * i++;
            TurnBetweenKeys(AddMeshOf(std::string("Mesh ") + c.name, triangle), c, axis, {x, 0, 0});
            // A dummy's turn shows in what it carries.
            INode *dummy = scene.AddDummy(std::string("Dummy ") + c.name);
            TurnBetweenKeys(dummy, c, axis, {x, 20, 0});
            INode *rider = AddMeshOf(std::string("Dummy rider ") + c.name, triangle);
            dummy->AttachChild(rider, 0);
            model.Place(rider, Translate(1, 2, 3));
            TurnBetweenKeys(scene.AddBoneHelper(std::string("Bone ") + c.name), c, axis, {x, 40, 0});
            // Under a turned parent the file keys the turn in the parent's frame.
            INode *rig = scene.AddDummy(std::string("Rig ") + c.name);
            model.Place(rig, Turn(0, 0.6).Then(Translate(x, 60, 5)));
            INode *child = AddMeshOf(std::string("Child ") + c.name, triangle);
            rig->AttachChild(child, 0);
            TurnBetweenKeys(child, c, (axis + 1) % 3, {2, 3, 0});
        }
    }

    // Objects with a constant place under parents that carry no link in the file: a bone that turns a
    // quarter over the range, a light and a camera that move and turn. The host carries them round.
    void AddCarriedObjects() {
        const std::vector<D3> triangle = {{0, 2, 0}, {2, 0, 0}, {0, 0, 2}};
        const Interval range = Range();
        const TimeValue from = std::min<TimeValue>(0, range.Start()), to = std::max<TimeValue>(4800, range.End());
        INode *arm = scene.AddBoneHelper("Arm");
        arm->SetLocalTM(TransMatrix(Point3(10.0f, -40.0f, 0.0f)));
        host_controllers::TurnsBy(
            arm,
            host_controllers::Keyed(Class_ID(LININTERP_ROTATION_CLASS_ID, 0), CTRL_ROTATION_CLASS_ID,
                                    {QuatKey(from, Quat()), QuatKey(to, Quat(ToHost(Turn(2, std::numbers::pi / 2))))}));
        model.Follows(arm, [=](TimeValue t) {
            return Turn(2, std::numbers::pi / 2 * Progress(t, from, to)).Then(Translate(10, -40, 0));
        });

        INode *lamp = scene.AddLight("Lamp");
        lamp->SetLocalTM(TransMatrix(Point3(-30.0f, -40.0f, 10.0f)));
        host_controllers::MovesBy(
            lamp, host_controllers::Keyed(Class_ID(LININTERP_POSITION_CLASS_ID, 0), CTRL_POSITION_CLASS_ID,
                                          {host_controllers::PointKey(from, Point3(-30.0f, -40.0f, 10.0f)),
                                           host_controllers::PointKey(to, Point3(-10.0f, -40.0f, 30.0f))}));
        host_controllers::TurnsBy(
            lamp,
            host_controllers::Keyed(Class_ID(LININTERP_ROTATION_CLASS_ID, 0), CTRL_ROTATION_CLASS_ID,
                                    {QuatKey(from, Quat()), QuatKey(to, Quat(ToHost(Turn(0, std::numbers::pi / 3))))}));

        kiro::testing::NodeBuilder eye = scene.AddCamera("Eye");
        model.Place(eye.TargetNode(), Translate(0, 0, 0));
        eye.Node()->SetLocalTM(TransMatrix(Point3(0.0f, -120.0f, 20.0f)));
        host_controllers::MovesBy(
            eye, host_controllers::Keyed(Class_ID(LININTERP_POSITION_CLASS_ID, 0), CTRL_POSITION_CLASS_ID,
                                         {host_controllers::PointKey(from, Point3(0.0f, -120.0f, 20.0f)),
                                          host_controllers::PointKey(to, Point3(40.0f, -100.0f, 20.0f))}));
        host_controllers::TurnsBy(
            eye, host_controllers::Keyed(
                     Class_ID(LININTERP_ROTATION_CLASS_ID, 0), CTRL_ROTATION_CLASS_ID,
                     {QuatKey(from, Quat()), QuatKey(to, Quat(ToHost(Turn(1, -std::numbers::pi / 4))))}));

        for (INode *parent : {static_cast<INode *>(arm), lamp, eye.Node()}) {
            const std::string name = parent->GetName();
            INode *omni = scene.AddLight(name + " omni");
            parent->AttachChild(omni, 0);
            model.Place(omni, Translate(40, 0, 0));
            kiro::testing::NodeBuilder spot = scene.AddLight(name + " spot", true);
            parent->AttachChild(spot, 0);
            parent->AttachChild(spot.TargetNode(), 0);
            model.Place(spot, Translate(0, 30, 5));
            model.Place(spot.TargetNode(), Translate(0, 30, -20));
            // A camera under the parent watching a target at the top, and one at the top watching a target
            // under the parent.
            kiro::testing::NodeBuilder camera = scene.AddCamera(name + " cam");
            parent->AttachChild(camera, 0);
            model.Place(camera, Translate(0, -25, 10));
            model.Place(camera.TargetNode(), Translate(5, 5, 5));
            kiro::testing::NodeBuilder watcher = scene.AddCamera(name + " watcher");
            model.Place(watcher, Translate(0, -200, 50));
            parent->AttachChild(watcher.TargetNode(), 0);
            model.Place(watcher.TargetNode(), Translate(0, 56.6, 0));
            INode *mesh = AddMeshOf(name + " mesh", triangle);
            parent->AttachChild(mesh, 0);
            model.Place(mesh, Turn(1, 0.3).Then(Translate(15, 15, 0)));
            INode *dummy = scene.AddDummy(name + " dummy");
            parent->AttachChild(dummy, 0);
            model.Place(dummy, Translate(-15, 15, 0));
        }
    }

    // Nodes mirrored on one axis by their scale, still or turned by a controller, at the top and under a
    // linked parent, and a mirrored parent that turns with a child under it.
    void AddMirrors() {
        const std::vector<D3> triangle = {{0, 3, 0}, {3, 0, 0}, {0, 0, 3}};
        const D3 axes[] = {{-1, 1, 1}, {1, -1, 1}, {1, 1, -2}};
        INode *stand = scene.AddDummy("Stand");
        model.Place(stand, Turn(2, 0.5).Then(Translate(0, 100, 0)));
        int i = 0;
        for (const D3 &s : axes) {
            const double x = 15.0 * i;
            const std::string n = std::to_string(i++);
            auto mirrored = [&](const std::string &name, INode *parent, bool turned) {
                INode *node = AddMeshOf(name, triangle);
                if (parent != nullptr) parent->AttachChild(node, 0);
                const Quat still(ToHost(Turn(0, 0.4)));
                node->SetLocalTM(Point3(static_cast<float>(x), 80.0f, 3.0f), still, Point3(s[0], s[1], s[2]));
                if (turned) {
                    host_controllers::TurnsBy(
                        node, host_controllers::Keyed(
                                  Class_ID(LININTERP_ROTATION_CLASS_ID, 0), CTRL_ROTATION_CLASS_ID,
                                  {QuatKey(0, Quat()), QuatKey(4800, Quat(ToHost(Turn(2, std::numbers::pi / 2))))}));
                    model.Follows(node, [=](TimeValue t) {
                        return Scale(s[0], s[1], s[2])
                            .Then(Turn(2, std::numbers::pi / 2 * Progress(t, 0, 4800)))
                            .Then(Translate(x, 80, 3));
                    });
                } else {
                    model.Follows(node, [=](TimeValue) {
                        return Scale(s[0], s[1], s[2]).Then(Turn(0, 0.4)).Then(Translate(x, 80, 3));
                    });
                }
            };
            mirrored("Mirror " + n, nullptr, false);
            mirrored("Mirror turned " + n, nullptr, true);
            mirrored("Mirror on stand " + n, stand, false);
            mirrored("Mirror turned on stand " + n, stand, true);
        }
        // A mirrored dummy that turns, carrying a mesh: the child turns and mirrors with it.
        INode *flip = scene.AddDummy("Flip");
        flip->SetLocalTM(Point3(-40.0f, 80.0f, 0.0f), Quat(), Point3(-1.0f, 1.0f, 1.0f));
        host_controllers::TurnsBy(
            flip,
            host_controllers::Keyed(Class_ID(LININTERP_ROTATION_CLASS_ID, 0), CTRL_ROTATION_CLASS_ID,
                                    {QuatKey(0, Quat()), QuatKey(4800, Quat(ToHost(Turn(1, std::numbers::pi / 2))))}));
        model.Follows(flip, [](TimeValue t) {
            return Scale(-1, 1, 1)
                .Then(Turn(1, std::numbers::pi / 2 * Progress(t, 0, 4800)))
                .Then(Translate(-40, 80, 0));
        });
        INode *riding = AddMeshOf("Flip rider", triangle);
        flip->AttachChild(riding, 0);
        model.Place(riding, Translate(5, 0, 2));
    }

    // Linear visibility keys more than 2^31 ticks apart: the line crosses 0 near tick 0.
    void AddWideVisibility() {
        const std::vector<D3> triangle = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
        const std::pair<TimeValue, float> fades[][2] = {{{-INT_MAX, -1.0f}, {INT_MAX, 1.0f}},
                                                        {{-2000000000, 1.0f}, {2000000000, -1.0f}}};
        int i = 0;
        for (const auto &f : fades) {
            INode *node = AddMeshOf("Fade " + std::to_string(i), triangle);
            model.Place(node, Translate(0, -60, 5.0 * i++));
            node->SetVisController(host_controllers::Keyed(Class_ID(LININTERP_FLOAT_CLASS_ID, 0), CTRL_FLOAT_CLASS_ID,
                                                           {host_controllers::FloatKey(f[0].first, f[0].second),
                                                            host_controllers::FloatKey(f[1].first, f[1].second)}));
        }
    }
};

TEST_P(BetweenKeysTest, TheFileAndThePreviewPlayWhatTheHostHoldsAtEveryFrame) {
    AddTurns();
    AddCarriedObjects();
    AddMirrors();
    AddWideVisibility();
    const kiro::reader::ReadBackFile file = Export();
    CheckAll(file);
    EXPECT_GT(CheckPlacedObjects(file), 0u);
}

// Every node has its transform channels, so every node is sampled; what holds still costs nothing: a still
// node, a child whose own channels hold under a moving parent the file links, and a child that moves but
// does not turn there (undoing the parent's motion would only add its rounding to the child's turn).
TEST_F(RoundTripTest, WhatHoldsStillGetsNoKeys) {
    compareBetweenKeys = true;
    const std::vector<D3> triangle = {{0, 2, 0}, {2, 0, 0}, {0, 0, 2}};
    INode *carrier = scene.AddDummy("Carrier");
    model.Animate(carrier, scene.Host().GetAnimRange(), [](TimeValue t) {
        return Turn(2, 0.3 + 0.4 * std::numbers::pi * t / 4800.0).Then(Translate(10 + 0.003 * t, -5, 2));
    });
    INode *rider = AddMeshOf("Rider", triangle);
    carrier->AttachChild(rider, 0);
    model.Place(rider, Turn(0, 0.7).Then(Translate(3, 4, 5)));
    INode *slider = AddMeshOf("Slider", triangle);
    carrier->AttachChild(slider, 0);
    host_controllers::MovesBy(slider,
                              host_controllers::Keyed(Class_ID(LININTERP_POSITION_CLASS_ID, 0), CTRL_POSITION_CLASS_ID,
                                                      {host_controllers::PointKey(0, Point3(0.0f, 6.0f, 0.0f)),
                                                       host_controllers::PointKey(4800, Point3(9.0f, 6.0f, 0.0f))}));
    INode *still = AddMeshOf("Still", triangle);
    model.Place(still, Turn(1, 0.2).Then(Translate(-5, 0, 0)));
    const kiro::reader::ReadBackFile file = Export();
    CheckAll(file);
    for (const char *name : {"Rider", "Still"}) {
        const KeyTrack *track = NodeKeyTrack(Node(name), KEY_TRACK_NODE);
        ASSERT_NE(track, nullptr) << name;
        EXPECT_EQ(track->keyCount, 0u) << name;
        EXPECT_EQ(Node(name)->log.count, 0) << name << " has a note";
    }
    const KeyTrack *track = NodeKeyTrack(Node("Slider"), KEY_TRACK_NODE);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->keyCount, 2u) << "its two copied position keys";
    for (const KeyRecord *r = track->first; r != nullptr; r = r->next) EXPECT_EQ(r->flags, node_keys::kPositionLinear);
}

// Ranges at the ends of the tick range: every difference, sum and step of ticks the samplers, the key
// emitter and the bone motion take must hold there. The engine plays seconds in single precision, which
// cannot tell frames apart so far from 0, so the file alone is compared, at every frame.
class TickRangeEndsTest : public RoundTripTest, public ::testing::WithParamInterface<std::pair<TimeValue, TimeValue>> {
protected:
    void SetUp() override {
        RoundTripTest::SetUp();
        compareBetweenKeys = true;
        scene.Host().SetAnimRange(Interval(GetParam().first, GetParam().second));
    }
};

TEST_P(TickRangeEndsTest, TheFileHoldsWhatTheHostHoldsAtEveryFrame) {
    const TimeValue from = GetParam().first, to = GetParam().second;
    const std::vector<D3> triangle = {{0, 2, 0}, {2, 0, 0}, {0, 0, 2}};
    auto moveAndTurn = [&](INode *node, Class_ID place, Class_ID turn, const D3 &at) {
        host_controllers::MovesBy(
            node, host_controllers::Keyed(place, CTRL_POSITION_CLASS_ID,
                                          {host_controllers::PointKey(from, Point3(at[0], at[1], at[2])),
                                           host_controllers::PointKey(to, Point3(at[0] + 30, at[1], at[2]))}));
        host_controllers::TurnsBy(
            node, host_controllers::Keyed(
                      turn, CTRL_ROTATION_CLASS_ID,
                      {QuatKey(from, Quat()), QuatKey(to, Written(Turn(2, 1.5 * std::numbers::pi), -1))}));
    };
    const Class_ID linearPlace(LININTERP_POSITION_CLASS_ID, 0), linearTurn(LININTERP_ROTATION_CLASS_ID, 0);
    // Copied keys, with the host's own account of them; sampled keys (a TCB turn); a bone.
    INode *copied = AddMeshOf("Copied", triangle);
    moveAndTurn(copied, linearPlace, linearTurn, {0, 0, 0});
    model.Follows(copied, [=](TimeValue t) {
        const double u = Progress(t, from, to);
        return Turn(2, -0.5 * std::numbers::pi * u).Then(Translate(30 * u, 0, 0));
    });
    INode *sampled = AddMeshOf("Sampled", triangle);
    moveAndTurn(sampled, Class_ID(HYBRIDINTERP_POSITION_CLASS_ID, 0), Class_ID(TCBINTERP_ROTATION_CLASS_ID, 0),
                {0, 20, 0});
    // Two Bezier keys of smooth tangents run straight; the turn runs along the TCB spline of its two keys.
    const auto spline = BetweenKeysTcbTurn(from, Quat(), to, Written(Turn(2, 1.5 * std::numbers::pi), -1));
    model.Follows(sampled, [=](TimeValue t) {
        return BetweenKeysTurnAt(*spline, t).Then(Translate(30 * Progress(t, from, to), 20, 0));
    });
    INode *bone = scene.AddBoneHelper("Spine");
    moveAndTurn(bone, linearPlace, linearTurn, {0, 40, 0});
    model.Follows(bone, [=](TimeValue t) {
        const double u = Progress(t, from, to);
        return Turn(2, -0.5 * std::numbers::pi * u).Then(Translate(30 * u, 40, 0));
    });
    // A light carried by the bone, whose multiplier and colour change over the range.
    auto *object = new GenLight(Class_ID(OMNI_LIGHT_CLASS_ID, 0), OMNI_LGT);
    object->SetIntensityControl(
        host_controllers::Keyed(Class_ID(LININTERP_FLOAT_CLASS_ID, 0), CTRL_FLOAT_CLASS_ID,
                                {host_controllers::FloatKey(from, 1.0f), host_controllers::FloatKey(to, 3.0f)}));
    object->SetColorControl(host_controllers::Keyed(Class_ID(LININTERP_POINT3_CLASS_ID, 0), CTRL_POINT3_CLASS_ID,
                                                    {host_controllers::PointKey(from, Point3(1.0f, 0.0f, 0.0f)),
                                                     host_controllers::PointKey(to, Point3(0.0f, 0.0f, 1.0f))}));
    INode *lamp = scene.AddNode("Lamp", object);
    bone->AttachChild(lamp, 0);
    // Near the bone: a range that starts off a frame before 0 steps to the frame above the next (the
    // division truncates toward zero), and a place carried round a turn runs straight across that step.
    model.Place(lamp, Translate(3, 0, 0));
    // A camera whose target the bone carries.
    kiro::testing::NodeBuilder camera = scene.AddCamera("Watcher");
    model.Place(camera, Translate(0, -100, 10));
    bone->AttachChild(camera.TargetNode(), 0);
    model.Place(camera.TargetNode(), Translate(0, 3, 0));
    // Shown from the middle of the range on, by a line that crosses 0 there.
    INode *fade = AddMeshOf("Fade", triangle);
    model.Place(fade, Translate(0, -30, 0));
    fade->SetVisController(
        host_controllers::Keyed(Class_ID(LININTERP_FLOAT_CLASS_ID, 0), CTRL_FLOAT_CLASS_ID,
                                {host_controllers::FloatKey(from, -1.0f), host_controllers::FloatKey(to, 1.0f)}));

    const kiro::reader::ReadBackFile file = Export();
    CheckMeshes(file);
    CheckBones(file);
    EXPECT_GT(CheckPlacedObjects(file), 0u);
    CheckVisibility(file);
    // The light's keys lie in the range, and the last one holds what the host holds at its end.
    for (const kiro::reader::ReadBackChunk &chunk : file.chunks) {
        if (!chunk.light) continue;
        ASSERT_TRUE(chunk.light->hasLightKeys);
        for (const kiro::reader::BlockKey &key : chunk.light->lightKeys.keys) {
            EXPECT_GE(key.time, from);
            EXPECT_LE(key.time, to);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, TickRangeEndsTest,
                         ::testing::Values(std::make_pair(INT_MAX - 4800, INT_MAX),
                                           std::make_pair(-INT_MAX, -INT_MAX + 4800)),
                         [](const ::testing::TestParamInfo<std::pair<TimeValue, TimeValue>> &info) {
                             return info.param.first < 0 ? std::string("lowest") : std::string("highest");
                         });

std::string CaseName(const ::testing::TestParamInfo<BetweenKeysTest::ParamType> &info) {
    const auto [range, kind] = info.param;
    return RangeName(range.first, range.second) + (kind == Turns::Linear ? "_linear" : "_tcb");
}

INSTANTIATE_TEST_SUITE_P(Ranges, BetweenKeysTest,
                         ::testing::Combine(::testing::Values(std::make_pair(-800, 4800), std::make_pair(0, 4800),
                                                              std::make_pair(1600, 4800), std::make_pair(0, 0)),
                                            ::testing::Values(Turns::Linear, Turns::Tcb)),
                         CaseName);

}  // namespace
}  // namespace roundtrip_test
