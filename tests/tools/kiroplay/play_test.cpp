// kiroplay on the files the main job writes (the sample scene through kirohost's default script: the scene, the
// first mesh, the skinned mesh and the bone motion): one frame as a PNG file and as a hash, runs of frames, what
// a file holds, a skinned mesh with its motion, and every failure a user can meet, each told with the file and
// what is wrong, exit status 1.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "common/png_io.h"
#include "frame_hash.h"
#include "job.h"
#include "play.h"
#include "said.h"

namespace {

using kiroplay_test::Bytes;
using kiroplay_test::Kiroplay;
using kiroplay_test::Said;
using kiroplay_test::WriteBytes;

namespace fs = std::filesystem;

// Reads the picture back from disk and hashes it in the byte form FrameHash takes, so a PNG can be
// compared with a printed hash. An unreadable file gives "unread", six characters where a hash has
// sixteen, so the comparison fails with a word that tells why.
std::string HashOfPng(const std::string &file) {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!ReadPngPixels(file, &pixels, &width, &height)) return "unread";
    std::vector<uint8_t> rgba;
    // The top byte of each pixel is dropped and alpha is set to 255: 0x00102030 becomes the bytes
    // 10 20 30 FF. Without this a difference in the unused byte would change the hash of an equal
    // picture.
    for (uint32_t p : pixels) rgba.insert(rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255});
    return kiroplay::HashText(kiroplay::FrameHash(rgba));
}

// The main job's files, written once for the whole program into a folder of its own.
class KiroplayRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test programs running at the same time out of each other's files,
        // and the blank in the name puts a space into every path the tests hand over.
        folder = fs::path(::testing::TempDir()) / ("kiroplay run " + std::to_string(getpid()));
        // A folder left by an earlier process with the same id would mix old files into the
        // checks; removing one that is not there does nothing.
        fs::remove_all(folder);
        std::ostringstream out, err;
        const int status = kirohost::RunKirohost(
            {"--out", (folder / "job").string(), "--modules", KIRO_MODULE_DIR, "--quiet", "--ticks", "5"}, out, err);
        ASSERT_EQ(status, kirohost::kExitDone) << err.str();
    }
    static void TearDownTestSuite() { fs::remove_all(folder); }
    static std::string File(const char *name) { return (folder / "job" / name).string(); }
    // The tests share this folder, so each picks file names of its own. Only the folder itself is
    // made: a name with a further folder in it, such as "no folder/a.png", gives a path whose
    // parent is missing, and an empty name gives the folder.
    static std::string Scratch(const std::string &name) {
        fs::create_directories(folder / "scratch");
        return (folder / "scratch" / name).string();
    }
    static fs::path folder;
};
// A static member that is not inline needs this one definition outside the class. It is empty
// until SetUpTestSuite fills it, so File and Scratch are of use only inside the tests.
fs::path KiroplayRun::folder;

// One run writes the PNG and prints the hash, and the file read back must hash to the printed
// text. Further runs that spell out the defaults must then print the same line.
TEST_F(KiroplayRun, TheFrameAndItsHashAreOneAndTheDefaultsAreThePreviews) {
    const std::string png = Scratch("default.png");
    const Said drawn = Kiroplay({File("scene.scn"), "--png", png, "--hash"});
    ASSERT_EQ(drawn.status, kiroplay::kExitDone) << drawn.err;
    // The whole output is compared, so with one frame the hash and its newline must be all that is
    // printed, without a tick before it.
    EXPECT_EQ(drawn.out, HashOfPng(png) + "\n");
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPngPixels(png, &pixels, &width, &height));
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 384);
    // The preview's picture: tick 0, its size, the file's first camera.
    const Said explicitly =
        Kiroplay({File("scene.scn"), "--tick", "0", "--size", "512x384", "--camera", "Camera01", "--hash"});
    EXPECT_EQ(explicitly.out, drawn.out);
    const Said seconds = Kiroplay({File("scene.scn"), "--time", "0", "--hash"});
    EXPECT_EQ(seconds.out, drawn.out);
    EXPECT_TRUE(drawn.err.empty()) << drawn.err;
}

