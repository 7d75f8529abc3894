// The host SDK stand-in's transform controllers: every node has one with all its channels, the channels
// nobody animates hold the node's fixed transform, and a node's transform is its scale, then its turn, then
// its place, whichever of them a controller animates, with a mirror kept on the axis it was given on.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "kiro_testing/host_scene.h"

namespace {

// A row-vector transform in double precision: rows 0 to 2 the axes, row 3 the place.
using D43 = std::array<std::array<double, 3>, 4>;

D43 Compose(const std::array<double, 3> &scale, double angleAboutZ, const std::array<double, 3> &place) {
    const double c = std::cos(angleAboutZ), s = std::sin(angleAboutZ);
    // Scale first, then the turn about z, then the place.
    D43 out{};
    out[0] = {scale[0] * c, scale[0] * s, 0.0};
    out[1] = {-scale[1] * s, scale[1] * c, 0.0};
    out[2] = {0.0, 0.0, scale[2]};
    out[3] = place;
    return out;
}

void ExpectTransform(const Matrix3 &host, const D43 &want, const std::string &what) {
    for (int r = 0; r < 4; ++r) {
        const Point3 row = host.GetRow(r);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(row[c], want[r][c], 1e-5) << what << " row " << r << " column " << c;
    }
}

// The host's rotation whose rows are the turn about z that Compose makes.
Quat TurnAboutZ(double angle) {
    const D43 turn = Compose({1, 1, 1}, angle, {0, 0, 0});
    Matrix3 rows;
    for (int r = 0; r < 3; ++r) rows.SetRow(r, Point3(turn[r][0], turn[r][1], turn[r][2]));
    return Quat(rows);
}

// A linear rotation from no turn at tick 0 to a quarter turn about z at tick 4800.
Control *QuarterTurn() {
    auto *rotation = new Control(Class_ID(LININTERP_ROTATION_CLASS_ID, 0), CTRL_ROTATION_CLASS_ID);
    HostKey from, to;
    from.time = 0;
    to.time = 4800;
    const Quat q = TurnAboutZ(std::numbers::pi / 2);
    to.value[0] = q.x;
    to.value[1] = q.y;
    to.value[2] = q.z;
    to.value[3] = q.w;
    rotation->AddKey(from);
    rotation->AddKey(to);
    return rotation;
}

TEST(HostTransformChannels, EveryNodeButTheRootHasAllItsChannels) {
    kiro::testing::HostScene scene;
    EXPECT_EQ(scene.Root()->GetTMController(), nullptr);
    const INode *nodes[] = {scene.AddMesh("Mesh"), scene.AddDummy("Dummy"), scene.AddLight("Omni"),
                            scene.AddCamera("Camera").TargetNode(), scene.AddBoneHelper("Bone")};
    for (const INode *node : nodes) {
        Control *tm = node->GetTMController();
        ASSERT_NE(tm, nullptr) << const_cast<INode *>(node)->GetName();
        EXPECT_EQ(tm->ClassID(), Class_ID(PRS_CONTROL_CLASS_ID, 0));
        ASSERT_NE(tm->GetPositionController(), nullptr);
        ASSERT_NE(tm->GetRotationController(), nullptr);
        ASSERT_NE(tm->GetScaleController(), nullptr);
        EXPECT_EQ(tm->GetPositionController()->NumKeys(), 0);
        EXPECT_TRUE(tm->GetRotationController()->HoldsNodeTransform());
    }
    // A Biped's controller keeps its channels to itself.
    EXPECT_EQ(scene.AddBipedPart("Arm").Node()->GetTMController()->GetPositionController(), nullptr);
}

TEST(HostTransformChannels, TheNodesOwnChannelsHoldItsFixedTransformForEver) {
    kiro::testing::HostScene scene;
    INode *node = scene.AddDummy("Dummy").Local(Point3(1.0f, 2.0f, 3.0f), TurnAboutZ(0.5), Point3(-2.0f, 1.0f, 1.0f));
    Control *tm = node->GetTMController();
    Interval valid = FOREVER;
    const Point3 place = tm->GetPositionController()->Point3At(100, valid);
    const Quat turn = tm->GetRotationController()->QuatAt(100, valid);
    const Point3 scale = tm->GetScaleController()->Point3At(100, valid);
    EXPECT_EQ(valid, FOREVER);
    EXPECT_EQ(place, Point3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(turn, TurnAboutZ(0.5));
    EXPECT_EQ(scale, Point3(-2.0f, 1.0f, 1.0f)) << "the mirror stays on x";
    Interval nodeValid = FOREVER;
    ExpectTransform(node->GetNodeTM(100, &nodeValid), Compose({-2, 1, 1}, 0.5, {1, 2, 3}), "the node");
    EXPECT_EQ(nodeValid, FOREVER);

    // Keying the node's own channel animates the node, as in the host.
    HostKey key;
    key.time = 4800;
    key.value[0] = 11.0f;
    tm->GetPositionController()->AddKey(key);
    key.time = 0;
    key.value[0] = 1.0f;
    tm->GetPositionController()->AddKey(key);
    EXPECT_FALSE(tm->GetPositionController()->HoldsNodeTransform());
    EXPECT_NEAR(node->GetNodeTM(2400).GetTrans().x, 6.0f, 1e-5);
}

// A node mirrored on one axis, with and without a controller that turns it: at every time its transform is
// the mirror, then the turn, then the place (the host's order), so the mirror never moves to another axis.
TEST(HostTransformChannels, AMirrorStaysOnItsAxisWithAndWithoutControllers) {
    const std::array<double, 3> mirrors[] = {{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}, {-2, 0.5, 3}, {-1, -1, -1}};
    for (const auto &m : mirrors) {
        for (const bool controlled : {false, true}) {
            kiro::testing::HostScene scene;
            const Point3 scale(m[0], m[1], m[2]);
            INode *parent = scene.AddDummy("Parent").Local(Point3(5.0f, 0.0f, 0.0f), Quat(), Point3(1.0f, 1.0f, 1.0f));
            INode *node =
                scene.AddMesh("Mirrored").Under(parent).Local(Point3(0.0f, 3.0f, 0.0f), TurnAboutZ(0.25), scale);
            if (controlled) node->GetTMController()->SetRotationController(QuarterTurn());
            for (const TimeValue t : {0, 1200, 4800, 9600}) {
                const double angle = controlled ? std::numbers::pi / 2 * std::min(t, 4800) / 4800.0 : 0.25;
                D43 want = Compose(m, angle, {0, 3, 0});
                want[3][0] += 5.0;  // the parent's place
                ExpectTransform(node->GetNodeTM(t), want,
                                "scale (" + std::to_string(m[0]) + ", " + std::to_string(m[1]) + ", " +
                                    std::to_string(m[2]) + ")" + (controlled ? " turned by a controller" : "") +
                                    " at " + std::to_string(t));
            }
        }
    }
}

// A transform given as a matrix stays exactly that matrix while nothing animates it.
TEST(HostTransformChannels, AFixedMatrixIsGivenBackExactly) {
    kiro::testing::HostScene scene;
    Matrix3 sheared(Point3(1.0f, 0.25f, 0.0f), Point3(0.5f, -2.0f, 0.1f), Point3(0.0f, 0.3f, 3.0f),
                    Point3(7.0f, 8.0f, 9.0f));
    INode *node = scene.AddMesh("Sheared").Local(sheared);
    const Matrix3 back = node->GetNodeTM(0);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(back.GetRow(r), sheared.GetRow(r)) << r;
}

}  // namespace
