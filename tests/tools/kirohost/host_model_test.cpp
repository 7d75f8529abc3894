// The tests' host model against cases worked by hand from the guide's words: a node that looks at its target
// ahead, above, below and on its eye, rolled, under a scaled and turned parent and under a mirrored one, with
// a scale of its own and a mesh on it; and the guide's own example turns. The stand-in, given the same scene
// file, turns every node the same way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host_model/host_model.h"
#include "scene_json/scene_json.h"

namespace {

using host_model::M43;
using host_model::V3;

constexpr double kModelCaseRoot = 0.70710678118654752;  // the square root of one half
constexpr double kModelCaseCos30 = 0.86602540378443865;

void ExpectModelRow(const V3 &got, const V3 &want, double tolerance, const std::string &what) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], tolerance) << what << " component " << c;
}

struct HandWorkedAim {
    const char *name;
    V3 eye, target;
    double rollDegrees;
    V3 x, y, z;
};

const HandWorkedAim kHandWorkedAims[] = {
    {"ahead along y", {0, 0, 0}, {0, 10, 0}, 0, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {"ahead along x", {5, 5, 5}, {25, 5, 5}, 0, {0, -1, 0}, {0, 0, 1}, {-1, 0, 0}},
    {"ahead and up",
     {0, 0, 0},
     {0, 10, 10},
     0,
     {1, 0, 0},
     {0, -kModelCaseRoot, kModelCaseRoot},
     {0, -kModelCaseRoot, -kModelCaseRoot}},
    {"ahead to the back left", {1, 2, 3}, {-2, -2, 3}, 0, {-0.8, 0.6, 0}, {0, 0, 1}, {0.6, 0.8, 0}},
    {"straight above", {3, 4, 0}, {3, 4, 50}, 0, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
    {"straight below", {3, 4, 50}, {3, 4, 0}, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {"on the eye", {3, 4, 5}, {3, 4, 5}, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {"on the eye, rolled a quarter", {3, 4, 5}, {3, 4, 5}, 90, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
    {"ahead, rolled a quarter", {0, 0, 0}, {0, 10, 0}, 90, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}},
    {"ahead, rolled 30 degrees",
     {0, 0, 0},
     {0, 10, 0},
     30,
     {kModelCaseCos30, 0, 0.5},
     {-0.5, 0, kModelCaseCos30},
     {0, -1, 0}},
    {"straight below, rolled back a quarter", {0, 0, 9}, {0, 0, 1}, -90, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
};

TEST(HostModelLookAt, TurnsAsWorkedByHand) {
    for (const HandWorkedAim &c : kHandWorkedAims) {
        const M43 axes = host_model::LookAt(c.eye, c.target, c.rollDegrees * host_model::kRadiansPerDegree);
        ExpectModelRow(axes.Row(0), c.x, 1e-12, std::string(c.name) + " x");
        ExpectModelRow(axes.Row(1), c.y, 1e-12, std::string(c.name) + " y");
        ExpectModelRow(axes.Row(2), c.z, 1e-12, std::string(c.name) + " z");
        ExpectModelRow(axes.Translation(), {0, 0, 0}, 0, std::string(c.name) + " place");
    }
}

// Nodes that look at targets under parents that turn, scale and mirror, with the world transforms worked by
// hand: the parent carries the eye, and neither its turn nor its scale nor its mirror reaches the axes.
const char kHandWorkedAimScene[] = R"({"range": [0, 0], "nodes": [
    {"name": "Rig", "type": "dummy", "position": [10, 0, 0], "scale": [2, 1, 0.5], "rotation": [0, 0, 0.7071068, 0.7071068]},
    {"name": "Cam", "type": "camera", "parent": "Rig", "position": [0, 5, 4], "target": [15, 20, 2]},
    {"name": "Rider", "type": "mesh", "parent": "Cam", "position": [1, 0, 0], "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]]},
    {"name": "Mirror", "type": "dummy", "scale": [-1, 1, 1]},
    {"name": "Spot", "type": "light", "light": "spot", "parent": "Mirror", "position": [4, 0, 0], "target": [-4, -10, 0]},
    {"name": "Wide", "type": "camera", "position": [0, -20, 0], "scale": [2, 1, 1], "roll": 90, "target": [0, 0, 0]}
]})";

struct HandWorkedPlace {
    const char *node;
    V3 rows[4];
};

const HandWorkedPlace kHandWorkedPlaces[] = {
    // Rig's quarter turn takes its X axis to -Y: the eye (0, 5, 4) scaled (0, 5, 2), turned (5, 0, 2), placed.
    {"Cam", {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {15, 0, 2}}},
    {"Rider", {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {16, 0, 2}}},
    // Mirrored on x, the eye stands at -4 and looks down -Y with X level, right-handed.
    {"Spot", {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {-4, 0, 0}}},
    // Rolled a quarter (X to where Y was), then stretched twice along its own X.
    {"Wide", {{0, 0, 2}, {-1, 0, 0}, {0, -1, 0}, {0, -20, 0}}},
};

class HostModelAimScene : public ::testing::Test {
protected:
    INode *HostNodeNamed(INode *node, const std::string &name) {
        if (name == node->GetName()) return node;
        for (int i = 0; i < node->NumberOfChildren(); ++i)
            if (INode *found = HostNodeNamed(node->GetChildNode(i), name)) return found;
        return nullptr;
    }
    kiro::testing::HostScene host;
};

TEST_F(HostModelAimScene, ParentsCarryTheEyeAloneAsWorkedByHand) {
    const host_model::Scene model(kHandWorkedAimScene);
    kirohost::SceneSummary summary;
    const auto error = kirohost::BuildSceneFromText(kHandWorkedAimScene, "aims.json", "/scenes", host, summary);
    ASSERT_FALSE(error.has_value()) << error->Text();
    for (const HandWorkedPlace &c : kHandWorkedPlaces) {
        const host_model::Node *node = model.Find(c.node);
        ASSERT_NE(node, nullptr) << c.node;
        const M43 world = model.World(*node, 0);
        INode *hostNode = HostNodeNamed(host.Root(), c.node);
        ASSERT_NE(hostNode, nullptr) << c.node;
        const Matrix3 tm = hostNode->GetNodeTM(0);
        for (int r = 0; r < 4; ++r) {
            const std::string what = std::string(c.node) + " row " + std::to_string(r);
            ExpectModelRow(world.Row(r), c.rows[r], 1e-6, what + " (model)");
            const Point3 row = tm.GetRow(r);
            ExpectModelRow(V3{row.x, row.y, row.z}, c.rows[r], 1e-5, what + " (stand-in)");
        }
    }
}

// The guide's turns: [0, 0, 0.7071068, 0.7071068] takes a node's X axis to its parent's -Y axis, and an Euler
// turn is the turn about x, then y, then z.
TEST(HostModelTurns, TheGuidesExamples) {
    const M43 quarter = host_model::Turning({0, 0, 0.7071068, 0.7071068});
    ExpectModelRow(quarter.Row(0), {0, -1, 0}, 1e-7, "x");
    ExpectModelRow(quarter.Row(1), {1, 0, 0}, 1e-7, "y");
    const host_model::Scene euler(
        R"({"nodes": [{"name": "E", "type": "dummy", "rotation": {"type": "euler", "x": 90, "z": 90}}]})");
    // About x a quarter clockwise: Y to -Z, Z to Y; then about z a quarter clockwise: X to -Y, Y to X.
    const M43 world = euler.World(*euler.Find("E"), 0);
    ExpectModelRow(world.Row(0), {0, -1, 0}, 1e-12, "euler x");
    ExpectModelRow(world.Row(1), {0, 0, -1}, 1e-12, "euler y");
    ExpectModelRow(world.Row(2), {1, 0, 0}, 1e-12, "euler z");
}

}  // namespace
