// The round trip of what cameras and lights carry while they look at their targets: a mesh, a dummy with a
// mesh on it, a light and a camera under a still target camera, under a spot whose target moves, and under
// a camera whose eye moves and rolls, over ranges that start before, at and after 0, with keys the exporter
// copies and keys it samples. The host turns each of them toward its target (its own look-at controller);
// the model turns them by its own account of that, and the file and the preview carry the children as the
// host does at every frame.
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "roundtrip/roundtrip_fixture.h"

namespace roundtrip_test {
namespace {

D3 Between(const D3 &a, const D3 &b, double u) {
    return D3{a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u, a[2] + (b[2] - a[2]) * u};
}

class AimRoundTripTest : public RoundTripTest,
                         public ::testing::WithParamInterface<std::tuple<std::pair<TimeValue, TimeValue>, HostKeys>> {
protected:
    void SetUp() override {
        RoundTripTest::SetUp();
        scene.Host().SetAnimRange(Interval(std::get<0>(GetParam()).first, std::get<0>(GetParam()).second));
    }
    bool Copied() const { return std::get<1>(GetParam()) == HostKeys::Copied; }

    // A position controller from a to b over [from, to], holding outside: linear keys the exporter copies,
    // or Bezier keys with straight tangents that it samples.
    Control *Moving(const D3 &a, const D3 &b, TimeValue from, TimeValue to) const {
        const Class_ID cid(Copied() ? LININTERP_POSITION_CLASS_ID : HYBRIDINTERP_POSITION_CLASS_ID, 0);
        auto key = [](TimeValue t, const D3 &p) {
            return host_controllers::Straight(host_controllers::PointKey(
                t, Point3(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]))));
        };
        return host_controllers::Keyed(cid, CTRL_POSITION_CLASS_ID, {key(from, a), key(to, b)});
    }

    // A node under the host's look-at controller, at place relative to its parent, looking at target.
    void LookAt(kiro::testing::NodeBuilder node, const D3 &place, const D3 &target) {
        node.Controller(Class_ID(LOOKAT_CONTROL_CLASS_ID, 0));
        node.Node()->SetLocalTM(TransMatrix(
            Point3(static_cast<float>(place[0]), static_cast<float>(place[1]), static_cast<float>(place[2]))));
        node.TargetNode()->SetLocalTM(TransMatrix(
            Point3(static_cast<float>(target[0]), static_cast<float>(target[1]), static_cast<float>(target[2]))));
        model.Place(node.TargetNode(), Translate(target[0], target[1], target[2]));
        model.Aims(node.Node(), node.TargetNode(), [place](TimeValue) { return place; });
    }

    // The children every aiming node carries.
    void AddPassengers(INode *parent) {
        const std::string name = parent->GetName();
        const std::vector<D3> triangle = {{0, 3, 0}, {3, 0, 0}, {0, 0, 3}};
        INode *mesh = AddMeshOf(name + " mesh", triangle);
        parent->AttachChild(mesh, 0);
        model.Place(mesh, Turn(1, 0.3).Then(Translate(5, 0, -20)));
        INode *dummy = scene.AddDummy(name + " dummy");
        parent->AttachChild(dummy, 0);
        model.Place(dummy, Turn(0, 0.4).Then(Translate(-5, 3, -15)));
        INode *rider = AddMeshOf(name + " rider", triangle);
        dummy->AttachChild(rider, 0);
        model.Place(rider, Translate(2, 1, 0));
        INode *omni = scene.AddLight(name + " omni");
        parent->AttachChild(omni, 0);
        model.Place(omni, Translate(0, 10, -30));
        kiro::testing::NodeBuilder camera = scene.AddCamera(name + " cam");
        parent->AttachChild(camera, 0);
        LookAt(camera, {0, -10, -5}, {0, 0, 0});
    }