TEST_F(KiroplayRun, ARunOfFramesIsTheFramesOfItsTicks) {
    const std::string out = Scratch("run");
    // Both ends of the range count: 0:9600:2400 draws ticks 0, 2400, 4800, 7200 and 9600, which
    // makes the five frames expected below.
    const Said run =
        Kiroplay({File("scene.scn"), "--frames", "0:9600:2400", "--out", out, "--hash", "--size", "64x48"});
    ASSERT_EQ(run.status, kiroplay::kExitDone) << run.err;
    std::istringstream lines(run.out);
    std::ifstream index(fs::path(out) / "index.txt");
    std::string header;
    std::getline(index, header);
    EXPECT_EQ(header, "# frame ticks width height camera");
    int frames = 0;
    // The printed lines drive the loop, and one line of index.txt is read for each, so the two
    // lists must agree in order as well as in content.
    for (std::string line; std::getline(lines, line); ++frames) {
        const int tick = 2400 * frames;
        char name[32];
        // File names count from 1 while the loop counts from 0: tick 2400 is the second frame,
        // frame_0002.png.
        std::snprintf(name, sizeof name, "frame_%04d.png", frames + 1);
        const Said one = Kiroplay({File("scene.scn"), "--tick", std::to_string(tick), "--size", "64x48", "--hash"});
        // A line of a run is the tick, a blank and the hash; taking 16 characters of the single
        // frame's output leaves its newline off.
        EXPECT_EQ(line, std::to_string(tick) + " " + one.out.substr(0, 16)) << name;
        EXPECT_EQ(HashOfPng((fs::path(out) / name).string()) + "\n", one.out) << name;
        std::string indexLine;
        std::getline(index, indexLine);
        EXPECT_EQ(indexLine, std::string(name) + " " + std::to_string(tick) + " 64 48 Camera01");
    }
    // The loop checks only the lines it gets, so an empty output would pass it; this count catches
    // missing and surplus frames.
    EXPECT_EQ(frames, 5);
    // The sample turns: its frames differ.
    EXPECT_NE(HashOfPng(out + "/frame_0001.png"), HashOfPng(out + "/frame_0002.png"));
}

TEST_F(KiroplayRun, InfoTellsWhatEachFileHolds) {
    const Said scene = Kiroplay({File("scene.scn"), "--info"});
    ASSERT_EQ(scene.status, kiroplay::kExitDone) << scene.err;
    // The newline at the end of each text makes the match reach the end of the line, so a second
    // camera or a longer time range would fail. The last one also fixes the scale: 9600 ticks are
    // 2 s, 4800 to the second.
    for (const char *line :
         {"kind: scene (.scn)\n", "cameras: \"Camera01\"\n", "time range: ticks 0 to 9600 (0 s to 2 s)\n"})
        EXPECT_NE(scene.out.find(line), std::string::npos) << line << "\n" << scene.out;
    EXPECT_NE(scene.out.find("embedded"), std::string::npos) << scene.out;
    EXPECT_NE(scene.out.find("64 x 64"), std::string::npos) << "the checker bitmap, decoded\n" << scene.out;
    const Said mesh = Kiroplay({File("Box01.msh"), "--info"});
    EXPECT_NE(mesh.out.find("kind: mesh (.msh)\n"), std::string::npos) << mesh.out;
    EXPECT_NE(mesh.out.find("cameras: none"), std::string::npos) << mesh.out;
    const Said skin = Kiroplay({File("Character.skn"), "--info"});
    EXPECT_NE(skin.out.find("kind: skinned mesh (.skn)\n"), std::string::npos) << skin.out;
    EXPECT_NE(skin.out.find("3 bones"), std::string::npos) << skin.out;
    const Said motion = Kiroplay({File("motion.act"), "--info"});
    EXPECT_NE(motion.out.find("kind: bone motion (.act)\n"), std::string::npos) << motion.out;
}

