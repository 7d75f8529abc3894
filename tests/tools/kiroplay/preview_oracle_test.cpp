// The oracle of the player: the exporter's preview draws the host's scene with the engine, kiroplay draws the
// file the exporter wrote with the engine, and with the grids and markers hidden and the preview seen through a
// camera of the scene the two are one picture. Every frame a kirohost run saves (the sample scene over ranges
// that start before, at and after 0, every example scene, on each host build it is for, and scenes of one mesh
// or one skinned mesh with its skeleton, saved as .msh, or as .skn with its .act) is drawn again by kiroplay at
// the time, size and camera its line of frames/index.txt names, and compared pixel for pixel. A frame that
// differs must have a cause named below, shown by the frame itself or by a variant of the scene without the
// cause whose frame is the same; every other difference fails.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

#include <kiro/player.h>

#include "preview_runs.h"
#include "said.h"
#include "sample_scene.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using kiro::oracle::PreviewFrame;
using kiro::oracle::PreviewRun;
using kiroplay_test::Kiroplay;
using kiroplay_test::kSanitized;
using kiroplay_test::Said;

const fs::path kExamples = fs::path(KIRO_SOURCE_DIR) / "examples/scenes";

// What a run saves, and what kiroplay draws each of its frames from.
enum class Played {
    Scene,        // scene.scn
    Mesh,         // OBJECT.msh, alone
    SkinnedMesh,  // OBJECT.skn with motion.act (and, at rest, alone)
};

struct OracleCase {
    std::string name;
    int host = 4;
    std::function<json()> scene;
    std::function<void(const fs::path &)> place;  // the bitmaps beside the scene
    int ticks = 20;
    int step = 1;  // a frame saved every so many ticks
    Played played = Played::Scene;
    std::string object, rootBone;
};

void PrintTo(const OracleCase &c, std::ostream *out) { *out << c.name << " on host " << c.host; }

std::string CaseName(const ::testing::TestParamInfo<OracleCase> &info) {
    std::string name = info.param.name + "_host" + std::to_string(info.param.host);
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// One frame of the preview against kiroplay's.
struct Compared {
    bool same = false;
    int64_t differing = 0;  // pixels; all of them when kiroplay drew nothing
    std::string refused;    // kiroplay's message when it drew nothing
};

// The player's frame of the file through its C interface, as kiroplay draws it (for counting the pixels of a
// frame kiroplay's hash found to differ); empty when the player refuses.
std::vector<uint32_t> PlayerPixels(const PreviewFrame &frame, const fs::path &file, const std::string &motion) {
    Player *player = nullptr;
    std::vector<uint32_t> pixels(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
    bool drawn = OpenPlayerFile(file.c_str(), nullptr, &player) == PlayerStatusOk &&
                 (motion.empty() || AttachPlayerMotionFile(player, motion.c_str()) == PlayerStatusOk);
    if (drawn) {
        int32_t camera = FindPlayerCamera(player, frame.camera.c_str());
        if (camera < 0) camera = frame.camera == "PCamera" ? PlayerCameraFraming : PlayerCameraDefault;
        drawn = DrawPlayerFrame(player, static_cast<int32_t>(frame.ticks), camera, pixels.data(), frame.width,
                                frame.height, frame.width * 4, PlayerPixelsXRGB) == PlayerStatusOk;
    }
    ClosePlayer(player);
    return drawn ? pixels : std::vector<uint32_t>();
}

// kiroplay's frame of the file (and of the motion, for a skinned mesh) for the preview's frame.
Compared Compare(const PreviewFrame &frame, const fs::path &file, const std::string &motion = {}) {
    Compared c;
    std::vector<std::string> args = {file.string(),
                                     "--tick",
                                     std::to_string(frame.ticks),
                                     "--size",
                                     std::to_string(frame.width) + "x" + std::to_string(frame.height),
                                     "--hash"};
    if (!frame.camera.empty()) args.insert(args.end(), {"--camera", frame.camera});
    if (!motion.empty()) args.insert(args.end(), {"--motion", motion});
    const Said played = Kiroplay(args);
    if (played.status != kiroplay::kExitDone) {
        c.refused = played.err;
        c.differing = static_cast<int64_t>(frame.pixels.size());
        return c;
    }
    c.same = played.out == kiroplay_test::HashOfPixels(frame.pixels) + "\n";
    if (!c.same) c.differing = kiro::oracle::DifferingPixels(frame.pixels, PlayerPixels(frame, file, motion));
    return c;
}

json ReadJson(const fs::path &file) {
    std::ifstream in(file);
    return json::parse(in);
}

// The sample scene, its bitmap beside the file the oracle writes (a name, not a path: the scene's folder).
json Sample() { return json::parse(kirohost::SampleSceneText(kirohost::kSampleBitmapName)); }
void PlaceSampleBitmap(const fs::path &folder) {
    ASSERT_TRUE(kirohost::WriteSampleBitmap((folder / kirohost::kSampleBitmapName).string()));
}
void PlaceExampleMaps(const fs::path &folder) {
    fs::copy(kExamples / "maps", folder / "maps", fs::copy_options::recursive);
}

// The host builds an example is for, from the comment line of its script ("# Hosts: 4, 5 and 6.").
std::vector<int> HostsOf(const fs::path &scene) {
    std::ifstream in(fs::path(scene).replace_extension(".txt"));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("# Hosts:", 0) != 0) continue;
        std::vector<int> hosts;
        for (char c : line.substr(0, line.find('.')))
            if (c >= '3' && c <= '6') hosts.push_back(c - '0');
        return hosts;
    }
    return {3, 4, 5, 6};
}

