// kiroplay and the published page: --web makes a folder whose parameter file reads back as the wizard's
// defaults and whose copies are the files given, and refuses what no page plays without making anything;
// --settings draws a page's frame, whose rules are held to identities (a scene keeps what it carries, an
// action found beside the parameter file is the motion given by name, the page's loop and resolution).
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <kiro/player.h>

#include "job.h"
#include "play.h"
#include "said.h"

namespace {

using kiroplay_test::Bytes;
using kiroplay_test::Kiroplay;
using kiroplay_test::Said;
using kiroplay_test::WriteBytes;

namespace fs = std::filesystem;

// The page's files lie beside the running program: here, beside the tests' own.
fs::path ProgramFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

class KiroplayPage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = fs::path(::testing::TempDir()) / ("kiroplay page " + std::to_string(getpid()));
        fs::remove_all(folder);
        std::ostringstream out, err;
        const int status = kirohost::RunKirohost(
            {"--out", (folder / "job").string(), "--modules", KIRO_MODULE_DIR, "--quiet", "--ticks", "5"}, out, err);
        ASSERT_EQ(status, kirohost::kExitDone) << err.str();
    }
    static void TearDownTestSuite() { fs::remove_all(folder); }
    void SetUp() override {
        if (!fs::exists(ProgramFolder() / "kiroplayer.js"))
            GTEST_SKIP() << "no player module beside the tests: build the wasm preset first";
    }
    static std::string File(const char *name) { return (folder / "job" / name).string(); }
    static fs::path Scratch(const std::string &name) {
        fs::create_directories(folder / "scratch");
        return folder / "scratch" / name;
    }
    static std::string Hash(const std::vector<std::string> &args) {
        const Said said = Kiroplay(args);
        EXPECT_EQ(said.status, kiroplay::kExitDone) << said.err;
        return said.out;
    }
    static fs::path folder;
};
fs::path KiroplayPage::folder;

std::string Text(const fs::path &file) {
    const std::vector<uint8_t> bytes = Bytes(file);
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(KiroplayPage, AFolderHoldsThePageTheCopiesAndTheWizardsDefaults) {
    const fs::path web = Scratch("web skn");
    const Said said =
        Kiroplay({File("Character.skn"), "--web", web.string(), "--size", "320x240", "--action", File("motion.act")});
    ASSERT_EQ(said.status, kiroplay::kExitDone) << said.err;
    std::string address = "file://" + (fs::canonical(web) / "play.html").string() + "\n";
    for (size_t at = address.find(' '); at != std::string::npos; at = address.find(' ', at))
        address.replace(at, 1, "%20");
    EXPECT_EQ(said.out, address);
    for (const char *page : {"play.html", "play.css", "play.js", "kiroplayer.js"})
        EXPECT_EQ(Bytes(web / page), Bytes(ProgramFolder() / page)) << page;
    EXPECT_EQ(Bytes(web / "Character.skn"), Bytes(File("Character.skn")));
    EXPECT_EQ(Bytes(web / "motion.act"), Bytes(File("motion.act")));
    for (const char *script : {"play_data.js", "play_file_1.js", "play_file_2.js"})
        EXPECT_TRUE(fs::is_regular_file(web / script)) << script;
    EXPECT_FALSE(fs::exists(web / "index.html")) << "the outside plug-in's page is the wizard's alone";

    // The parameter file reads back as the wizard's defaults at the size asked for, with the one action.
    const std::string ini = Text(web / "Character.ini");
    PlayerParameters *parameters = nullptr;
    ASSERT_EQ(ReadPlayerParameters(ini.data(), ini.size(), &parameters), PlayerStatusOk);
    PlayerSettings read{}, defaults{};
    GetPlayerParameterSettings(parameters, &read);
    SetPlayerSettingsDefaults(&defaults);
    defaults.width = 320, defaults.height = 240;
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&read), sizeof read),
              std::string(reinterpret_cast<const char *>(&defaults), sizeof defaults));
    EXPECT_EQ(GetPlayerParameterNoteCount(parameters), 0);
    ASSERT_EQ(GetPlayerParameterActionCount(parameters), 1);
    EXPECT_STREQ(GetPlayerParameterActionFile(parameters, 0), "motion.act");
    EXPECT_STREQ(GetPlayerParameterFileName(parameters), "Character.skn");
    FreePlayerParameters(parameters);

    // Made again, the folder is replaced whole; without --size the wizard's own resolution.
    ASSERT_EQ(Kiroplay({File("Character.skn"), "--web", web.string()}).status, kiroplay::kExitDone);
    SetPlayerSettingsDefaults(&defaults);
    const std::string resolution =
        "\nresolution=" + std::to_string(defaults.width) + "," + std::to_string(defaults.height) + "\n";
    EXPECT_NE(Text(web / "Character.ini").find(resolution), std::string::npos) << Text(web / "Character.ini");
    EXPECT_EQ(Text(web / "Character.ini").find("action01"), std::string::npos);
}

