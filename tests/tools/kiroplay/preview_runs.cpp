// kirohost runs for the oracle, and their frames read back.
#include "preview_runs.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "common/png_io.h"
#include "default_script.h"
#include "job.h"

namespace kiro::oracle {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// The default preference word, and the bits of the grids and markers the oracle hides.
constexpr uint32_t kDefaultPreferences = 0x3100000F;
constexpr uint32_t kGuideBits = 0x1 | 0x2 | 0x4 | 0x8;

// Reading stops at the first frame that fails: the frames before it are returned with error set,
// so the caller has to test error, not whether the vector is empty.
std::vector<PreviewFrame> ReadFrames(const fs::path &frames, std::string &error) {
    std::vector<PreviewFrame> read;
    std::ifstream in(frames / "index.txt");
    if (!in) {
        error = "no " + (frames / "index.txt").string();
        return read;
    }
    std::string line;
    std::getline(in, line);  // the columns
    while (std::getline(in, line)) {
        std::istringstream words(line);
        PreviewFrame frame;
        words >> frame.file >> frame.ticks >> frame.seconds >> frame.width >> frame.height >> frame.page;
        // The camera is the last column and takes the rest of the line, so a name with spaces
        // stays whole; ws first drops the gap after the page.
        std::getline(words >> std::ws, frame.camera);
        int width = 0, height = 0;
        if (!ReadPngPixels((frames / frame.file).string(), &frame.pixels, &width, &height) || width != frame.width ||
            height != frame.height) {
            error = "the frame " + frame.file + " is not the size its line says";
            return read;
        }
        read.push_back(std::move(frame));
    }
    return read;
}

// Moves a colour [r, g, b] onto the 8-bit grid; true when it moved.
bool OnTheGrid(json &colour) {
    // A keyed colour is an object, not an array, and comes back false and untouched;
    // LightColoursOnTheGrid then goes through its keys itself.
    if (!colour.is_array()) return false;
    bool moved = false;
    for (json &channel : colour) {
        if (!channel.is_number()) continue;
        // With the default rounding 0.5 becomes 127.5, then 128, and is stored as 128/255, about
        // 0.50196, which counts as moved; 0.2 gives 51/255, the same double, and does not. A
        // second pass moves nothing.
        const double value = channel.get<double>(), grid = std::nearbyint(value * 255.0) / 255.0;
        moved |= grid != value;
        channel = grid;
    }
    return moved;
}

}  // namespace

json WithoutGuides(json scene) {
    uint32_t word = kDefaultPreferences;
    if (scene.contains("registry") && scene["registry"].is_object() && scene["registry"].contains("preferences"))
        word = scene["registry"]["preferences"].get<uint32_t>();
    // A registry that is absent or not an object is replaced by an empty one, since the assignment
    // below needs an object to write into.
    if (!scene.contains("registry") || !scene["registry"].is_object()) scene["registry"] = json::object();
    // Clearing the four low bits turns the default 0x3100000F into 0x31000000; a word the scene
    // gives itself keeps its other bits in the same way.
    scene["registry"]["preferences"] = word & ~kGuideBits;
    return scene;
}

json WithRange(json scene, int64_t start, int64_t end) {
    scene["range"] = {start, end};
    return scene;
}

json WithOnly(json scene, const std::vector<std::string> &names) {
    std::map<std::string, std::string> parentOf;
    for (const json &node : scene["nodes"]) parentOf[node.value("name", "")] = node.value("parent", "");
    std::set<std::string> kept;
    // The climb ends at a node without a parent or at a name already kept, so shared ancestors are
    // walked once and a loop of parents cannot hang it. For hand under arm under body, "hand"
    // keeps all three, and "arm" after it stops at once.
    for (std::string name : names) {
        while (!name.empty() && kept.insert(name).second) name = parentOf[name];
    }
    // The nodes are copied in the scene's order, not in the order of the names asked for.
    json nodes = json::array();
    for (const json &node : scene["nodes"])
        if (kept.count(node.value("name", ""))) nodes.push_back(node);
    scene["nodes"] = nodes;
    scene["background"] = {0, 0, 0};
    scene.erase("ambient");
    return scene;
}