// Ticks of 50 ms (240 host ticks each) enough to play the range once and a little past its end, where the
// preview loops; a scene without a range of its own stands still and needs a few.
int TicksFor(const json &scene) {
    if (!scene.contains("range")) return 4;
    const auto [start, end] = kiro::oracle::RangeOf(scene);
    return static_cast<int>(std::clamp<int64_t>((end - start) / 240 + 4, 4, 40));
}

// Host 4 saves every frame and the other builds every second one: they play through the same code but for the
// host's own ways. The sanitizers' build runs the cases of host 4 alone.
int StepFor(int host) { return host == 4 ? 1 : 2; }

std::vector<int> Hosts(std::vector<int> hosts) {
    if (kSanitized) hosts.erase(std::remove_if(hosts.begin(), hosts.end(), [](int h) { return h != 4; }), hosts.end());
    return hosts;
}

std::vector<OracleCase> Cases() {
    std::vector<OracleCase> cases;
    // The sample's keys run from 0 to 9600: ranges of 4000 ticks that start before, at and after 0.
    const std::pair<const char *, std::pair<int, int>> sampleRanges[] = {
        {"sample_before_0", {-800, 3200}}, {"sample_at_0", {0, 4000}}, {"sample_after_0", {800, 4800}}};
    for (const auto &[name, range] : sampleRanges) {
        for (int host : Hosts({3, 4, 5, 6})) {
            OracleCase c;
            c.name = name;
            c.host = host;
            c.scene = [range = range] { return kiro::oracle::WithRange(Sample(), range.first, range.second); };
            c.place = PlaceSampleBitmap;
            c.ticks = TicksFor(c.scene());
            c.step = StepFor(host);
            cases.push_back(c);
        }
    }
    std::vector<fs::path> examples;
    for (const auto &entry : fs::directory_iterator(kExamples))
        if (entry.path().extension() == ".json") examples.push_back(entry.path());
    std::sort(examples.begin(), examples.end());
    for (const fs::path &example : examples) {
        for (int host : Hosts(HostsOf(example))) {
            OracleCase c;
            c.name = example.stem().string();
            c.host = host;
            c.scene = [example] { return ReadJson(example); };
            c.place = PlaceExampleMaps;
            c.ticks = TicksFor(c.scene());
            c.step = StepFor(host);
            cases.push_back(c);
        }
    }
    // Single objects: the scene of only that mesh (and the nodes above it) or that skinned mesh and its
    // skeleton, as a file of one object shows it.
    struct Single {
        const char *name;
        std::function<json()> scene;
        std::function<void(const fs::path &)> place;
        Played played;
        const char *object, *rootBone;
        std::vector<int> hosts;
    };
    const auto skinOf = [](const json &scene, const std::string &mesh) {
        std::vector<std::string> names = {mesh};
        for (const json &node : scene["nodes"])
            if (node.value("name", "") == mesh)
                for (const json &bone : node["skin"]["bones"]) names.push_back(bone.get<std::string>());
        return kiro::oracle::WithOnly(scene, names);
    };
    const auto skeletons = [] { return ReadJson(kExamples / "skeletons.json"); };
    const auto materials = [] { return ReadJson(kExamples / "materials.json"); };
    const Single singles[] = {
        {"sample_mesh",
         [] { return kiro::oracle::WithOnly(Sample(), {"Box01"}); },
         PlaceSampleBitmap,
         Played::Mesh,
         "Box01",
         "",
         {3, 4, 5, 6}},
        {"textured_mesh",
         [=] { return kiro::oracle::WithOnly(materials(), {"Patchwork"}); },
         PlaceExampleMaps,
         Played::Mesh,
         "Patchwork",
         "",
         {4}},
        {"cutout_mesh",
         [=] { return kiro::oracle::WithOnly(materials(), {"Cut"}); },
         PlaceExampleMaps,
         Played::Mesh,
         "Cut",
         "",
         {4}},
        {"sample_skin",
         [=] { return skinOf(Sample(), "Character"); },
         PlaceSampleBitmap,
         Played::SkinnedMesh,
         "Character",
         "Bip Spine",
         {3, 4, 5, 6}},
        {"bone_helper_skin",
         [=] { return skinOf(skeletons(), "Body"); },
         PlaceExampleMaps,
         Played::SkinnedMesh,
         "Body",
         "Spine",
         {3, 4, 5, 6}},
        {"bone_object_skin",
         [=] { return skinOf(skeletons(), "Leg"); },
         PlaceExampleMaps,
         Played::SkinnedMesh,
         "Leg",
         "Hip",
         {4, 5, 6}},
    };
    for (const Single &single : singles) {
        for (int host : Hosts(single.hosts)) {
            OracleCase c;
            c.name = single.name;
            c.host = host;
            c.scene = single.scene;
            c.place = single.place;
            c.played = single.played;
            c.object = single.object;
            c.rootBone = single.rootBone;
            c.ticks = single.played == Played::Mesh ? 2 : TicksFor(c.scene());
            c.step = single.played == Played::Mesh ? 1 : StepFor(host);
            cases.push_back(c);
        }
    }
    return cases;
}

