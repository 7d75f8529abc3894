// The round trip of a light's multiplier and attenuation distances beside a colour that changes: the host
// holds each parameter over its own stretches, whatever the light's other parameters do, so a multiplier that
// never changes stores no key in the range and ends with one key at its end, and parameters that change
// follow the host at every frame, over ranges that start before, at and after 0 and after the colour's change.
#include <string>
#include <utility>

#include "roundtrip/roundtrip_fixture.h"

namespace roundtrip_test {
namespace {

// The colour turns red over 1600..1920; "Lamp" has nothing else animated, "Dimmer" ramps its multiplier
// over 800..2400 and holds it, "Reach" holds its far attenuation and moves its near one after 3200, and
// "Steady" holds a multiplier keyed to one value all along.
std::string LightParametersScene(TimeValue start, TimeValue end) {
    const std::string red =
        R"("color":{"type":"bezier","keys":[{"t":1600,"value":[1,1,1],"out":"flat"},{"t":1920,"value":[1,0,0],"in":"flat"}]})";
    return std::string(R"({"range":[)") + std::to_string(start) + "," + std::to_string(end) + R"(],"nodes":[)" +
           R"({"name":"Lamp","type":"light","position":[0,0,10],)" + red + "}," +
           R"({"name":"Dimmer","type":"light","position":[20,0,10],)" + red +
           R"(,"intensity":{"type":"linear","keys":[{"t":800,"value":1},{"t":2400,"value":0.25}]}},)" +
           R"({"name":"Reach","type":"light","position":[40,0,10],)" + red +
           R"(,"attenuation":[{"type":"bezier","keys":[{"t":3200,"value":10,"out":"flat"},{"t":4000,"value":60,"in":"flat"}]},)"
           R"(150]},)" +
           R"({"name":"Steady","type":"light","light":"spot","position":[60,0,10],"target":[60,0,0],)" + red +
           R"(,"intensity":{"type":"bezier","keys":[{"t":-800,"value":1.5,"out":"flat"},{"t":6400,"value":1.5,"in":"flat"}]}},)"
           R"({"name":"Watcher","type":"camera","position":[0,-100,20],"target":[20,0,0]}]})";
}

class LightParametersTest : public RoundTripTest,
                            public ::testing::WithParamInterface<std::pair<TimeValue, TimeValue>> {
protected:
    // The times of the record's light-track keys that carry the bit.
    std::vector<TimeValue> KeyTimes(const char *name, uint32_t bit) {
        std::vector<TimeValue> times;
        const KeyTrack *track = NodeKeyTrack(Node(name), KEY_TRACK_NODE);
        for (const KeyRecord *r = track != nullptr ? track->first : nullptr; r != nullptr; r = r->next) {
            if ((r->flags & bit) != 0) times.push_back(r->time);
        }
        return times;
    }
};

TEST_P(LightParametersTest, EachParameterHoldsOverItsOwnStretches) {
    const auto [start, end] = GetParam();
    ASSERT_NO_FATAL_FAILURE(BuildFromText(LightParametersScene(start, end), "lights.json"));
    const kiro::reader::ReadBackFile file = Export();
    CheckAll(file);
    // A parameter the host holds through the range: no key in it, one at its end.
    const std::vector<TimeValue> atEnd{end};
    EXPECT_EQ(KeyTimes("Lamp", light_keys::kMultiplier), atEnd);
    EXPECT_EQ(KeyTimes("Steady", light_keys::kMultiplier), atEnd);
    EXPECT_EQ(KeyTimes("Reach", light_keys::kFarAttenuation), atEnd);
    if (end <= 3200) EXPECT_EQ(KeyTimes("Reach", light_keys::kNearAttenuation), atEnd);
    if (start >= 2400 || end <= 800) EXPECT_EQ(KeyTimes("Dimmer", light_keys::kMultiplier), atEnd);
}

INSTANTIATE_TEST_SUITE_P(Ranges, LightParametersTest,
                         ::testing::Values(std::make_pair(0, 4800), std::make_pair(-250, 4790),
                                           std::make_pair(-800, -160), std::make_pair(1600, 4800),
                                           std::make_pair(2000, 4800), std::make_pair(2500, 3000),
                                           std::make_pair(-100, 6400)),
                         [](const ::testing::TestParamInfo<std::pair<TimeValue, TimeValue>> &info) {
                             return RangeName(info.param.first, info.param.second);
                         });

}  // namespace
}  // namespace roundtrip_test