TEST_F(KiroplayPage, WhatNoPageCanPlayIsRefusedAndNoFolderMade) {
    const std::vector<uint8_t> scene = Bytes(File("scene.scn"));
    const fs::path cut = Scratch("cut.scn");
    WriteBytes(cut, std::vector<uint8_t>(scene.begin(), scene.begin() + static_cast<long>(scene.size() / 2)));
    const std::string web = Scratch("refused").string();
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> words;  // in the message, in this order
    };
    const Case cases[] = {
        {{Scratch("none.scn").string()}, {"none.scn"}},
        {{cut.string()}, {"cut.scn", "offset"}},
        {{File("motion.act")}, {"motion.act", "a bone motion plays with its skinned mesh"}},
        {{File("Box01.msh"), "--action", File("motion.act")}, {"Box01.msh", "only a skinned mesh"}},
        {{File("Character.skn"), "--action", File("Box01.msh")}, {"Box01.msh", "no bone motion"}},
        {{File("Character.skn"), "--action", Scratch("none.act").string()}, {"none.act"}},
        {{File("scene.scn"), "--web", Scratch("no parent/web").string()}, {"no parent"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> args = c.args;
        if (std::find(args.begin(), args.end(), "--web") == args.end()) args.insert(args.end(), {"--web", web});
        const Said said = Kiroplay(args);
        EXPECT_EQ(said.status, kiroplay::kExitFailed) << said.err;
        EXPECT_EQ(said.err.rfind("kiroplay: ", 0), 0u) << said.err;
        size_t at = 0;
        for (const std::string &word : c.words) {
            at = said.err.find(word, at);
            EXPECT_NE(at, std::string::npos) << word << "\n" << said.err;
        }
        EXPECT_TRUE(said.out.empty()) << said.out;
        EXPECT_FALSE(fs::exists(web));
    }
}

TEST_F(KiroplayPage, APagesSettingsDrawItsFrame) {
    const auto ini = [](const std::string &name, const std::string &text) {
        const fs::path file = Scratch(name);
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    };
    // A scene keeps its cameras, lights, animation and modes: depth-buffered and not supersampled, at the
    // preview's size, it is the preview's frame.
    const std::string sceneIni = ini("scene.ini", "zbuffer=1\nsupersample=0\nresolution=512,384\n");
    for (const char *tick : {"0", "4800", "9600"}) {
        SCOPED_TRACE(tick);
        EXPECT_EQ(Hash({File("scene.scn"), "--settings", sceneIni, "--tick", tick, "--hash"}),
                  Hash({File("scene.scn"), "--tick", tick, "--hash"}));
    }
    // The parameter file's resolution, unless --size says otherwise.
    const std::string small = ini("small.ini", "resolution=64,48\n");
    ASSERT_EQ(Kiroplay({File("Box01.msh"), "--settings", small, "--png", Scratch("small.png").string()}).status,
              kiroplay::kExitDone);
    const std::vector<uint8_t> png = Bytes(Scratch("small.png"));
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png[19], 64) << "width";
    EXPECT_EQ(png[23], 48) << "height";
    EXPECT_EQ(Hash({File("Box01.msh"), "--settings", small, "--size", "32x24", "--hash"}),
              Hash({File("Box01.msh"), "--settings", ini("smaller.ini", "resolution=32,24\n"), "--hash"}));

    // The sequence: one turn of 5 s for a still mesh, its angles in proportion to the time on top of the
    // mesh's own; the loop ends before the whole turn, where it begins again.
    const std::string turning = ini("turning.ini", "sequence=1\nsequence_speed=12\nsequence_angle=0,360,0\n");
    EXPECT_EQ(Hash({File("Box01.msh"), "--settings", turning, "--time", "1.25", "--hash"}),
              Hash({File("Box01.msh"), "--settings", ini("quarter.ini", "mesh_angle=0,90,0\n"), "--hash"}));
    EXPECT_NE(Hash({File("Box01.msh"), "--settings", turning, "--time", "1.25", "--hash"}),
              Hash({File("Box01.msh"), "--settings", turning, "--time", "0", "--hash"}));
    const Said past = Kiroplay({File("Box01.msh"), "--settings", turning, "--tick", "24000", "--hash"});
    EXPECT_EQ(past.status, kiroplay::kExitFailed);
    EXPECT_NE(past.err.find("tick 24000 is outside the page's loop, ticks 0 to 23999"), std::string::npos) << past.err;

    // The first action line whose file is beside the parameter file plays, as --motion plays it by name.
    fs::copy_file(File("motion.act"), Scratch("walk.act"), fs::copy_options::overwrite_existing);
    const std::string acting = ini("acting.ini", "action01=gone.act;gone\naction02=walk.act;walk\n");
    const std::string still = ini("still.ini", "");
    const Said noted = Kiroplay({File("Character.skn"), "--settings", acting, "--time", "0.5", "--hash"});
    EXPECT_EQ(noted.status, kiroplay::kExitDone) << noted.err;
    EXPECT_EQ(noted.out, Hash({File("Character.skn"), "--settings", still, "--motion", File("motion.act"), "--time",
                               "0.5", "--hash"}));
    EXPECT_NE(noted.out, Hash({File("Character.skn"), "--settings", still, "--hash"})) << "the motion moves it";
    EXPECT_NE(noted.err.find("acting.ini: the action gone.act is left out"), std::string::npos) << noted.err;

    // A line the page cannot use is a note; a parameter file that cannot be read, a failure naming it.
    const Said odd = Kiroplay({File("Box01.msh"), "--settings", ini("odd.ini", "fov=nan\n"), "--hash"});
    EXPECT_EQ(odd.status, kiroplay::kExitDone) << odd.err;
    EXPECT_EQ(odd.err.rfind("kiroplay: ", 0), 0u) << odd.err;
    EXPECT_NE(odd.err.find("odd.ini: "), std::string::npos) << odd.err;
    EXPECT_EQ(odd.out, Hash({File("Box01.msh"), "--settings", still, "--hash"}));
    const Said missing = Kiroplay({File("Box01.msh"), "--settings", Scratch("none.ini").string(), "--hash"});
    EXPECT_EQ(missing.status, kiroplay::kExitFailed);
    EXPECT_EQ(missing.err.rfind("kiroplay: cannot open ", 0), 0u) << missing.err;
    EXPECT_NE(missing.err.find("none.ini"), std::string::npos) << missing.err;
    EXPECT_TRUE(missing.out.empty());
}

}  // namespace
