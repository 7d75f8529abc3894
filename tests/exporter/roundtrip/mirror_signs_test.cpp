// The round trip of mirrored nodes that turn: every sign pattern of a scale (no axis flipped, one, two or
// all three), given by its parts or held by a scale controller, with rotation keys the exporter copies
// (linear) and ones it samples (Euler), at the top of the scene and under turned parents mirrored on one and
// on two axes, over ranges that start before, at and after 0. The file and the preview play each at every
// frame as the host holds it.
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "roundtrip/roundtrip_fixture.h"

namespace roundtrip_test {
namespace {

const D3 kSigns[] = {{1, 1, 1},   {-1, 1, 1},  {1, -1, 1},  {1, 1, -1},
                     {-1, -1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, -1}};

class MirrorSignsTest : public RoundTripTest, public ::testing::WithParamInterface<std::pair<TimeValue, TimeValue>> {
protected:
    void SetUp() override {
        RoundTripTest::SetUp();
        compareBetweenKeys = true;
        scene.Host().SetAnimRange(Interval(GetParam().first, GetParam().second));
    }

    // A mesh of scale s (by its parts, or held by a scale controller), turned a little about x and then,
    // from the range's start (or 0) to its end (or 4800), a quarter about z: by linear rotation keys, or by
    // an Euler rotation whose z angle is keyed.
    void AddTurningMirror(const std::string &name, INode *parent, const D3 &s, bool copied, bool scaleController,
                          const D3 &at) {
        const Interval range = scene.Host().GetAnimRange();
        const TimeValue from = std::min<TimeValue>(0, range.Start()), to = std::max<TimeValue>(4800, range.End());
        INode *node = AddMeshOf(name, {{1, 2, 3}, {4, 0, 1}, {0, 5, 2}});
        if (parent != nullptr) parent->AttachChild(node, 0);
        const Point3 scale(static_cast<float>(s[0]), static_cast<float>(s[1]), static_cast<float>(s[2]));
        node->SetLocalTM(Point3(static_cast<float>(at[0]), static_cast<float>(at[1]), static_cast<float>(at[2])),
                         Quat(ToHost(Turn(0, 0.4))), scale);
        if (scaleController) {
            host_controllers::TransformOf(node)->SetScaleController(host_controllers::Keyed(
                Class_ID(LININTERP_SCALE_CLASS_ID, 0), CTRL_SCALE_CLASS_ID,
                {host_controllers::PointKey(from, scale), host_controllers::PointKey(to, scale)}));
        }
        if (copied) {
            host_controllers::TurnsBy(
                node,
                host_controllers::Keyed(Class_ID(LININTERP_ROTATION_CLASS_ID, 0), CTRL_ROTATION_CLASS_ID,
                                        {host_controllers::RotationKey(from, Quat(ToHost(Turn(0, 0.4)))),
                                         host_controllers::RotationKey(
                                             to, Quat(ToHost(Turn(0, 0.4).Then(Turn(2, std::numbers::pi / 2)))))}));
        } else {
            // The host's Euler angles turn the other way from the model's turns: x -0.4 is Turn(0, 0.4).
            auto *euler = new Control(Class_ID(EULER_CONTROL_CLASS_ID, 0), CTRL_ROTATION_CLASS_ID);
            auto *x = new Control(Class_ID(HYBRIDINTERP_FLOAT_CLASS_ID, 0), CTRL_FLOAT_CLASS_ID);
            x->SetConstant(-0.4f);
            euler->SetAxisController(0, x);
            euler->SetAxisController(
                2,
                host_controllers::Keyed(Class_ID(LININTERP_FLOAT_CLASS_ID, 0), CTRL_FLOAT_CLASS_ID,
                                        {host_controllers::FloatKey(from, 0.0f),
                                         host_controllers::FloatKey(to, static_cast<float>(-std::numbers::pi / 2))}));
            host_controllers::TurnsBy(node, euler);
        }
        model.Follows(node, [=](TimeValue t) {
            return Scale(s[0], s[1], s[2])
                .Then(Turn(0, 0.4))
                .Then(Turn(2, std::numbers::pi / 2 * Progress(t, from, to)))
                .Then(Translate(at[0], at[1], at[2]));
        });
    }
};

TEST_P(MirrorSignsTest, EverySignPatternTurnsAsTheHostTurnsIt) {
    INode *one = scene.AddDummy("Stand mirrored on x");
    model.Place(one, Scale(-1, 1, 1).Then(Turn(2, 0.5)).Then(Translate(0, 100, 0)));
    INode *two = scene.AddDummy("Stand mirrored on y and z");
    model.Place(two, Scale(1, -1, -1).Then(Turn(0, 0.7)).Then(Translate(0, -100, 20)));
    int i = 0;
    for (const D3 &s : kSigns) {
        const std::string signs = std::to_string(static_cast<int>(s[0])) + " " +
                                  std::to_string(static_cast<int>(s[1])) + " " + std::to_string(static_cast<int>(s[2]));
        for (bool copied : {true, false}) {
            for (bool byController : {false, true}) {
                const std::string kind = std::string(copied ? " copied" : " sampled") + (byController ? " held" : "");
                const double x = 12.0 * i++;
                AddTurningMirror("Top " + signs + kind, nullptr, s, copied, byController, {x, 0, 0});
                AddTurningMirror("On x " + signs + kind, one, s, copied, byController, {x, 5, 1});
                AddTurningMirror("On y z " + signs + kind, two, s, copied, byController, {x, -5, 2});
            }
        }
    }
    CheckAll(Export());
}

INSTANTIATE_TEST_SUITE_P(Ranges, MirrorSignsTest,
                         ::testing::Values(std::make_pair(-800, 4800), std::make_pair(0, 4800),
                                           std::make_pair(1600, 4800)),
                         [](const ::testing::TestParamInfo<std::pair<TimeValue, TimeValue>> &info) {
                             return RangeName(info.param.first, info.param.second);
                         });

// The scene as a user writes it: a mesh mirrored on y and z whose linear rotation keys the exporter copies.
// Its first key is no turn at all, and the file and the preview play it upright at every frame, as the
// guide's words make it: the mirror, then a steady quarter turn about z that takes x to -y.
TEST_F(RoundTripTest, AMeshMirroredOnTwoAxesKeepsItsCopiedTurn) {
    compareBetweenKeys = true;
    const char *text =
        R"({"range":[0,4800],"nodes":[{"name":"Two","type":"mesh","vertices":[[1,2,3],[4,0,1],[0,5,2]],"faces":[[0,1,2]],)"
        R"("scale":[1,-1,-1],"rotation":{"type":"linear","keys":[{"t":0,"value":[0,0,0,1]},{"t":4800,"value":[0,0,0.7071068,0.7071068]}]}}]})";
    ASSERT_NO_FATAL_FAILURE(BuildFromText(text, "two.json"));
    const kiro::reader::ReadBackFile file = Export();
    model.Follows(HostNode("Two"), [](TimeValue t) {
        return Scale(1, -1, -1).Then(Turn(2, -std::numbers::pi / 2 * Progress(t, 0, 4800)));
    });
    CheckAll(file);
    const KeyTrack *track = NodeKeyTrack(Node("Two"), KEY_TRACK_NODE);
    ASSERT_NE(track, nullptr);
    ASSERT_NE(track->first, nullptr);
    EXPECT_EQ(track->first->time, 0);
    EXPECT_NEAR(std::fabs(track->first->rotation.w), 1.0f, 1e-6f) << "the first key turns the mesh over";
}

}  // namespace
}  // namespace roundtrip_test
