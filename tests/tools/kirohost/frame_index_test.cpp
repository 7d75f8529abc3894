// frames/index.txt as kirohost writes it beside the frames: one line per frame saved, naming the frame's file,
// the time whose values it draws, its size, the page and the camera, through the window's own changes of view.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/png_io.h"
#include "job.h"

namespace {

namespace fs = std::filesystem;

struct IndexLine {
    std::string file;
    long long ticks = 0;
    double seconds = 0.0;
    int width = 0, height = 0;
    std::string page, camera;
};

std::vector<IndexLine> ReadIndex(const fs::path &file, std::string &header) {
    std::ifstream in(file);
    std::vector<IndexLine> lines;
    std::getline(in, header);
    for (std::string text; std::getline(in, text);) {
        std::istringstream words(text);
        IndexLine line;
        words >> line.file >> line.ticks >> line.seconds >> line.width >> line.height >> line.page;
        std::getline(words >> std::ws, line.camera);
        lines.push_back(line);
    }
    return lines;
}

class FrameIndex : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(::testing::TempDir()) / ("kirohost frame index " + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string Write(const std::string &name, const std::string &text) {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // Runs the script on the scene (the sample where none is given) and reads the index it wrote.
    std::vector<IndexLine> Run(const std::string &script, const std::string &scene = {}) {
        std::vector<std::string> args = {"--script",  Write("job.txt", script), "--out",  (folder / "out").string(),
                                         "--modules", KIRO_MODULE_DIR,          "--quiet"};
        if (!scene.empty()) args.insert(args.end(), {"--scene", Write("scene.json", scene)});
        std::ostringstream out, err;
        EXPECT_EQ(kirohost::RunKirohost(args, out, err), kirohost::kExitDone) << err.str();
        std::string header;
        std::vector<IndexLine> lines = ReadIndex(folder / "out/f/index.txt", header);
        EXPECT_EQ(header, "# frame ticks seconds width height page camera");
        return lines;
    }
    fs::path folder;
};

// A box that moves, seen by two cameras: the first the exporter's walk meets hangs under a dummy listed
// first, so it comes before the camera listed before it; and the alphabet would put it first either way only
// by chance, so its name is the later one.
constexpr const char kTwoCameras[] = R"({"range": [0, 4800], "nodes": [
    {"name": "Rig", "type": "dummy"},
    {"name": "Alpha", "type": "camera", "position": [0, -300, 50], "target": [0, 0, 0]},
    {"name": "Zulu cam", "type": "camera", "parent": "Rig", "position": [0, -200, 80], "target": [0, 0, 0]},
    {"name": "Box", "type": "mesh", "vertices": [[0, 0, 0], [10, 0, 0], [0, 10, 0]], "faces": [[0, 1, 2]],
     "keys": {"position": [[0, 0, 0, 0], [4800, 100, 0, 0]]}}]})";

TEST_F(FrameIndex, EachFrameNamesTheTimeOfItsValuesItsSizePageAndCamera) {
    const std::vector<IndexLine> lines =
        Run("press Run\nframes f 1\nticks 1\npress IDC_PLAY\nticks 3\npress ID_PREVIEW_CAMERA\nticks 2\n"
            "press ID_PREVIEW_CAMERA\nticks 1\npage Bones\nticks 1\npage Materials\nticks 1\npage Log\nticks 1\n"
            "press IDC_PAUSE\nticks 2\npress IDC_STOP\nticks 1\npress IDC_PLAY\nticks 2\npress ID_CLOSE\n",
            kTwoCameras);
    struct Expected {
        long long ticks;
        const char *page, *camera;
    };
    // A frame draws the values of the tick before its own: the first after "Play" the time the preview stood
    // at, also after "Stop" (the values stay until the play from the start advances them). The Materials page
    // neither advances nor copies values, and leaving it resumes the play.
    const Expected expected[] = {
        {0, "Nodes", "Zulu cam"},  {0, "Nodes", "Zulu cam"},  {240, "Nodes", "Zulu cam"},  {480, "Nodes", "Zulu cam"},
        {720, "Nodes", "PCamera"}, {960, "Nodes", "PCamera"}, {1200, "Nodes", "Zulu cam"}, {1440, "Bones", "PCamera"},
        {1680, "Materials", ""},   {1680, "Log", "Zulu cam"}, {1920, "Log", "Zulu cam"},   {1920, "Log", "Zulu cam"},
        {1920, "Log", "Zulu cam"}, {1920, "Log", "Zulu cam"}, {240, "Log", "Zulu cam"},
    };
    ASSERT_EQ(lines.size(), std::size(expected));
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        char name[32];
        std::snprintf(name, sizeof name, "frame_%04zu.png", i + 1);
        EXPECT_EQ(lines[i].file, name);
        EXPECT_EQ(lines[i].ticks, expected[i].ticks);
        EXPECT_EQ(std::llround(lines[i].seconds * 4800.0), lines[i].ticks) << lines[i].seconds;
        EXPECT_EQ(lines[i].page, expected[i].page);
        EXPECT_EQ(lines[i].camera, expected[i].camera);
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(ReadPngPixels((folder / "out/f" / name).string(), &pixels, &width, &height));
        EXPECT_EQ(lines[i].width, width);
        EXPECT_EQ(lines[i].height, height);
    }
}

