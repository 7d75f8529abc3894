// The preview's side of the oracle: a host scene run through kirohost as a user runs it (the preview played,
// every frame saved with its line of frames/index.txt, the files saved), and the frames read back with what
// the index says of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kiro::oracle {

// One line of frames/index.txt with the frame's pixels (0x00RRGGBB, rows from the top).
struct PreviewFrame {
    std::string file;
    int64_t ticks = 0;
    float seconds = 0.0f;  // the preview's clock, which may lie off the whole tick
    int width = 0, height = 0;
    std::string page, camera;
    std::vector<uint32_t> pixels;
};

struct PreviewRun {
    bool ok = false;
    std::string error;  // kirohost's messages when the run failed
    std::filesystem::path out;
    std::vector<PreviewFrame> frames;
};

// The scene as the oracle runs it: its preview hides the nodes and bones grids and the camera and light
// markers (through the registry the scene gives the plug-in), every other preference kept.
nlohmann::json WithoutGuides(nlohmann::json scene);

// The same scene over another animation range, start to end in ticks (its keys left where they are).
nlohmann::json WithRange(nlohmann::json scene, int64_t start, int64_t end);

// The scene with only the named nodes and the nodes above them (cameras, lights and every other node left
// out), on the black background of a single-object file, without the scene's ambient light.
nlohmann::json WithOnly(nlohmann::json scene, const std::vector<std::string> &names);

// The scene with every light colour, constant or keyed, moved to the nearest colour of 8-bit channels;
// false when every one was on that grid already.
bool LightColoursOnTheGrid(nlohmann::json &scene);

// The scene's animation range in ticks (the host's default, 0 to 16000, where it gives none).
std::pair<int64_t, int64_t> RangeOf(const nlohmann::json &scene);

// The preview's script: "Run", a tick, "Play" and the other ticks of `ticks`, a frame saved at every `step`th
// (so that the first two frames show tick 0: the window's first, and the first with the values copied), then
// `saves` (answered in the output folder), and the window closed.
std::string PlayAndSaveScript(int ticks, int step, const std::string &saves);
// The save of the scene as scene.scn, the offer to publish it refused.
std::string SaveSceneLines();
// The save of a mesh of the Nodes page as NAME.msh, the offer to publish it refused.
std::string SaveMeshLines(const std::string &mesh);
// The save of a skinned mesh as NAME.skn and of the motion of its skeleton, from its root bone on the Bones
// page, as motion.act.
std::string SaveSkinnedMeshLines(const std::string &mesh, const std::string &rootBone);

// Writes the scene into a fresh folder (`place` puts what else it needs there, the bitmaps its materials
// name), runs kirohost on it with the host build and the script, and reads the frames back.
PreviewRun RunPreview(const std::filesystem::path &folder, const nlohmann::json &scene, int host,
                      const std::string &script, const std::function<void(const std::filesystem::path &)> &place);

// The pixels that differ between two frames of one size (all of them when the sizes differ).
int64_t DifferingPixels(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b);

}  // namespace kiro::oracle