// The causes of the differences the files or the preview's own ways make, each shown by the frame or by a
// variant of the scene without it.
struct Cause {
    const char *key;  // the test's property that counts its frames and pixels
    const char *text;
};
constexpr Cause kLightColour = {
    "light_colour_in_8_bits",
    "a light colour off the 8-bit grid: the file carries it in 8 bits a channel, the preview lights with the "
    "host's own (the frame is the same where the scene's light colours are moved onto the grid)"};
constexpr Cause kBeforeTheRange = {
    "tick_before_the_range",
    "a tick before the range's start: the window plays from 0 over the range's length (its slider and loop range "
    "count frames from 0, not from the range's start), a time the file does not hold"};
constexpr Cause kOffTheTick = {
    "time_off_the_whole_tick",
    "a time off the whole tick: the preview's clock lies a fraction of a tick from the tick the index names (as "
    "after the loop's seek), and the player draws whole ticks (the motion of that fraction: a few pixels at "
    "edges, at most a two-hundredth of the frame)"};
constexpr Cause kFirstFrame = {
    "first_frame_of_the_window",
    "the window's first frame, drawn before the preview first copies the animated values: every mesh shows, "
    "also one hidden at that time (the next frame, at the same time with the values copied, is the same)"};

// The most pixels the motion of a fraction of a tick may change.
bool FewPixels(const Compared &c, const PreviewFrame &frame) {
    return c.refused.empty() && c.differing * 200 <= static_cast<int64_t>(frame.pixels.size());
}

// The player's seconds of a whole tick, as the keyframer's keys hold their times.
float SecondsOfTick(int64_t ticks) { return static_cast<float>(ticks) * 0.00020833334f; }

class PreviewOracle : public ::testing::TestWithParam<OracleCase> {
protected:
    void SetUp() override {
        folder = fs::path(::testing::TempDir()) / ("kiroplay oracle " + std::to_string(getpid())) /
                 CaseName({GetParam(), 0});
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(folder);
    }

    std::string Script() const {
        const OracleCase &c = GetParam();
        switch (c.played) {
        case Played::Scene: return kiro::oracle::PlayAndSaveScript(c.ticks, c.step, kiro::oracle::SaveSceneLines());
        case Played::Mesh:
            return "press Run\nframes frames 1\nticks " + std::to_string(c.ticks) + "\n" +
                   kiro::oracle::SaveMeshLines(c.object) + "press ID_CLOSE\n";
        case Played::SkinnedMesh:
            return kiro::oracle::PlayAndSaveScript(c.ticks, c.step,
                                                   kiro::oracle::SaveSkinnedMeshLines(c.object, c.rootBone));
        }
        return {};
    }
    fs::path File(const PreviewRun &run) const {
        const OracleCase &c = GetParam();
        switch (c.played) {
        case Played::Scene: return run.out / "scene.scn";
        case Played::Mesh: return run.out / (c.object + ".msh");
        case Played::SkinnedMesh: return run.out / (c.object + ".skn");
        }
        return {};
    }
    std::string Motion(const PreviewRun &run) const {
        return GetParam().played == Played::SkinnedMesh ? (run.out / "motion.act").string() : std::string();
    }
    // Every frame of the run against kiroplay's.
    std::vector<Compared> CompareAll(const PreviewRun &run) const {
        std::vector<Compared> compared;
        for (const PreviewFrame &frame : run.frames) compared.push_back(Compare(frame, File(run), Motion(run)));
        return compared;
    }