bool LightColoursOnTheGrid(json &scene) {
    bool moved = false;
    for (json &node : scene["nodes"]) {
        if (node.value("type", "") != "light" || !node.contains("color")) continue;
        json &colour = node["color"];
        // OnTheGrid stands on the right of |=, which does not short-circuit, so later colours are
        // still moved once one has been.
        moved |= OnTheGrid(colour);
        if (colour.is_object() && colour.contains("keys") && colour["keys"].is_array()) {
            for (json &key : colour["keys"])
                if (key.is_object() && key.contains("value")) moved |= OnTheGrid(key["value"]);
        }
    }
    return moved;
}

std::pair<int64_t, int64_t> RangeOf(const json &scene) {
    if (scene.contains("range") && scene["range"].is_array() && scene["range"].size() == 2)
        return {scene["range"][0].get<int64_t>(), scene["range"][1].get<int64_t>()};
    return {0, 16000};
}

// The first tick comes before Play and is taken off the rest: 9 ticks give "ticks 1", then "ticks
// 8". The saves must end with a newline, or "press ID_CLOSE" would join their last line.
std::string PlayAndSaveScript(int ticks, int step, const std::string &saves) {
    return "press Run\nframes frames " + std::to_string(step) + "\nticks 1\npress IDC_PLAY\nticks " +
           std::to_string(ticks - 1) + "\n" + saves + "press ID_CLOSE\n";
}

std::string SaveSceneLines() { return "answer save scene.scn\nanswer message IDNO\npress ID_SAVE_SCENE\n"; }

std::string SaveMeshLines(const std::string &mesh) {
    return "page Nodes\nselect Meshes " + kirohost::ScriptWord(mesh) + "\nanswer save " +
           kirohost::ScriptWord(mesh + ".msh") + "\nanswer message IDNO\nmenu \"Save Mesh as\"\n";
}

// The motion is saved from the Bones page, so the script changes page between the two saves and
// goes back to Nodes for the lines that may follow.
std::string SaveSkinnedMeshLines(const std::string &mesh, const std::string &rootBone) {
    return "page Nodes\nselect Meshes " + kirohost::ScriptWord(mesh) + "\nanswer save " +
           kirohost::ScriptWord(mesh + ".skn") + "\nmenu \"Save Skinned Mesh as\"\npage Bones\nselect " +
           kirohost::ScriptWord(rootBone) + "\nanswer save motion.act\nmenu \"Save Bone Motion\"\npage Nodes\n";
}

PreviewRun RunPreview(const fs::path &folder, const json &scene, int host, const std::string &script,
                      const std::function<void(const fs::path &)> &place) {
    PreviewRun run;
    // Whatever the folder held is deleted, so frames of an earlier run cannot be read as this
    // one's.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The callback finds the folder empty, and scene.json and job.txt are written after it, over
    // files of those names.
    if (place) place(folder);
    const fs::path sceneFile = folder / "scene.json", scriptFile = folder / "job.txt";
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before kirohost opens it.
    std::ofstream(sceneFile) << scene.dump(1);
    std::ofstream(scriptFile) << script;
    run.out = folder / "out";
    std::ostringstream out, err;
    const int status = kirohost::RunKirohost(
        {"--scene", sceneFile.string(), "--script", scriptFile.string(), "--out", run.out.string(), "--host",
         std::to_string(host), "--modules", KIRO_MODULE_DIR, "--quiet"},
        out, err);
    if (status != kirohost::kExitDone) {
        run.error = "kirohost ended with " + std::to_string(status) + ":\n" + err.str() + out.str();
        return run;
    }
    run.frames = ReadFrames(run.out / "frames", run.error);
    run.ok = run.error.empty();
    return run;
}

int64_t DifferingPixels(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
    if (a.size() != b.size()) return static_cast<int64_t>(std::max(a.size(), b.size()));
    int64_t count = 0;
    // The mask leaves out the top byte: 0xFF102030 and 0x00102030 count as equal.
    for (size_t i = 0; i < a.size(); ++i) count += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
    return count;
}

}  // namespace kiro::oracle
