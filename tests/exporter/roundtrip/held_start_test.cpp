// The round trip of values the host holds still from the range's start and that start to change at tick
// 160: a mesh carried by a bone, the bone itself, a mesh whose sampled Euler turn is carried by a turning
// dummy, a mesh that starts to move, a camera's field of view, a light's colour and a free light's aim, over
// ranges that start before, at and after 0. Every sampled track keys the stretch as the host holds it, so
// nothing ramps across it but from tick 0 (or the range's first sample, for a range without 0).
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <genlight.h>

#include "roundtrip/roundtrip_fixture.h"

namespace roundtrip_test {
namespace {

class HeldStartTest : public RoundTripTest, public ::testing::WithParamInterface<std::pair<TimeValue, TimeValue>> {
protected:
    void SetUp() override {
        RoundTripTest::SetUp();
        scene.Host().SetAnimRange(Interval(GetParam().first, GetParam().second));
    }

    void AddHeldStarts() {
        const std::vector<D3> triangle = {{0, 2, 0}, {2, 0, 0}, {0, 0, 2}};
        // A bone that turns from tick 160, carrying a mesh the file places in the world.
        INode *arm = scene.AddBoneHelper("Arm");
        arm->SetLocalTM(TransMatrix(Point3(10.0f, -40.0f, 0.0f)));
        host_controllers::TurnsBy(
            arm, host_controllers::Keyed(
                     Class_ID(LININTERP_ROTATION_CLASS_ID, 0), CTRL_ROTATION_CLASS_ID,
                     {host_controllers::RotationKey(160, Quat()),
                      host_controllers::RotationKey(4800, Quat(ToHost(Turn(2, std::numbers::pi / 2))))}));
        model.Follows(arm, [](TimeValue t) {
            return Turn(2, std::numbers::pi / 2 * Progress(t, 160, 4800)).Then(Translate(10, -40, 0));
        });
        INode *carried = AddMeshOf("Carried", triangle);
        arm->AttachChild(carried, 0);
        model.Place(carried, Translate(20, 0, 0));

        // A dummy that turns from 160 on, and under it a mesh whose Euler turn starts at 160 too.
        INode *dummy = scene.AddDummy("Turning");
        dummy->SetLocalTM(TransMatrix(Point3(-20.0f, 0.0f, 0.0f)));
        host_controllers::TurnsBy(
            dummy, host_controllers::Keyed(
                       Class_ID(LININTERP_ROTATION_CLASS_ID, 0), CTRL_ROTATION_CLASS_ID,
                       {host_controllers::RotationKey(160, Quat(ToHost(Turn(2, 0.2)))),
                        host_controllers::RotationKey(4800, Quat(ToHost(Turn(2, 0.2 + std::numbers::pi / 2))))}));
        model.Follows(dummy, [](TimeValue t) {
            return Turn(2, 0.2 + std::numbers::pi / 2 * Progress(t, 160, 4800)).Then(Translate(-20, 0, 0));
        });
        INode *child = AddMeshOf("Euler child", triangle);
        dummy->AttachChild(child, 0);
        child->SetLocalTM(TransMatrix(Point3(8.0f, 0.0f, 0.0f)));
        auto *euler = new Control(Class_ID(EULER_CONTROL_CLASS_ID, 0), CTRL_ROTATION_CLASS_ID);
        euler->SetAxisController(
            0, host_controllers::Keyed(Class_ID(HYBRIDINTERP_FLOAT_CLASS_ID, 0), CTRL_FLOAT_CLASS_ID,
                                       {host_controllers::Straight(host_controllers::FloatKey(160, 0.0f)),
                                        host_controllers::Straight(host_controllers::FloatKey(3200, -1.0f))}));
        host_controllers::TurnsBy(child, euler);
        model.Follows(child, [](TimeValue t) { return Turn(0, Progress(t, 160, 3200)).Then(Translate(8, 0, 0)); });

        // A mesh that starts to move at 160 under a sampled position.
        INode *mover = AddMeshOf("Mover", triangle);
        mover->SetLocalTM(TransMatrix(Point3(0.0f, 30.0f, 0.0f)));
        host_controllers::MovesBy(
            mover, host_controllers::Keyed(
                       Class_ID(HYBRIDINTERP_POSITION_CLASS_ID, 0), CTRL_POSITION_CLASS_ID,
                       {host_controllers::Straight(host_controllers::PointKey(160, Point3(0.0f, 30.0f, 0.0f))),
                        host_controllers::Straight(host_controllers::PointKey(4800, Point3(50.0f, 30.0f, 0.0f)))}));
        model.Follows(mover, [](TimeValue t) { return Translate(50 * Progress(t, 160, 4800), 30, 0); });

        // A free directional light that turns from 160.
        INode *beacon = scene.AddNode("Beacon", new GenLight(Class_ID(DIR_LIGHT_CLASS_ID, 0), DIRECT_LGT));
        beacon->SetLocalTM(TransMatrix(Point3(0.0f, 0.0f, 60.0f)));
        host_controllers::TurnsBy(
            beacon, host_controllers::Keyed(Class_ID(LININTERP_ROTATION_CLASS_ID, 0), CTRL_ROTATION_CLASS_ID,
                                            {host_controllers::RotationKey(160, Quat()),
                                             host_controllers::RotationKey(4800, Quat(ToHost(Turn(0, 1.0))))}));
        model.Follows(beacon, [](TimeValue t) { return Turn(0, Progress(t, 160, 4800)).Then(Translate(0, 0, 60)); });

        // A camera whose field of view and a light whose colour start to change at 160.
        kiro::testing::NodeBuilder lens = scene.AddCamera("Lens");
        model.Place(lens, Translate(0, -100, 0));
        auto *fov = host_controllers::Keyed(Class_ID(HYBRIDINTERP_FLOAT_CLASS_ID, 0), CTRL_FLOAT_CLASS_ID,
                                            {host_controllers::Straight(host_controllers::FloatKey(160, 0.8f)),
                                             host_controllers::Straight(host_controllers::FloatKey(4800, 0.5f))});
        static_cast<GenCamera *>(lens.Node()->GetObjectRef())->SetFOVControl(fov);
        auto *light = new GenLight(Class_ID(OMNI_LIGHT_CLASS_ID, 0), OMNI_LGT);
        light->SetColorControl(host_controllers::Keyed(
            Class_ID(HYBRIDINTERP_COLOR_CLASS_ID, 0), CTRL_POINT3_CLASS_ID,
            {host_controllers::Straight(host_controllers::PointKey(160, Point3(1.0f, 1.0f, 1.0f))),
             host_controllers::Straight(host_controllers::PointKey(4800, Point3(0.0f, 0.0f, 1.0f)))}));
        INode *glow = scene.AddNode("Glow", light);
        model.Place(glow, Translate(0, 0, 30));
    }
    // The first key of a track's channel of those bits, or none.
    static const KeyRecord *FirstKey(const KeyTrack *track, uint32_t bits) {
        for (const KeyRecord *r = track != nullptr ? track->first : nullptr; r != nullptr; r = r->next)
            if ((r->flags & bits) != 0) return r;
        return nullptr;
    }
};

TEST_P(HeldStartTest, NothingRampsAcrossWhatTheHostHoldsStill) {
    AddHeldStarts();
    const kiro::reader::ReadBackFile file = Export();
    CheckAll(file);
    // The sampled tracks key the still stretch where the host holds it: their first change is keyed from
    // tick 0 when the range holds it, never from a start before it.
    const Interval range = scene.Host().GetAnimRange();
    const TimeValue start = range.Start() <= 0 ? 0 : range.Start();
    const struct {
        const char *name;
        int which;
        uint32_t bits;
    } channels[] = {
        {"Carried", KEY_TRACK_NODE, node_keys::kPosition}, {"Euler child", KEY_TRACK_NODE, node_keys::kRotation},
        {"Mover", KEY_TRACK_NODE, node_keys::kPosition},   {"Beacon", KEY_TRACK_TARGET, light_keys::kPosition},
        {"Lens", KEY_TRACK_NODE, camera_keys::kFovLinear}, {"Glow", KEY_TRACK_NODE, light_keys::kColorLinear}};
    for (const auto &c : channels) {
        const KeyRecord *first = FirstKey(NodeKeyTrack(Node(c.name), c.which), c.bits);
        ASSERT_NE(first, nullptr) << c.name;
        EXPECT_EQ(first->time, start) << c.name;
    }
    const KeyTrack *bone = FindBoneTrack(Node("Arm"));
    ASSERT_NE(bone, nullptr);
    ASSERT_NE(bone->first, nullptr);
    EXPECT_EQ(bone->first->time, start);
}

INSTANTIATE_TEST_SUITE_P(Ranges, HeldStartTest,
                         ::testing::Values(std::make_pair(-800, 4800), std::make_pair(-250, 3200),
                                           std::make_pair(0, 4800), std::make_pair(1600, 4800)),
                         [](const ::testing::TestParamInfo<std::pair<TimeValue, TimeValue>> &info) {
                             return RangeName(info.param.first, info.param.second);
                         });

}  // namespace
}  // namespace roundtrip_test