// The camera a frame names is the one it was seen through: in a scene that stands still, with the markers of the
// cameras hidden (a marker shows where the camera that is not looked through stands), frames that name one
// camera are one picture, and frames that name two are two.
TEST_F(FrameIndex, TheCameraADoubleClickChoosesIsTheOneTheFramesName) {
    std::string still = kTwoCameras;
    still.replace(still.find("\"keys\""),
                  std::string("\"keys\": {\"position\": [[0, 0, 0, 0], [4800, 100, 0, 0]]}").size(),
                  "\"position\": [0, 0, 0]");
    still.insert(1, R"("registry": {"preferences": 822083584},)");  // the default without grids and markers
    const std::vector<IndexLine> lines =
        Run("press Run\nframes f 1\nticks 1\ndouble-click Cameras Alpha\nticks 1\npress ID_PREVIEW_CAMERA\nticks 1\n"
            "press ID_PREVIEW_CAMERA\nticks 1\ndouble-click Cameras \"Zulu cam.Target\"\nticks 1\n"
            "press ID_PREVIEW_CAMERA\ndouble-click Cameras Alpha\nticks 1\ndouble-click Meshes Box\nticks 1\n"
            "press ID_CLOSE\npress Run\nframes f 1\nticks 1\npress ID_CLOSE\n",
            still);
    const char *expected[] = {"Zulu cam", "Alpha", "PCamera", "Alpha", "Zulu cam", "Alpha", "Alpha", "Zulu cam"};
    ASSERT_EQ(lines.size(), std::size(expected));
    std::vector<std::vector<uint32_t>> pictures;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].camera, expected[i]) << "frame " << i + 1;
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(ReadPngPixels((folder / "out/f" / lines[i].file).string(), &pixels, &width, &height));
        pictures.push_back(pixels);
    }
    for (size_t i = 0; i < lines.size(); ++i)
        for (size_t j = i + 1; j < lines.size(); ++j)
            EXPECT_EQ(pictures[i] == pictures[j], lines[i].camera == lines[j].camera)
                << "frames " << i + 1 << " and " << j + 1 << ": " << lines[i].camera << ", " << lines[j].camera;
}

TEST_F(FrameIndex, ASceneWithoutCamerasIsSeenThroughThePreviewsOwn) {
    const std::vector<IndexLine> lines =
        Run("press Run\npress IDC_PLAY\nframes f 2\nticks 5\npress ID_CLOSE\n",
            R"({"nodes": [{"name": "Box", "type": "mesh", "vertices": [[0, 0, 0], [10, 0, 0], [0, 10, 0]],
                "faces": [[0, 1, 2]]}]})");
    // Nothing is animated: the time is the slider's.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].ticks, 240);
    EXPECT_EQ(lines[1].ticks, 720);
    for (const IndexLine &line : lines) EXPECT_EQ(line.camera, "PCamera");
}

TEST_F(FrameIndex, ARunStartsTheIndexAfreshAndASecondWindowGoesOnWithIt) {
    Run("press Run\nframes f 1\nticks 3\npress ID_CLOSE\n");
    const std::vector<IndexLine> lines =
        Run("press Run\nframes f 1\nticks 1\npress ID_CLOSE\npress Run\nframes f 1\nticks 1\npress ID_CLOSE\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].file, "frame_0001.png");
    EXPECT_EQ(lines[1].file, "frame_0002.png");
    EXPECT_FALSE(fs::exists(folder / "out/f/frame_0003.png"));
}

}  // namespace