TEST_F(KiroplayRun, ASkinnedMeshMovesWithItsMotionAndStandsWithout) {
    // Draws the mesh at one tick with the extra arguments put last and returns the printed hash.
    // The status is checked here because two failed runs would both return empty text and compare
    // as equal.
    const auto hashAt = [](const std::vector<std::string> &extra, int tick) {
        std::vector<std::string> args = {File("Character.skn"), "--hash", "--tick", std::to_string(tick)};
        args.insert(args.end(), extra.begin(), extra.end());
        const Said said = Kiroplay(args);
        EXPECT_EQ(said.status, kiroplay::kExitDone) << said.err;
        return said.out;
    };
    const std::vector<std::string> motion = {"--motion", File("motion.act")};
    EXPECT_NE(hashAt(motion, 0), hashAt(motion, 4800)) << "the bones move";
    // Without a motion the mesh stands at rest, at tick 0 only.
    EXPECT_EQ(hashAt({}, 0), hashAt(motion, 0)) << "at rest, as the motion stands at its start";
}

TEST_F(KiroplayRun, EveryFailureNamesTheFileAndWhatIsWrong) {
    const std::vector<uint8_t> scene = Bytes(File("scene.scn"));
    // The changes below write bytes 16 to 19 and cut the file in half, so a scene that came out
    // empty or tiny must stop the test first.
    ASSERT_GT(scene.size(), 100u);
    const std::string cut = Scratch("cut.scn");
    WriteBytes(cut, std::vector<uint8_t>(scene.begin(), scene.begin() + static_cast<long>(scene.size() / 2)));
    // The first chunk's size says more than the file holds.
    std::vector<uint8_t> lying = scene;
    // Read low byte first these four bytes are 0x7FFFFFFF, or 2147483647, the largest signed
    // 32-bit number: far beyond the end of the file, yet not negative.
    lying[16] = 0xFF, lying[17] = 0xFF, lying[18] = 0xFF, lying[19] = 0x7F;
    const std::string lies = Scratch("lies.scn");
    WriteBytes(lies, lying);
    const std::string noImage = Scratch("not_an_image.png");
    // The unnamed stream closes at the end of the statement, so the text is on disk before
    // kiroplay opens the file.
    std::ofstream(noImage) << "this is no image\n";

    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> words;  // in the message, in this order
    };
    // Each case has at least two arguments, which the trace below relies on. The ticks probe the
    // edges: 9601 is one past the end, and the smallest and largest 32-bit values must be reported
    // as they were typed, not wrapped round into the range.
    const Case cases[] = {
        {{Scratch("none.scn"), "--hash"}, {"none.scn"}},
        {{Scratch(""), "--hash"}, {"scratch"}},  // a folder
        {{cut, "--hash"}, {"cut.scn", "offset"}},
        {{lies, "--hash"}, {"lies.scn", "offset"}},
        {{noImage, "--hash"}, {"not_an_image.png", "offset 0"}},
        {{File("scene.scn"), "--hash", "--camera", "Nobody"},
         {"scene.scn", "has no camera \"Nobody\"; its cameras are \"Camera01\""}},
        {{File("Box01.msh"), "--hash", "--camera", "Camera01"},
         {"Box01.msh", "has no camera \"Camera01\"; it has none"}},
        {{File("scene.scn"), "--hash", "--tick", "9601"},
         {"scene.scn", "tick 9601 is outside the file's time range, ticks 0 to 9600"}},
        {{File("scene.scn"), "--hash", "--tick", "-2147483648"}, {"tick -2147483648 is outside"}},
        {{File("scene.scn"), "--frames", "0:2147483647:1", "--hash"}, {"tick 2147483647 is outside"}},
        {{File("scene.scn"), "--png", Scratch("no folder/a.png")}, {"cannot write", "no folder/a.png", "No such file"}},
        {{File("motion.act"), "--png", Scratch("act.png")}, {"motion.act", "nothing to draw alone"}},
        {{File("scene.scn"), "--hash", "--motion", File("motion.act")}, {"scene.scn", "only with a skinned mesh"}},
        {{File("Character.skn"), "--hash", "--motion", File("Box01.msh")}, {"Box01.msh", "no bone motion"}},
        {{File("Character.skn"), "--hash", "--tick", "1"}, {"Character.skn", "tick 1 is outside", "ticks 0 to 0"}},
        {{File("Character.skn"), "--hash", "--motion", Scratch("none.act")}, {"none.act"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + (c.args.size() > 2 ? c.args[2] : ""));
        const Said said = Kiroplay(c.args);
        EXPECT_EQ(said.status, kiroplay::kExitFailed) << said.err;
        EXPECT_EQ(said.err.rfind("kiroplay: ", 0), 0u) << said.err;
        // Each search starts where the last word was found, which enforces the order. Once a word
        // is missing the position is npos, and the words after it fail too.
        size_t at = 0;
        for (const std::string &word : c.words) {
            at = said.err.find(word, at);
            EXPECT_NE(at, std::string::npos) << word << "\n" << said.err;
        }
        // Nothing may reach the output before the refusal: the run 0:2147483647:1 starts with
        // ticks the file does hold, and still no hash of them may be printed.
        EXPECT_TRUE(said.out.empty()) << said.out;
        // A motion has nothing to draw alone, so its case must be refused before the PNG file is
        // created.
        EXPECT_FALSE(fs::exists(Scratch("act.png")));
    }
}

