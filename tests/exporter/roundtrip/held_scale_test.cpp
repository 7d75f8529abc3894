// The round trip of an animated scale: the key blocks carry places and turns, no scale, so the file plays a
// node that grows, and what it carries, at its scale of tick 0 while it moves and turns as the host has it.
#include <string>

#include "roundtrip/roundtrip_fixture.h"

namespace roundtrip_test {
namespace {

// A mesh that travels, turns and grows, and a mesh on it; then the same scene with the scale held at its
// value of tick 0, as the model of what the file plays.
const char kGrowingScene[] =
    R"({"range": [-800, 4800], "nodes": [
        {"name": "Grower", "type": "mesh", "vertices": [[0, 0, 0], [4, 0, 0], [0, 3, 1]], "faces": [[0, 1, 2]],
         "position": {"type": "linear", "keys": [{"t": 0, "value": [0, 0, 0]}, {"t": 4800, "value": [60, 0, 10]}]},
         "rotation": {"type": "linear", "keys": [{"t": 0, "value": [0, 0, 0, 1]}, {"t": 4800, "value": [0, 0, 0.7071068, 0.7071068]}]},
         "scale": {"type": "linear", "before": "linear", "keys": [{"t": 0, "value": [1.5, 1, 1]}, {"t": 4800, "value": [3, 1, 0.5]}]}},
        {"name": "Passenger", "type": "mesh", "parent": "Grower", "position": [10, 2, 0],
         "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]]}
    ]})";
const char kGrowingSceneAtZero[] =
    R"({"range": [-800, 4800], "nodes": [
        {"name": "Grower", "type": "mesh", "vertices": [[0, 0, 0], [4, 0, 0], [0, 3, 1]], "faces": [[0, 1, 2]],
         "position": {"type": "linear", "keys": [{"t": 0, "value": [0, 0, 0]}, {"t": 4800, "value": [60, 0, 10]}]},
         "rotation": {"type": "linear", "keys": [{"t": 0, "value": [0, 0, 0, 1]}, {"t": 4800, "value": [0, 0, 0.7071068, 0.7071068]}]},
         "scale": [1.5, 1, 1]},
        {"name": "Passenger", "type": "mesh", "parent": "Grower", "position": [10, 2, 0],
         "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]]}
    ]})";

TEST_F(RoundTripTest, AnAnimatedScaleIsPlayedAtItsScaleOfTickZero) {
    ASSERT_NO_FATAL_FAILURE(BuildFromText(kGrowingScene, "grow.json"));
    const kiro::reader::ReadBackFile file = Export();
    model.Read(kGrowingSceneAtZero);
    const FileHierarchy hierarchy(file);
    int compared = 0;
    for (const kiro::reader::ReadBackChunk &chunk : file.chunks) {
        if (!chunk.mesh) continue;
        INode *node = HostNode(chunk.mesh->name);
        ASSERT_NE(node, nullptr) << chunk.mesh->name;
        for (TimeValue t : SampleTimes()) {
            const std::vector<D3> held = model.WorldVertices(node, t);
            const DMatrix placed = hierarchy.World(chunk.object.nodeIndex, t);
            ASSERT_EQ(held.size(), chunk.mesh->vertices.size());
            for (size_t i = 0; i < held.size(); ++i, ++compared) {
                ExpectNear(placed.Apply(FromFileAxes(chunk.mesh->vertices[i])), held[i], 2e-3,
                           chunk.mesh->name + " vertex " + std::to_string(i) + " at " + std::to_string(t));
            }
        }
    }
    EXPECT_GT(compared, 0);
    // No key of the file holds a scale: every key block's channels are places and turns.
    for (const kiro::reader::ReadBackChunk &chunk : file.chunks) {
        if (!chunk.mesh) continue;
        for (const kiro::reader::BlockKey &key : chunk.mesh->keys.keys) {
            for (const kiro::reader::KeyChannelValue &value : key.values) {
                EXPECT_TRUE(value.channel == "position" || value.channel == "rotation")
                    << chunk.mesh->name << " " << value.channel;
            }
        }
    }
}

}  // namespace
}  // namespace roundtrip_test
