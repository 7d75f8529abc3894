// A parameter file given to a player as the page gives it: its settings drawn with, its first action played
// from its own folder and never from outside it, what it could not use named.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "parameter_use.h"

namespace {

namespace fs = std::filesystem;

// The sample scene's files as kirohost exports them (the web_sample fixture).
std::string Sample(const std::string &name) {
    // Without the variable the path starts at the root folder, and the check in SetUp then fails
    // with that path in its message.
    const char *folder = std::getenv("KIRO_WEB_SAMPLE");
    return std::string(folder != nullptr ? folder : "") + "/" + name;
}

// Each test gets a player with the sample skeleton already open and an empty folder of its own for
// the parameter files and actions.
class ParameterUseTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) / ("parameter_use_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // A failed assertion here skips the test's body but not TearDown, which then closes a
        // player_ that is still null.
        ASSERT_TRUE(fs::exists(Sample("Character.skn"))) << "no sample export in " << Sample("");
        ASSERT_EQ(OpenPlayerFile(Sample("Character.skn").c_str(), nullptr, &player_), PlayerStatusOk)
            << GetPlayerMessage(nullptr);
    }
    void TearDown() override {
        ClosePlayer(player_);
        fs::remove_all(folder_);
    }

    // The name may include a subfolder, which has to exist already. The returned path is what
    // UseParameterFile is given.
    std::string Write(const std::string &name, const std::string &text) {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // The rows are packed, four bytes a pixel with nothing between them, so a frame of 200 by 100
    // takes 80000 bytes and two frames can be compared as plain vectors.
    std::vector<uint8_t> Frame(int32_t tick, int32_t width, int32_t height) {
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        EXPECT_EQ(DrawPlayerFrame(player_, tick, PlayerCameraDefault, pixels.data(), width, height, width * 4,
                                  PlayerPixelsRGBA),
                  PlayerStatusOk)
            << GetPlayerMessage(player_);
        return pixels;
    }

    fs::path folder_;
    Player *player_ = nullptr;
};

// The first action line that plays, after one whose file is missing.
TEST_F(ParameterUseTest, TheSettingsAndTheFirstActionThatPlaysArePlayed) {
    // Actions are looked up beside the parameter file, so the motion has to be copied there.
    fs::copy_file(Sample("motion.act"), folder_ / "walk.act");
    const std::string ini = Write("page.ini",
                                  "resolution=200,100\nsequence=0\naction01=missing.act;missing\n"
                                  "action02=walk.act;walk\nfps=0\nbogus=1\n");
    const kiro::web::ParameterUse use = kiro::web::UseParameterFile(player_, ini);
    ASSERT_TRUE(use.ok) << use.problem;
    EXPECT_EQ(use.settings.width, 200);
    EXPECT_EQ(use.settings.sequence, 0);
    EXPECT_EQ(use.action, (folder_ / "walk.act").string());
    // Notes from reading the file come first, in line order, and the note on the action left out
    // follows, although its line stands earlier in the file.
    ASSERT_EQ(use.notes.size(), 3u) << ::testing::PrintToString(use.notes);
    EXPECT_NE(use.notes[0].find("line 5"), std::string::npos) << use.notes[0];
    EXPECT_NE(use.notes[1].find("line 6"), std::string::npos) << use.notes[1];
    EXPECT_NE(use.notes[2].find("missing.act is left out"), std::string::npos) << use.notes[2];
    int32_t first = 0, last = 0;
    ASSERT_EQ(GetPlayerLoopRange(player_, &first, &last), PlayerStatusOk);
    EXPECT_GT(last, first) << "the motion's range";
    // A range alone would not prove that the motion reaches the skeleton, so the frames at its two
    // ends must differ as well.
    EXPECT_NE(Frame(first, 200, 100), Frame(last, 200, 100)) << "the motion moves the skeleton";
}

// An action that is missing, is no motion, or leads out of the folder is a note; the skeleton stays at rest.
TEST_F(ParameterUseTest, AnActionThatCannotBePlayedIsANote) {
    fs::create_directories(folder_ / "inner");
    // This is a motion that does play, so its place outside the parameter file's folder is the
    // only reason left for refusing it.
    fs::copy_file(Sample("motion.act"), folder_ / "outside.act");
    // A mesh under an action's name: the file exists and is in the right folder, but its contents
    // are no motion.
    fs::copy_file(Sample("Box01.msh"), folder_ / "inner" / "box.act");
    for (const char *line : {"action01=gone.act;gone", "action01=box.act;box", "action01=../outside.act;outside"}) {
        const std::string ini = Write("inner/page.ini", std::string("sequence=0\n") + line + "\n");
        const kiro::web::ParameterUse use = kiro::web::UseParameterFile(player_, ini);
        // An action that cannot be used does not fail the whole parameter file: ok stays true and
        // the reason goes into the notes.
        ASSERT_TRUE(use.ok) << line << ": " << use.problem;
        EXPECT_EQ(use.action, "") << line;
        ASSERT_EQ(use.notes.size(), 1u) << line;
        EXPECT_NE(use.notes[0].find("is left out"), std::string::npos) << use.notes[0];
        int32_t first = 0, last = 0;
        ASSERT_EQ(GetPlayerTimeRange(player_, &first, &last), PlayerStatusOk);
        // A range whose ends are equal has no length, so nothing is being played. The one player
        // serves all three lines, and this must hold after each.
        EXPECT_EQ(first, last) << line << ": at rest";
    }
}

TEST_F(ParameterUseTest, AParameterFileThatCannotBeReadIsAProblem) {
    // Here the parameter file itself is unusable, so the result is a problem and not a note, and
    // it names the file.
    const kiro::web::ParameterUse missing = kiro::web::UseParameterFile(player_, (folder_ / "none.ini").string());
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.problem.find("none.ini"), std::string::npos) << missing.problem;
    // The path exists but leads to a folder, which must be refused and not read as an empty
    // parameter file.
    const kiro::web::ParameterUse folder = kiro::web::UseParameterFile(player_, folder_.string());
    EXPECT_FALSE(folder.ok);
    EXPECT_NE(folder.problem.find("folder"), std::string::npos) << folder.problem;
}

}  // namespace
