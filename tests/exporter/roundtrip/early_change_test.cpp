// The round trip of values that hold still, change and return, written as a user writes a scene file: a mesh
// that hops (moved by a Bezier position that holds until a change), a dummy whose sampled Euler turn swings
// a mesh round, a bone that swings the mesh, the light and the skin it carries, a camera and a spot whose
// targets move, a camera's field of view, a light's colour, multiplier and attenuation, a mesh's visibility
// and a free light's aim; each changing before 0, from 0 and after 0, over ranges that start before 0 (on a
// frame and off one, so that the frames step past 0), at 0 and after it, and one that ends before 0, with
// bones sampled every frame and every few frames. The file and the preview hold, from the range's start up
// to each track's first change, what the host holds there, and follow it at every frame the sampler keys.
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "roundtrip/roundtrip_fixture.h"

namespace roundtrip_test {
namespace {

using EarlyChangeJson = nlohmann::json;

// The issue's mesh: held at the origin until -480, 30 units along y by -320, back by 0.
const char kEarlyChangeHop[] =
    R"({"name":"Hop","type":"mesh","vertices":[[0,0,0],[3,0,0],[0,2,1]],"faces":[[0,1,2]],"position":{"type":"bezier",)"
    R"("keys":[{"t":-800,"value":[0,0,0],"out":"flat"},{"t":-480,"value":[0,0,0],"in":"flat","out":"flat"},)"
    R"({"t":-320,"value":[0,30,0],"in":"flat","out":"flat"},{"t":0,"value":[0,0,0],"in":"flat"}]}})";

// When a change runs: the value holds until from, reaches its other value at peak and is back at to.
struct EarlyChangeWindow {
    const char *name;
    int from, peak, to;
};
const EarlyChangeWindow kEarlyChangeWindows[] = {
    {"Before", -480, -320, 0},
    {"From 0", 0, 320, 640},
    {"After", 1600, 1920, 2400},
};

// A Bezier controller of flat keys: rest until the window, other at its peak, rest again at its end.
EarlyChangeJson EarlyChangeBezier(const EarlyChangeWindow &w, const EarlyChangeJson &rest,
                                  const EarlyChangeJson &other) {
    auto key = [](int t, const EarlyChangeJson &v) {
        return EarlyChangeJson{{"t", t}, {"value", v}, {"in", "flat"}, {"out", "flat"}};
    };
    return EarlyChangeJson{{"type", "bezier"}, {"keys", {key(w.from, rest), key(w.peak, other), key(w.to, rest)}}};
}

EarlyChangeJson EarlyChangeTriangle(const std::string &name) {
    return EarlyChangeJson{
        {"name", name}, {"type", "mesh"}, {"vertices", {{0, 0, 0}, {3, 0, 0}, {0, 2, 1}}}, {"faces", {{0, 1, 2}}}};
}

std::string EarlyChangeScene(int start, int end) {
    EarlyChangeJson nodes = EarlyChangeJson::array();
    nodes.push_back(EarlyChangeJson::parse(kEarlyChangeHop));
    int row = 0;
    for (const EarlyChangeWindow &w : kEarlyChangeWindows) {
        const std::string n = std::string(w.name) + " ";
        const double x = 100.0 * row++;
        // A mesh that hops, and one that hides and shows again (a Bezier visibility, sampled).
        EarlyChangeJson hop = EarlyChangeTriangle(n + "hop");
        hop["position"] = EarlyChangeBezier(w, {x, 0, 0}, {x, 30, 0});
        nodes.push_back(hop);
        EarlyChangeJson blink = EarlyChangeTriangle(n + "blink");
        blink["position"] = {x, -10, 0};
        blink["visibility"] = EarlyChangeBezier(w, 1, -1);
        nodes.push_back(blink);
        // A dummy that swings a mesh 9 units round by a sampled Euler turn.
        nodes.push_back({{"name", n + "swing"},
                         {"type", "dummy"},
                         {"position", {x, 20, 0}},
                         {"rotation", {{"type", "euler"}, {"z", EarlyChangeBezier(w, 0, 60)}}}});
        EarlyChangeJson swung = EarlyChangeTriangle(n + "swung");
        swung["parent"] = n + "swing";
        swung["position"] = {9, 0, 0};
        nodes.push_back(swung);
        // A bone that swings, a bone under it that bends, and what they carry: a mesh and a light 30 units
        // out, and a skin.
        nodes.push_back({{"name", n + "arm"},
                         {"type", "bone"},
                         {"position", {x, 40, 0}},
                         {"rotation", {{"type", "euler"}, {"z", EarlyChangeBezier(w, 0, 60)}}}});
        nodes.push_back({{"name", n + "hand"},
                         {"type", "bone"},
                         {"parent", n + "arm"},
                         {"position", {10, 0, 0}},
                         {"rotation", {{"type", "euler"}, {"y", EarlyChangeBezier(w, 0, -45)}}}});
        EarlyChangeJson carried = EarlyChangeTriangle(n + "carried");
        carried["parent"] = n + "arm";
        carried["position"] = {30, 0, 0};
        nodes.push_back(carried);
        nodes.push_back(
            {{"name", n + "carried lamp"}, {"type", "light"}, {"parent", n + "arm"}, {"position", {30, 5, 0}}});
        nodes.push_back({{"name", n + "sleeve"},
                         {"type", "mesh"},
                         {"vertices", {{x + 2, 40, 1}, {x + 12, 41, 0}, {x + 16, 40, 2}}},
                         {"faces", {{0, 1, 2}}},
                         {"skin",
                          {{"modifier", "physique"},
                           {"bones", {n + "arm", n + "hand"}},
                           {"weights", {{{0, 1}}, {{0, 0.5}, {1, 0.5}}, {{1, 1}}}}}}});
        // A camera whose target moves 40 units, and whose field of view narrows; a spot whose target moves.
        nodes.push_back({{"name", n + "watcher"},
                         {"type", "camera"},
                         {"position", {x, -100, 20}},
                         {"target", {{"position", EarlyChangeBezier(w, {x, 0, 0}, {x + 40, 0, 0})}}},
                         {"fov", EarlyChangeBezier(w, 45, 30)}});
        nodes.push_back({{"name", n + "spot"},
                         {"type", "light"},
                         {"light", "spot"},
                         {"position", {x, 60, 50}},
                         {"target", {{"position", EarlyChangeBezier(w, {x, 60, 0}, {x + 20, 60, 0})}}}});
        // A light whose colour turns red while it brightens and reaches farther, and a directional light
        // without a target that tips over.
        nodes.push_back({{"name", n + "flash"},
                         {"type", "light"},
                         {"position", {x, 80, 10}},
                         {"color", EarlyChangeBezier(w, {1, 1, 1}, {1, 0, 0.25})},
                         {"intensity", EarlyChangeBezier(w, 1, 2.5)},
                         {"attenuation", {EarlyChangeBezier(w, 10, 30), EarlyChangeBezier(w, 200, 400)}}});
        nodes.push_back({{"name", n + "beam"},
                         {"type", "light"},
                         {"light", "directional"},
                         {"position", {x, 90, 40}},
                         {"rotation", {{"type", "euler"}, {"x", EarlyChangeBezier(w, 0, 40)}}}});
    }
    return EarlyChangeJson{{"range", {start, end}}, {"nodes", nodes}}.dump();
}

// A range and the frames between bone samples.
struct EarlyChangeRange {
    TimeValue first, second;
    uint32_t boneRate;
};

class EarlyChangeTest : public RoundTripTest, public ::testing::WithParamInterface<EarlyChangeRange> {};

TEST_P(EarlyChangeTest, TheFileHoldsWhatTheHostHoldsUpToEachChange) {
    ASSERT_NO_FATAL_FAILURE(BuildFromText(EarlyChangeScene(GetParam().first, GetParam().second), "early.json"));
    utility.context.boneSampleRate = GetParam().boneRate;
    const kiro::reader::ReadBackFile file = Export();
    LearnSkins();
    CheckAll(file);
    CheckPreviewSkins();
    // Every track, a bone's too, keys only ticks of the range.
    for (int i = 0; i < utility.GetNodeCount(); ++i) {
        NodeRecord *record = utility.GetNodeRecordAt(i);
        for (KeyTrack *track :
             {NodeKeyTrack(record, KEY_TRACK_NODE), NodeKeyTrack(record, KEY_TRACK_TARGET), FindBoneTrack(record)}) {
            for (const KeyRecord *r = track != nullptr ? track->first : nullptr; r != nullptr; r = r->next) {
                EXPECT_GE(r->time, GetParam().first) << record->name;
                EXPECT_LE(r->time, GetParam().second) << record->name;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, EarlyChangeTest,
                         ::testing::Values(EarlyChangeRange{-800, 4800, 1}, EarlyChangeRange{-250, 3200, 1},
                                           EarlyChangeRange{0, 4800, 1}, EarlyChangeRange{1600, 4800, 1},
                                           EarlyChangeRange{-800, -160, 1}, EarlyChangeRange{-100, 4800, 1},
                                           EarlyChangeRange{-100, 50, 1}, EarlyChangeRange{-100, 4800, 5},
                                           EarlyChangeRange{-800, 4800, 3}, EarlyChangeRange{-250, 3200, 2}),
                         [](const ::testing::TestParamInfo<EarlyChangeRange> &info) {
                             return RangeName(info.param.first, info.param.second) + "_bones_every_" +
                                    std::to_string(info.param.boneRate);
                         });

// The issue's scene exactly: the mesh is keyed where it still stands at the origin, at -480, and then at
// every frame it moves, so that the engine, holding the first key before it, plays it at the origin over
// [-800, -480] as the host holds it.
TEST_F(RoundTripTest, AHopBeforeZeroIsKeyedFromWhereTheHostHoldsItStill) {
    const std::string text = std::string(R"({"range":[-800,4800],"nodes":[)") + kEarlyChangeHop + "]}";
    ASSERT_NO_FATAL_FAILURE(BuildFromText(text, "hop.json"));
    const kiro::reader::ReadBackFile file = Export();
    CheckAll(file);
    const KeyTrack *track = NodeKeyTrack(Node("Hop"), KEY_TRACK_NODE);
    ASSERT_NE(track, nullptr);
    std::vector<TimeValue> times;
    for (const KeyRecord *r = track->first; r != nullptr; r = r->next) times.push_back(r->time);
    EXPECT_EQ(times, (std::vector<TimeValue>{-480, -320, -160, 0}));
    ASSERT_NE(track->first, nullptr);
    EXPECT_EQ(track->first->position.x, 0.0f);
    EXPECT_EQ(track->first->position.y, 0.0f);
    EXPECT_EQ(track->first->position.z, 0.0f);
}

// A value the host holds from the range's start through 0 and that starts to change at 0, where the sampler's
// steps pass 0 without landing on it: a range that starts off a frame (-100 steps to 160), and bones sampled
// every fifth (-100 to 800) or third frame (-800, -320, 160). The held value is keyed at 0, so that nothing
// ramps across the stretch the host holds still, and the file and the preview follow the host at every frame.
struct HeldAcrossZero {
    const char *name;
    const char *scene;
    uint32_t boneRate;
    const char *keyed;  // the node whose track must key its held value at 0
    bool bone;
};

const HeldAcrossZero kHeldAcrossZero[] = {
    {"mesh_from_minus100",
     R"({"range":[-100,4800],"nodes":[)"
     R"({"name":"Go","type":"mesh","vertices":[[0,0,0],[3,0,0],[0,2,1]],"faces":[[0,1,2]],)"
     R"("position":{"type":"bezier","keys":[{"t":0,"value":[0,0,0],"out":"linear"},)"
     R"({"t":320,"value":[0,30,0],"in":"linear"}]}}]})",
     1, "Go", false},
    {"bone_every_5th_frame_from_minus100", nullptr, 5, "Arm", true},
    {"bone_every_3rd_frame_from_minus800", nullptr, 3, "Arm", true},
};

// A bone that turns 0 to 90 degrees over 0..800, with a bone and a skin below it.
std::string TurningArm(int start) {
    return std::string(R"({"range":[)") + std::to_string(start) + R"(,4800],"nodes":[)" +
           R"({"name":"Arm","type":"bone","rotation":{"type":"euler","z":{"type":"linear","keys":[)"
           R"({"t":0,"value":0},{"t":800,"value":90}]}}},)"
           R"({"name":"Hand","type":"bone","parent":"Arm","position":[10,0,0]},)"
           R"({"name":"Sleeve","type":"mesh","vertices":[[2,0,0],[12,1,0],[16,0,1]],"faces":[[0,1,2]],)"
           R"("skin":{"modifier":"physique","bones":["Arm","Hand"],"weights":[[[0,1]],[[0,0.5],[1,0.5]],[[1,1]]]}}]})";
}

class HeldAcrossZeroTest : public RoundTripTest, public ::testing::WithParamInterface<HeldAcrossZero> {};

TEST_P(HeldAcrossZeroTest, TheHeldValueIsKeyedAtZero) {
    const HeldAcrossZero &c = GetParam();
    const std::string text = c.scene != nullptr ? c.scene : TurningArm(c.boneRate == 5 ? -100 : -800);
    ASSERT_NO_FATAL_FAILURE(BuildFromText(text, "zero.json"));
    utility.context.boneSampleRate = c.boneRate;
    const kiro::reader::ReadBackFile file = Export();
    LearnSkins();
    CheckAll(file);
    NodeRecord *record = Node(c.keyed);
    const KeyTrack *track = c.bone ? FindBoneTrack(record) : NodeKeyTrack(record, KEY_TRACK_NODE);
    ASSERT_NE(track, nullptr);
    const KeyRecord *atZero = FindKeyRecord(0, const_cast<KeyTrack *>(track));
    ASSERT_NE(atZero, nullptr) << "no key at 0";
    if (c.bone) {
        EXPECT_NEAR(std::fabs(atZero->rotation.w), 1.0, 1e-6) << "the bone turned at 0";
    } else {
        EXPECT_EQ(atZero->position.x, 0.0f);
        EXPECT_EQ(atZero->position.y, 0.0f);
        EXPECT_EQ(atZero->position.z, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, HeldAcrossZeroTest, ::testing::ValuesIn(kHeldAcrossZero),
                         [](const ::testing::TestParamInfo<HeldAcrossZero> &info) { return info.param.name; });

}  // namespace
}  // namespace roundtrip_test