// Asked for no time, a file whose range starts after 0 shows its first tick (the frame at 0 it does not hold);
// a time asked for outside the range is refused.
TEST_F(KiroplayRun, WithoutATimeAFileOfARangeAfterZeroShowsItsStart) {
    std::ifstream in(File("sample_scene.json"));
    nlohmann::json scene = nlohmann::json::parse(in);
    // Only the range changes, to start at 800; tick 0, the default elsewhere, now lies outside it.
    scene["range"] = {800, 4800};
    const std::string text = Scratch("late.json");
    std::ofstream(text) << scene.dump();
    // The changed scene is in another folder than the first job's, so the bitmap is copied beside
    // it. Overwriting keeps the copy from throwing when the file is already there.
    fs::copy_file(File("checker.png"), Scratch("checker.png"), fs::copy_options::overwrite_existing);
    std::ostringstream out, err;
    ASSERT_EQ(kirohost::RunKirohost(
                  {"--scene", text, "--out", Scratch("late"), "--modules", KIRO_MODULE_DIR, "--quiet", "--ticks", "0"},
                  out, err),
              kirohost::kExitDone)
        << err.str();
    const std::string late = Scratch("late/scene.scn");
    const Said unasked = Kiroplay({late, "--hash"});
    EXPECT_EQ(unasked.status, kiroplay::kExitDone) << unasked.err;
    EXPECT_EQ(unasked.out, Kiroplay({late, "--hash", "--tick", "800"}).out);
    // Shows that the picture changes within the range; otherwise the match with tick 800 above
    // would prove nothing about which tick was chosen.
    EXPECT_NE(unasked.out, Kiroplay({late, "--hash", "--tick", "2400"}).out);
    const Said atZero = Kiroplay({late, "--hash", "--tick", "0"});
    EXPECT_EQ(atZero.status, kiroplay::kExitFailed);
    EXPECT_NE(atZero.err.find("tick 0 is outside the file's time range, ticks 800 to 4800"), std::string::npos)
        << atZero.err;
}

