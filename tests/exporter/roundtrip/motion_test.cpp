// The round trip of motion over animation ranges that start before, at and after 0: nodes that stand
// still, move, or move and then hold; cameras, lights and their targets under turned, scaled, mirrored
// and moving parents; bones. The scene file read back and the preview as the engine plays it give what
// the host holds at the range's first and last tick and at every key time.
#include <numbers>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <genlight.h>

#include "files/single_object_files.h"
#include "roundtrip/roundtrip_fixture.h"

namespace roundtrip_test {
namespace {

// The parents the children stand under: still and turned, non-uniformly scaled, mirrored, and moving.
struct ParentCase {
    const char *name;
    bool dummy;     // a dummy, else a mesh
    bool moving;    // travels and turns over the whole range
    DMatrix place;  // the fixed transform of a still parent
};

const ParentCase kParents[] = {
    {"Rig", true, false, Turn(2, std::numbers::pi / 2).Then(Translate(50, 0, 0))},
    {"Stretched", false, false, Scale(1, 2, 0.5).Then(Turn(0, 0.4)).Then(Translate(-20, 10, 5))},
    {"Mirror", true, false, Scale(-1, 1, 1).Then(Turn(1, 0.3)).Then(Translate(0, -30, 8))},
    {"Carrier", true, true, DMatrix{}},
};

class MotionRoundTripTest
    : public RoundTripTest,
      public ::testing::WithParamInterface<std::tuple<std::pair<TimeValue, TimeValue>, HostKeys>> {
protected:
    void SetUp() override {
        RoundTripTest::SetUp();
        scene.Host().SetAnimRange(Interval(std::get<0>(GetParam()).first, std::get<0>(GetParam()).second));
    }
    HostKeys Keys() const { return std::get<1>(GetParam()); }
    Interval Range() { return scene.Host().GetAnimRange(); }

    // Under every parent: a mesh that moves and turns until tick 1600 and then holds; a target camera and
    // a spot light whose eyes and targets move over the whole range; an omni that stands still.
    void AddChildrenUnderParents() {
        const std::vector<D3> triangle = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
        for (const ParentCase &c : kParents) {
            const std::string name = c.name;
            INode *parent = c.dummy ? scene.AddDummy(name).Node() : AddMeshOf(name, triangle);
            if (c.moving) {
                model.Animate(
                    parent, Range(),
                    [](TimeValue t) {
                        return Turn(2, 0.3 + 0.25 * std::numbers::pi * t / 4800.0)
                            .Then(Translate(10 + 0.004 * t, -5, 2 - 0.001 * t));
                    },
                    Keys());
            } else {
                model.Place(parent, c.place);
            }

            INode *mesh = AddMeshOf(name + " mesh", triangle);
            parent->AttachChild(mesh, 0);
            model.Animate(
                mesh, Interval(0, 1600),
                [](TimeValue t) {
                    const double u = Progress(t, 0, 1600);
                    return Turn(0, 0.5 * u).Then(Translate(3 + 20 * u, 2, -1));
                },
                Keys());

            kiro::testing::NodeBuilder camera = scene.AddCamera(name + " cam");
            parent->AttachChild(camera, 0);
            parent->AttachChild(camera.TargetNode(), 0);
            model.Animate(
                camera, Range(), [](TimeValue t) { return Translate(0, -100 - 50.0 * t / 4800.0, 4); }, Keys());
            model.Animate(
                camera.TargetNode(), Range(), [](TimeValue t) { return Translate(0.002 * t, 10, -3); }, Keys());

            kiro::testing::NodeBuilder spot = scene.AddLight(name + " spot", true);
            parent->AttachChild(spot, 0);
            parent->AttachChild(spot.TargetNode(), 0);
            model.Animate(
                spot, Range(), [](TimeValue t) { return Translate(5 + 0.003 * t, 40, 12); }, Keys());
            model.Animate(
                spot.TargetNode(), Range(), [](TimeValue t) { return Translate(-4, 0.001 * t, 0); }, Keys());

            INode *omni = scene.AddLight(name + " omni");
            parent->AttachChild(omni, 0);
            model.Place(omni, Translate(7, -8, 9));

            // A camera at the top of the scene that watches a target under the parent.
            kiro::testing::NodeBuilder watcher = scene.AddCamera(name + " watcher");
            model.Place(watcher, Translate(0, -200, 30));
            parent->AttachChild(watcher.TargetNode(), 0);
            model.Place(watcher.TargetNode(), Translate(1, 2, 3));
        }
    }

    // Nodes at the top of the scene: one that moves before 1600 and holds, one that turns before 1600
    // and holds (a dummy), one that moves before 1600, holds, and moves again after 3200, one that never
    // moves; and a root bone that turns a quarter before 1600 and holds, with a bone under it and a skin.
    void AddTopLevelMotion() {
        const std::vector<D3> triangle = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
        INode *mover = AddMeshOf("Mover", triangle);
        model.Animate(
            mover, Interval(0, 1600), [](TimeValue t) { return Translate(100 * Progress(t, 0, 1600), 0, 0); }, Keys());
        INode *turner = scene.AddDummy("Turner");
        model.Animate(
            turner, Interval(0, 1600), [](TimeValue t) { return Turn(2, std::numbers::pi / 2 * Progress(t, 0, 1600)); },
            Keys());
        INode *again = AddMeshOf("Again", triangle);
        model.Animate(
            again, Range(),
            [](TimeValue t) { return Translate(-10 + 30 * Progress(t, 0, 1600) + 15 * Progress(t, 3200, 4800), 5, 0); },
            Keys());
        // Shown, hidden from frame 5 (before the later ranges), shown again at frame 20; a linear track
        // fades in from frame 15 and so shows the node from the tick after.
        INode *blinker = AddMeshOf("Blinker", triangle);
        model.Place(blinker, Translate(-6, 0, 3));
        const bool copied = Keys() == HostKeys::Copied;
        std::vector<HostKey> shown;
        for (auto [t, v] : {std::pair{0, 1.0f}, {799, 1.0f}, {800, 0.0f}, {2400, 0.0f}, {3200, 1.0f}}) {
            shown.push_back(copied ? host_controllers::FloatKey(t, v)
                                   : host_controllers::Step(host_controllers::FloatKey(t, v)));
        }
        blinker->SetVisController(host_controllers::Keyed(
            Class_ID(copied ? LININTERP_FLOAT_CLASS_ID : HYBRIDINTERP_FLOAT_CLASS_ID, 0), CTRL_FLOAT_CLASS_ID, shown));
        // An on/off track: shown, hidden at -400 (before 0), shown at 400, hidden again at 2400.
        INode *toggled = AddMeshOf("Toggled", triangle);
        model.Place(toggled, Translate(-9, 2, 0));
        auto *onOff = new Control(BOOLCNTRL_CLASS_ID, CTRL_FLOAT_CLASS_ID);
        for (TimeValue t : {-400, 400, 2400}) onOff->AddKey(host_controllers::FloatKey(t, 0.0f));
        toggled->SetVisController(onOff);
        // A directional light without a target node, aimed down its axis, turning through the range.
        INode *beacon = scene.AddNode("Beacon", new GenLight(Class_ID(DIR_LIGHT_CLASS_ID, 0), DIRECT_LGT));
        model.Animate(
            beacon, Range(),
            [](TimeValue t) {
                return Turn(0, 0.3 + 0.5 * std::numbers::pi * t / 4800.0).Then(Translate(0, 0, 50 + 0.002 * t));
            },
            Keys());
        INode *still = AddMeshOf("Still", triangle);
        model.Place(still, Turn(1, 0.7).Then(Translate(4, 4, 4)));

        INode *root = scene.AddBoneHelper("Hip");
        model.Animate(
            root, Interval(0, 1600),
            [](TimeValue t) { return Turn(2, std::numbers::pi / 2 * Progress(t, 0, 1600)).Then(Translate(0, 0, 10)); },
            Keys());
        INode *thigh = scene.AddBoneHelper("Thigh");
        root->AttachChild(thigh, 0);
        model.Animate(
            thigh, Interval(0, 1600),
            [](TimeValue t) { return Turn(0, -0.6 * Progress(t, 0, 1600)).Then(Translate(0, 10, 0)); }, Keys());
        AddSkinnedMesh("Leg", {{1, 2, 10}, {0, 12, 9}, {1, 18, 10}},
                       {{{root, 1.0}}, {{root, 0.5}, {thigh, 0.5}}, {{thigh, 1.0}}});
    }
};

TEST_P(MotionRoundTripTest, TheFileAndThePreviewPlayWhatTheHostHolds) {
    AddTopLevelMotion();
    AddChildrenUnderParents();
    const kiro::reader::ReadBackFile file = Export();
    CheckAll(file);
    CheckPreviewSkins();
    // The bone motion file holds the same poses.
    kiro::testing::QueueSaveFileAnswer(Win32Path("motion.act"));
    ASSERT_EQ(SaveBoneMotion(), 1);
    Check("motion.act");
    CheckBones(kiro::reader::ReadBack(ReadBack("motion.act")));
}

std::string MotionCaseName(const ::testing::TestParamInfo<MotionRoundTripTest::ParamType> &info) {
    const auto [range, keys] = info.param;
    return RangeName(range.first, range.second) + (keys == HostKeys::Copied ? "_copied" : "_sampled");
}

INSTANTIATE_TEST_SUITE_P(Ranges, MotionRoundTripTest,
                         ::testing::Combine(::testing::Values(std::make_pair(-800, 4800), std::make_pair(0, 4800),
                                                              std::make_pair(1600, 4800), std::make_pair(2000, 4790)),
                                            ::testing::Values(HostKeys::Copied, HostKeys::Sampled)),
                         MotionCaseName);

}  // namespace
}  // namespace roundtrip_test
