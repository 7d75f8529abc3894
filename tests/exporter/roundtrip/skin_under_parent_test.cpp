// The round trip of skins whose meshes hang under parents: a mesh skinned to a bone chain below a dummy that
// moves and turns, the mesh's own node moving too; a skin under a mesh that moves; one under a dummy that
// stands still. The host places a skin's vertices by its bones alone, and what hangs below the skinned
// mesh's node (a mesh, a dummy, a light, a camera's target) follows that node. Every reader that plays the
// files as the engine does, the preview among them, must put them where the host has them at every frame.
#include <string>
#include <utility>

#include "roundtrip/roundtrip_fixture.h"

namespace roundtrip_test {
namespace {

std::string SkinUnderParentScene(TimeValue start, TimeValue end) {
    const std::string linear = R"({"type":"linear","keys":[{"t":0,"value":)";
    auto moves = [&](const std::string &from, const std::string &to) {
        return linear + from + R"(},{"t":4800,"value":)" + to + "}]}";
    };
    auto skin = [](const std::string &a, const std::string &b) {
        return R"("skin":{"modifier":"physique","bones":[")" + a + R"(",")" + b +
               R"("],"weights":[[[0,1]],[[0,0.5],[1,0.5]],[[1,1]],[[0,0.25],[1,0.75]]]})";
    };
    const std::string quad = R"("vertices":[[2,0,0],[12,1,0],[16,0,2],[9,3,1]],"faces":[[0,1,2],[0,2,3]])";
    const std::string triangle = R"("vertices":[[0,0,0],[3,0,0],[0,2,1]],"faces":[[0,1,2]])";
    return std::string(R"({"range":[)") + std::to_string(start) + "," + std::to_string(end) + R"(],"nodes":[)" +
           // A camera listed before the skin, whose target hangs under the skinned mesh.
           R"({"name":"Eye","type":"camera","position":[0,-120,40],"target":{"parent":"Body","position":[5,0,0]}},)" +
           // The rig: a dummy that moves 30 units and turns a quarter, a chain of two bones under it.
           R"({"name":"Rig","type":"dummy","position":)" + moves("[0,0,0]", "[30,10,0]") +
           R"(,"rotation":{"type":"euler","z":)" + moves("0", "90") + "}}," +
           R"({"name":"Spine","type":"bone","parent":"Rig","position":[0,0,5],"rotation":{"type":"euler","z":)" +
           moves("0", "-60") + "}}," +
           R"({"name":"Neck","type":"bone","parent":"Spine","position":[10,0,0],"rotation":{"type":"euler","y":)" +
           moves("0", "45") + "}}," +
           // The skinned mesh under the dummy, its node moving on its own, with what hangs below it.
           R"({"name":"Body","type":"mesh","parent":"Rig","position":)" + moves("[0,0,0]", "[0,0,20]") + "," + quad +
           "," + skin("Spine", "Neck") + "}," + R"({"name":"Badge","type":"mesh","parent":"Body","position":[4,4,0],)" +
           triangle + "}," +
           R"({"name":"Tag","type":"dummy","parent":"Body","position":[-4,0,0],"rotation":{"type":"euler","x":)" +
           moves("0", "30") + "}}," + R"({"name":"Torch","type":"light","parent":"Body","position":[0,6,0]},)" +
           // A skin under a rigid mesh that moves, its bones at the top of the scene.
           R"({"name":"Cart","type":"mesh","position":)" + moves("[50,0,0]", "[50,40,0]") + "," + triangle + "}," +
           R"({"name":"Arm","type":"bone","position":[50,0,0],"rotation":{"type":"euler","z":)" + moves("0", "45") +
           "}}," + R"({"name":"Hand","type":"bone","parent":"Arm","position":[10,0,0]},)" +
           R"({"name":"Sleeve","type":"mesh","parent":"Cart","vertices":[[52,0,0],[62,1,0],[66,0,2],[59,3,1]],)" +
           R"("faces":[[0,1,2],[0,2,3]],)" + skin("Arm", "Hand") + "}," +
           // A skin under a dummy that stands still.
           R"({"name":"Stand","type":"dummy","position":[-40,0,0]},)" +
           R"({"name":"Pole","type":"bone","parent":"Stand","rotation":{"type":"euler","x":)" + moves("0", "80") +
           "}}," + R"({"name":"Tip","type":"bone","parent":"Pole","position":[10,0,0]},)" +
           R"({"name":"Flag","type":"mesh","parent":"Stand",)" + quad + "," + skin("Pole", "Tip") + "}]}";
}

class SkinUnderParentTest : public RoundTripTest,
                            public ::testing::WithParamInterface<std::pair<TimeValue, TimeValue>> {};

TEST_P(SkinUnderParentTest, SkinsStandWhereTheirBonesPutThem) {
    ASSERT_NO_FATAL_FAILURE(BuildFromText(SkinUnderParentScene(GetParam().first, GetParam().second), "skins.json"));
    const kiro::reader::ReadBackFile file = Export();
    LearnSkins();
    CheckAll(file);
    CheckPreviewSkins();
    for (const char *name : {"Body", "Sleeve", "Flag"}) {
        EXPECT_NE(Node(name)->kindFlags & NODE_SKINNED, 0u) << name << " is not skinned in the preview";
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, SkinUnderParentTest,
                         ::testing::Values(std::make_pair(0, 4800), std::make_pair(-250, 3200),
                                           std::make_pair(1600, 4800), std::make_pair(-800, -160)),
                         [](const ::testing::TestParamInfo<std::pair<TimeValue, TimeValue>> &info) {
                             return RangeName(info.param.first, info.param.second);
                         });

}  // namespace
}  // namespace roundtrip_test