    fs::path folder;
};

TEST_P(PreviewOracle, EveryFrameOfThePreviewIsKiroplaysFrame) {
    const OracleCase &c = GetParam();
    const json scene = kiro::oracle::WithoutGuides(c.scene());
    const PreviewRun run = kiro::oracle::RunPreview(folder / "scene", scene, c.host, Script(), c.place);
    ASSERT_TRUE(run.ok) << run.error;
    ASSERT_EQ(run.frames.size(), static_cast<size_t>(c.ticks / c.step));
    const std::vector<Compared> compared = CompareAll(run);

    // The variant without the light colours the file cannot carry, run only where a frame differs.
    json onTheGrid = scene;
    std::vector<Compared> variant;
    const bool anyDiffer = std::any_of(compared.begin(), compared.end(), [](const Compared &k) { return !k.same; });
    if (anyDiffer && kiro::oracle::LightColoursOnTheGrid(onTheGrid)) {
        const PreviewRun grid = kiro::oracle::RunPreview(folder / "grid", onTheGrid, c.host, Script(), c.place);
        ASSERT_TRUE(grid.ok) << grid.error;
        ASSERT_EQ(grid.frames.size(), run.frames.size());
        for (size_t i = 0; i < grid.frames.size(); ++i) ASSERT_EQ(grid.frames[i].ticks, run.frames[i].ticks) << i;
        variant = CompareAll(grid);
    }

    const int64_t rangeStart = kiro::oracle::RangeOf(scene).first;
    size_t same = 0;
    std::map<const Cause *, std::pair<int, int64_t>> named;  // frames, pixels
    std::string unnamed;
    for (size_t i = 0; i < run.frames.size(); ++i) {
        const PreviewFrame &frame = run.frames[i];
        if (compared[i].same) {
            ++same;
            continue;
        }
        // What is left once the light colours are on the grid, and why it is left.
        const Compared &left = variant.empty() ? compared[i] : variant[i];
        const Cause *cause = nullptr;
        if (left.same) cause = &kLightColour;
        else if (!left.refused.empty() && frame.ticks < rangeStart && c.played == Played::Scene)
            cause = &kBeforeTheRange;
        else if (frame.seconds != SecondsOfTick(frame.ticks) && FewPixels(left, frame)) cause = &kOffTheTick;
        else if (i == 0 && run.frames.size() > 1 && run.frames[1].ticks == frame.ticks &&
                 (variant.empty() ? compared[1] : variant[1]).same)
            cause = &kFirstFrame;
        if (cause != nullptr) {
            auto &[frames, pixels] = named[cause];
            ++frames;
            pixels += compared[i].differing;
            continue;
        }
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.9g", static_cast<double>(frame.seconds));
        unnamed += "\n  " + frame.file + " (tick " + std::to_string(frame.ticks) + ", " + seconds + " s, camera " +
                   frame.camera + "): " +
                   (left.refused.empty() ? std::to_string(left.differing) + " pixels differ"
                                         : "kiroplay drew nothing: " + left.refused);
    }
    std::cout << "[ oracle   ] " << CaseName({c, 0}) << ": " << same << " of " << run.frames.size()
              << " frames the same";
    for (const auto &[cause, counts] : named) {
        std::cout << "; " << counts.first << " differ by " << cause->key << " (" << counts.second << " pixels)";
        RecordProperty(cause->key,
                       std::to_string(counts.first) + " frames, " + std::to_string(counts.second) + " pixels");
    }
    std::cout << "\n";
    EXPECT_TRUE(unnamed.empty()) << "frames that differ for no named cause:" << unnamed;
    // The frames that are the same, or the same once the light colours are on the grid, show the player
    // playing; the causes that a frame shows by itself must not be all there is.
    EXPECT_GT(same + named[&kLightColour].first, 0u) << "not one frame the same";

    // A skinned mesh without its motion stands at rest, as the skeleton stands at the window's first frame.
    if (c.played == Played::SkinnedMesh && c.step == 1 && !HasFailure()) {
        const Compared rest = Compare(run.frames.front(), File(run));
        EXPECT_TRUE(rest.same) << "the skinned mesh at rest: " << rest.differing << " pixels differ" << rest.refused;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, PreviewOracle, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
