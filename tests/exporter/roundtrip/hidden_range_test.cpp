// The round trip of meshes whose visibility does not change inside the range: hidden or shown by a change
// before the range's start (sampled, copied linear keys and on/off toggles), by a fixed visibility, or
// hidden while they move, over ranges that start before 0, off a frame, at 0, after the last change and
// well after it, and a range of one tick. The file and the preview hide a mesh wherever the host hides it,
// and show the others.
#include <string>
#include <utility>

#include "roundtrip/roundtrip_fixture.h"

namespace roundtrip_test {
namespace {

std::string HiddenRangeScene(TimeValue start, TimeValue end) {
    auto triangle = [](const std::string &name, int x) {
        return R"({"name":")" + name + R"(","type":"mesh","vertices":[[)" + std::to_string(x) + R"(,0,0],[)" +
               std::to_string(x + 3) + R"(,0,0],[)" + std::to_string(x) + R"(,2,1]],"faces":[[0,1,2]],)";
    };
    auto fade = [](int from, int to, int before, int after) {
        return R"("visibility":{"type":"bezier","keys":[{"t":)" + std::to_string(from) + R"(,"value":)" +
               std::to_string(before) + R"(,"out":"flat"},{"t":)" + std::to_string(to) + R"(,"value":)" +
               std::to_string(after) + R"(,"in":"flat"}]})";
    };
    return std::string(R"({"range":[)") + std::to_string(start) + "," + std::to_string(end) + R"(],"nodes":[)" +
           triangle("Gone", 0) + fade(-480, -320, 1, -1) + "}," +      // hidden from -320 on
           triangle("Back", 10) + fade(-480, -320, -1, 1) + "}," +     // shown from -320 on
           triangle("Late gone", 20) + fade(400, 600, 1, -1) + "}," +  // hidden from 600 on
           triangle("Linear gone", 30) + R"("visibility_keys":[[-480,1],[-320,-1]]},)" + triangle("Toggled off", 40) +
           R"("visibility":{"type":"on_off","keys":[-400]}},)" + triangle("Fixed", 50) + R"("visibility":0},)" +
           triangle("Shown", 60) + R"("visibility":1},)" + triangle("Hidden mover", 70) + fade(-480, -320, 1, -1) +
           R"(,"position":{"type":"bezier","keys":[{"t":0,"value":[0,0,0]},{"t":4800,"value":[0,40,0]}]}},)" +
           R"({"name":"Watcher","type":"camera","position":[30,-100,20],"target":[30,0,0]},)" +
           R"({"name":"Lamp","type":"light","position":[30,0,50]}]})";
}

class HiddenRangeTest : public RoundTripTest, public ::testing::WithParamInterface<std::pair<TimeValue, TimeValue>> {};

TEST_P(HiddenRangeTest, TheFileAndThePreviewHideWhatTheHostHides) {
    ASSERT_NO_FATAL_FAILURE(BuildFromText(HiddenRangeScene(GetParam().first, GetParam().second), "hidden.json"));
    const kiro::reader::ReadBackFile file = Export();
    CheckAll(file);
    // A mesh shown through the range needs no visibility key.
    for (const char *name : {"Back", "Shown"}) {
        if (GetParam().first < -320 && std::string(name) == "Back") continue;  // it shows from -320 on
        for (const KeyRecord *r = NodeKeyTrack(Node(name), KEY_TRACK_NODE)->first; r != nullptr; r = r->next) {
            EXPECT_EQ(r->flags & node_keys::kVisibility, 0u) << name << " at " << r->time;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, HiddenRangeTest,
                         ::testing::Values(std::make_pair(-250, 4790), std::make_pair(800, 4800),
                                           std::make_pair(0, 4800), std::make_pair(-800, -400),
                                           std::make_pair(-100, 50), std::make_pair(5000, 6400),
                                           std::make_pair(1600, 1600)),
                         [](const ::testing::TestParamInfo<std::pair<TimeValue, TimeValue>> &info) {
                             return RangeName(info.param.first, info.param.second);
                         });

}  // namespace
}  // namespace roundtrip_test
