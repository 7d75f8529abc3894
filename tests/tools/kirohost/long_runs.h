// What the tests that start a real kirohost on a long animation range share: the scene, the program's words as
// posix_spawn takes them, and the files they read back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kirohost_test {

inline std::string ReadWhole(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// meshes triangles whose Bezier positions the exporter samples at every frame from 0 to endTick (160 ticks a
// frame): "Run" and the save of the scene last in proportion.
inline std::string AnimatedMeshesScene(int meshes, int64_t endTick) {
    const std::string end = std::to_string(endTick);
    std::string nodes;
    for (int i = 0; i < meshes; ++i)
        nodes += std::string(i ? "," : "") + R"({"name": "M)" + std::to_string(i) +
                 R"(", "type": "mesh", "vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2]],
                  "position": {"type": "bezier", "keys": [{"t": 0, "value": [0,0,0]},
                                                          {"t": )" +
                 end + R"(, "value": [100,)" + std::to_string(i) + ",0]}]}}";
    return R"({"range": [0, )" + end + R"(], "nodes": [)" + nodes + "]}";
}

// Words with the argv that posix_spawn takes, valid while the object lives.
class SpawnWords {
public:
    explicit SpawnWords(std::vector<std::string> words) : words(std::move(words)) {
        for (std::string &word : this->words) argv.push_back(word.data());
        argv.push_back(nullptr);
    }
    char *const *Argv() const { return argv.data(); }

private:
    std::vector<std::string> words;
    std::vector<char *> argv;
};

}  // namespace kirohost_test