    void AddAimingParents() {
        const Interval range = scene.Host().GetAnimRange();
        const TimeValue from = std::min<TimeValue>(0, range.Start()), to = std::max<TimeValue>(4800, range.End());
        // A still camera with a still target, rolled by a constant the exporter does not carry.
        kiro::testing::NodeBuilder watcher = scene.AddCamera("Watcher");
        LookAt(watcher, {0, -150, 40}, {10, 0, 5});
        auto *roll = new Control(Class_ID(HYBRIDINTERP_FLOAT_CLASS_ID, 0), CTRL_FLOAT_CLASS_ID);
        roll->SetConstant(0.3f);
        watcher.Node()->GetTMController()->SetRollController(roll);
        model.Aims(
            watcher.Node(), watcher.TargetNode(),
            [](TimeValue) {
                return D3{0, -150, 40};
            },
            [](TimeValue) { return 0.3; });
        AddPassengers(watcher);

        // A still spot whose target moves from tick 800 to 3200 and holds before and after.
        kiro::testing::NodeBuilder spot = scene.AddLight("Spot", true);
        LookAt(spot, {40, 40, 60}, {0, 0, 0});
        const D3 a{0, 0, 0}, b{-30, 20, 10};
        host_controllers::MovesBy(spot.TargetNode(), Moving(a, b, 800, 3200));
        model.Follows(spot.TargetNode(), [=](TimeValue t) {
            const D3 p = Between(a, b, Progress(t, 800, 3200));
            return Translate(p[0], p[1], p[2]);
        });
        AddPassengers(spot);

        // A camera whose eye travels over the whole range and rolls, watching a still target.
        kiro::testing::NodeBuilder mover = scene.AddCamera("Mover");
        LookAt(mover, {-60, -80, 30}, {0, 10, 0});
        const D3 e0{-60, -80, 30}, e1{60, -100, 50};
        host_controllers::MovesBy(mover, Moving(e0, e1, from, to));
        auto *rolling =
            host_controllers::Keyed(Class_ID(LININTERP_FLOAT_CLASS_ID, 0), CTRL_FLOAT_CLASS_ID,
                                    {host_controllers::FloatKey(from, 0.0f), host_controllers::FloatKey(to, 0.8f)});
        mover.Node()->GetTMController()->SetRollController(rolling);
        model.Aims(
            mover.Node(), mover.TargetNode(), [=](TimeValue t) { return Between(e0, e1, Progress(t, from, to)); },
            [=](TimeValue t) { return 0.8 * Progress(t, from, to); });
        AddPassengers(mover);
    }
};

TEST_P(AimRoundTripTest, WhatAimingNodesCarryPlaysAsTheHostTurnsThem) {
    AddAimingParents();
    const kiro::reader::ReadBackFile file = Export();
    CheckAll(file);
    // Under the spot, a child moves exactly while the target does: it is keyed at every frame of that
    // stretch in the range, and the still camera's children are not keyed at all.
    const Interval range = scene.Host().GetAnimRange();
    for (const char *name : {"Spot mesh", "Spot dummy", "Spot omni", "Spot cam"}) {
        const KeyTrack *track = NodeKeyTrack(Node(name), KEY_TRACK_NODE);
        ASSERT_NE(track, nullptr) << name;
        std::vector<TimeValue> times;
        for (const KeyRecord *r = track->first; r != nullptr; r = r->next) times.push_back(r->time);
        for (TimeValue t = 960; t <= 3200; t += 160) {
            if (t < range.Start()) continue;
            EXPECT_NE(std::find(times.begin(), times.end(), t), times.end()) << name << " has no key at " << t;
        }
    }
    // (A light keeps its multiplier's one key at the range's end.)
    for (const char *name : {"Watcher mesh", "Watcher dummy", "Watcher omni", "Watcher cam"}) {
        const KeyTrack *track = NodeKeyTrack(Node(name), KEY_TRACK_NODE);
        ASSERT_NE(track, nullptr) << name;
        for (const KeyRecord *r = track->first; r != nullptr; r = r->next) {
            EXPECT_EQ(r->flags & (node_keys::kPosition | node_keys::kRotation), 0u) << name << " moves at " << r->time;
        }
    }
}

std::string AimCaseName(const ::testing::TestParamInfo<AimRoundTripTest::ParamType> &info) {
    const auto [range, keys] = info.param;
    return RangeName(range.first, range.second) + (keys == HostKeys::Copied ? "_copied" : "_sampled");
}

INSTANTIATE_TEST_SUITE_P(Ranges, AimRoundTripTest,
                         ::testing::Combine(::testing::Values(std::make_pair(-800, 4800), std::make_pair(0, 4800),
                                                              std::make_pair(1600, 4800)),
                                            ::testing::Values(HostKeys::Copied, HostKeys::Sampled)),
                         AimCaseName);

}  // namespace
}  // namespace roundtrip_test