// An embedded texture whose bytes are no image: the frame is drawn and written without it, the note names the
// texture, and the run fails; --info lists the note and succeeds.
TEST_F(KiroplayRun, ATextureThatIsNoImageIsNamedAndTheFrameDrawnWithoutIt) {
    std::vector<uint8_t> scene = Bytes(File("scene.scn"));
    const uint8_t signature[] = {0x89, 'P', 'N', 'G'};
    const auto png = std::search(scene.begin(), scene.end(), std::begin(signature), std::end(signature));
    ASSERT_NE(png, scene.end()) << "the sample's checker bitmap is embedded";
    // Sixteen bytes cover the 8-byte PNG signature and the length and type of the first chunk.
    // They are overwritten in place, so the scene keeps its size and its own structure, and only
    // the picture inside is spoiled.
    std::fill(png, png + 16, uint8_t{'?'});
    const std::string damaged = Scratch("no image.scn"), frame = Scratch("no image.png");
    WriteBytes(damaged, scene);
    const Said drawn = Kiroplay({damaged, "--png", frame, "--hash"});
    EXPECT_EQ(drawn.status, kiroplay::kExitFailed);
    EXPECT_NE(drawn.err.find("no image.scn: The embedded texture 1 is not shown"), std::string::npos) << drawn.err;
    EXPECT_NE(drawn.err.find("the frame lacks what the file's note above names"), std::string::npos) << drawn.err;
    // The failing status does not hold back the results: the hash is still printed, and it belongs
    // to the frame that was written.
    EXPECT_EQ(drawn.out, HashOfPng(frame) + "\n");
    const Said info = Kiroplay({damaged, "--info"});
    EXPECT_EQ(info.status, kiroplay::kExitDone) << info.err;
    EXPECT_NE(info.out.find("not shown"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("note: The embedded texture 1 is not shown"), std::string::npos) << info.out;
}

// A frame the disk cannot take whole (here the limit of a file's size) is refused with the system's reason and
// leaves the file that was there as it was, and no part of the new one beside it.
TEST_F(KiroplayRun, AFrameThatCannotBeWrittenWholeLeavesTheFileThatWasThere) {
    const std::string png = Scratch("kept.png");
    ASSERT_EQ(Kiroplay({File("scene.scn"), "--png", png}).status, kiroplay::kExitDone);
    const std::vector<uint8_t> before = Bytes(png);
    // The picture must be larger than the 4096 bytes allowed below, or the limit would not be
    // expected to stop the second write.
    ASSERT_GT(before.size(), 4096u);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error instead, whose text is the "File too large" expected below.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    rlimit small = limit;
    // Only the soft limit goes down. The hard limit stays, because a process without privileges
    // may raise its soft limit again only as far as that.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Tick 4800 asks for another picture than the one in the file, so a replaced file would show
    // in the comparison of the bytes.
    const Said said = Kiroplay({File("scene.scn"), "--png", png, "--tick", "4800"});
    // The limit holds for the whole process, so it is put back before the checks, whose own output
    // could otherwise run into it.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(said.status, kiroplay::kExitFailed);
    EXPECT_NE(said.err.find("cannot write " + png + ": File too large"), std::string::npos) << said.err;
    EXPECT_EQ(Bytes(png), before);
    // Looks for leftovers named after the target with a further ending. The dot at the end of the
    // prefix keeps kept.png itself from matching.
    for (const auto &entry : fs::directory_iterator(fs::path(png).parent_path()))
        EXPECT_EQ(entry.path().filename().string().rfind("kept.png.", 0), std::string::npos) << entry.path();
}

TEST_F(KiroplayRun, NamesInMessagesArePrintedEscaped) {
    const std::string odd = Scratch("esc\x1b[31m\xe9.scn");
    fs::copy_file(File("scene.scn"), odd, fs::copy_options::overwrite_existing);
    const Said said = Kiroplay({odd, "--hash", "--camera", "red\x1b[0m"});
    EXPECT_EQ(said.status, kiroplay::kExitFailed);
    EXPECT_NE(said.err.find("esc\\u001b[31m\\xe9.scn"), std::string::npos) << said.err;
    EXPECT_NE(said.err.find("\"red\\u001b[0m\""), std::string::npos) << said.err;
    // One raw escape character would be enough for a terminal to act on the name, here by changing
    // colours, so none may be left anywhere in the message.
    EXPECT_EQ(said.err.find('\x1b'), std::string::npos) << said.err;
}

}  // namespace
