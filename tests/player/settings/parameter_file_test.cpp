// The parameter file read and written: the wizard's own file of defaults, every key through its writer and
// back, values a hand may write (out of range, not numbers, odd line ends), and files of the largest size.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kiro/player.h"
#include "settings/parameter_file.h"

namespace {

using kiro::player::kMostParameterActions;
using kiro::player::ParameterAction;
using kiro::player::ParameterFile;
using kiro::player::ReadParameterFile;
using kiro::player::ReadParameterLines;
using kiro::player::WriteParameterFile;

std::string WizardDefaults() {
    std::ifstream in(KIRO_WIZARD_DATA_DIR "/defaults.ini", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    if (!s.empty() && s.back() == '\n') s.pop_back();  // the golden file ends its last line; the wizard does not
    return s;
}

bool SameSettings(const PlayerSettings &a, const PlayerSettings &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ParameterFile, TheWizardsDefaultsAreTheDefaults) {
    const ParameterFile file = ReadParameterFile(WizardDefaults());
    PlayerSettings defaults;
    SetPlayerSettingsDefaults(&defaults);
    EXPECT_TRUE(SameSettings(file.settings, defaults));
    EXPECT_EQ(file.fileName, "robot.msh");
    EXPECT_TRUE(file.actions.empty());
    EXPECT_TRUE(file.notes.empty()) << file.notes.front();
    EXPECT_EQ(WriteParameterFile(defaults, "robot.msh", {}), WizardDefaults());
}

// Every key written and read back: a value other than its default for each, one at a time, and all at once.
TEST(ParameterFile, EveryKeyReadsBackWhatWasWritten) {
    PlayerSettings all;
    SetPlayerSettingsDefaults(&all);
    struct Change {
        const char *key;
        void (*apply)(PlayerSettings &);
    };
    const Change changes[] = {
        {"resolution", [](PlayerSettings &s) { s.width = 800, s.height = 600; }},
        {"fullscreen", [](PlayerSettings &s) { s.fullScreen = 1; }},
        {"fps", [](PlayerSettings &s) { s.framesPerSecond = 60; }},
        {"loader", [](PlayerSettings &s) { s.loader = 1; }},
        {"loader_col", [](PlayerSettings &s) { s.loaderColor = 0x0A141E; }},
        {"viewport_col", [](PlayerSettings &s) { s.viewportColor = 0xFF0001; }},
        {"zbuffer", [](PlayerSettings &s) { s.depthBuffer = 1; }},
        {"supersample", [](PlayerSettings &s) { s.superSample = 1; }},
        {"rendermode", [](PlayerSettings &s) { s.renderMode = 1; }},
        {"shademode", [](PlayerSettings &s) { s.shadeMode = 0; }},
        {"cullmode", [](PlayerSettings &s) { s.cullMode = 2; }},
        {"mesh_angle", [](PlayerSettings &s) { s.meshAngle[0] = 10, s.meshAngle[1] = 360, s.meshAngle[2] = 0.5f; }},
        {"pivot_pos", [](PlayerSettings &s) { s.pivot[0] = -1.25f, s.pivot[2] = 7; }},
        {"camera_pos", [](PlayerSettings &s) { s.cameraPosition[1] = -10000; }},
        {"fov", [](PlayerSettings &s) { s.fieldOfView = 180; }},
        {"target_pos", [](PlayerSettings &s) { s.cameraTarget[0] = 3, s.cameraTarget[2] = 0.001f; }},
        {"interaction_orbit", [](PlayerSettings &s) { s.orbit = 1; }},
        {"interaction_zoom", [](PlayerSettings &s) { s.zoom = 1; }},
        {"interaction_pan", [](PlayerSettings &s) { s.pan = 1; }},
        {"light_pos", [](PlayerSettings &s) { s.lightPosition[0] = -250; }},
        {"light_col", [](PlayerSettings &s) { s.lightColor = 0x102030; }},
        {"near", [](PlayerSettings &s) { s.nearAttenuation = -400; }},
        {"far", [](PlayerSettings &s) { s.farAttenuation = 10000; }},
        {"intensity", [](PlayerSettings &s) { s.intensity = 3.3f; }},
        {"sequence", [](PlayerSettings &s) { s.sequence = 0; }},
        {"sequence_speed", [](PlayerSettings &s) { s.sequenceSpeed = 50; }},
        {"sequence_angle", [](PlayerSettings &s) { s.sequenceAngle[0] = 10000, s.sequenceAngle[1] = 0; }},
        {"window_col", [](PlayerSettings &s) { s.windowColor = 0; }},
        {"window_mesh", [](PlayerSettings &s) { s.windowMesh = 1; }},
        {"window_light", [](PlayerSettings &s) { s.windowLight = 1; }},
        {"window_camera", [](PlayerSettings &s) { s.windowCamera = 1; }},
        {"window_player", [](PlayerSettings &s) { s.windowPlayer = 1; }},
    };
    for (const Change &change : changes) {
        PlayerSettings one;
        SetPlayerSettingsDefaults(&one);
        change.apply(one);
        change.apply(all);
        const std::string text = WriteParameterFile(one, "x.msh", {});
        // Only the changed key's line differs from the wizard's defaults.
        const std::string line = text.substr(text.find(std::string("\n") + change.key + "=") + 1);
        EXPECT_EQ(WizardDefaults().find(line.substr(0, line.find('\n'))), std::string::npos) << change.key;
        const ParameterFile read = ReadParameterFile(text);
        EXPECT_TRUE(SameSettings(read.settings, one)) << change.key;
        EXPECT_TRUE(read.notes.empty()) << change.key;
    }
    const std::vector<ParameterAction> actions{{"Walk.act", "Walk"}, {"run.action.act", "runion"}};
    const ParameterFile read = ReadParameterFile(WriteParameterFile(all, "a b;c.skn", actions));
    EXPECT_TRUE(SameSettings(read.settings, all));
    EXPECT_EQ(read.fileName, "a b;c.skn");
    ASSERT_EQ(read.actions.size(), 2u);
    EXPECT_EQ(read.actions[1].file, "run.action.act");
    EXPECT_EQ(read.actions[1].name, "runion");
}

// A value the key cannot take: a note naming the line and the key, and the setting as it was.
TEST(ParameterFile, ValuesItCannotTakeAreNotesAndChangeNothing) {
    const char *const lines[] = {
        "resolution=0,240",
        "resolution=8193,1",
        "resolution=5000,5000",
        "resolution=320",
        "resolution=320,240,1",
        "resolution=320.5,240",
        "resolution=a,b",
        "fullscreen=2",
        "fullscreen=",
        "fullscreen=yes",
        "fps=0",
        "fps=241",
        "fps=40.5",
        "fps=99999999999",
        "loader_col=256,0,0",
        "loader_col=-1,0,0",
        "loader_col=1,2",
        "viewport_col=1,2,3,4",
        "rendermode=4",
        "shademode=-1",
        "cullmode=3",
        "mesh_angle=nan,0,0",
        "mesh_angle=inf,0,0",
        "mesh_angle=1e400,0,0",
        "mesh_angle=1000001,0,0",
        "pivot_pos=1,,2",
        "camera_pos=0x10,0,0",
        "camera_pos=1.2.3,0,0",
        "camera_pos=1e,0,0",
        "fov=0",
        "fov=180.5",
        "fov=-10",
        "target_pos=0,0",
        "near=--1",
        "far=",
        "intensity=-0.1",
        "intensity=infinity",
        "sequence_speed=0",
        "sequence_speed=1001",
        "sequence_angle=1,2,3 4",
        "window_col=0,0",
        "window_mesh=0.0",
        "camera_pos=1234567890123456,0,0",
    };
    for (const char *line : lines) {
        const ParameterFile read = ReadParameterFile(std::string("# a comment\n") + line);
        PlayerSettings defaults;
        SetPlayerSettingsDefaults(&defaults);
        EXPECT_TRUE(SameSettings(read.settings, defaults)) << line;
        ASSERT_EQ(read.notes.size(), 1u) << line;
        const std::string key(line, std::strchr(line, '=') - line);
        EXPECT_EQ(read.notes[0].rfind("line 2: '" + key + "' takes ", 0), 0u) << read.notes[0];
    }
}

// What a hand or another system may write and still mean: spaces, CR LF, signs, decimals, exponents, the last
// of a repeated key, and lines that are no key at all.
TEST(ParameterFile, HandWrittenFilesAreReadAsMeant) {
    const ParameterFile read = ReadParameterFile(
        "  fps = 25 \r\n"
        "camera_pos=+1.5, -2e2 ,.25\r\n"
        "fov=45\n"
        "fov=50\n"
        "intensity=1.5E0\n"
        "\n"
        "   # an indented comment\n"
        "a line without a key\n"
        "colour=1,2,3\n"
        "action7=Run.act\n"
        "action08=Jump.ACT;Leap\n"
        "action09=\n"
        "filename=my scene.scn\r");
    EXPECT_EQ(read.settings.framesPerSecond, 25);
    EXPECT_EQ(read.settings.cameraPosition[0], 1.5f);
    EXPECT_EQ(read.settings.cameraPosition[1], -200.0f);
    EXPECT_EQ(read.settings.cameraPosition[2], 0.25f);
    EXPECT_EQ(read.settings.fieldOfView, 50.0f);
    EXPECT_EQ(read.settings.intensity, 1.5f);
    EXPECT_EQ(read.fileName, "my scene.scn");
    ASSERT_EQ(read.actions.size(), 2u);
    EXPECT_EQ(read.actions[0].file, "Run.act");
    EXPECT_EQ(read.actions[0].name, "Run");
    EXPECT_EQ(read.actions[1].name, "Leap");
    ASSERT_EQ(read.notes.size(), 3u);
    EXPECT_EQ(read.notes[0], "line 8: no key=value in 'a line without a key'");
    EXPECT_EQ(read.notes[1], "line 9: no key 'colour' in a parameter file");
    EXPECT_EQ(read.notes[2], "line 12: 'action09' names no action file");
}

// The wizard writes file ";" name, the name made from the file's name, and either may hold a ";".
TEST(ParameterFile, ActionLinesSplitWhereTheWizardJoinedThem) {
    struct Case {
        const char *value, *file, *name;
    };
    const Case cases[] = {
        {"Walk.act;Walk", "Walk.act", "Walk"},
        {"a;b.act;a;b", "a;b.act", "a;b"},
        {"x.act;y;z", "x.act", "y;z"},
        {"run.action.act;runion", "run.action.act", "runion"},
        {"odd", "odd", "odd"},
        {";", "", ""},
    };
    for (const Case &c : cases) {
        const ParameterFile read = ReadParameterFile(std::string("action01=") + c.value);
        ASSERT_EQ(read.actions.size(), 1u) << c.value;
        EXPECT_EQ(read.actions[0].file, c.file) << c.value;
        EXPECT_EQ(read.actions[0].name, c.name) << c.value;
    }
}

TEST(ParameterFile, AZeroByteInAValueIsRefused) {
    const ParameterFile read = ReadParameterFile(std::string("filename=a\0b.msh\nfps=20", 23));
    EXPECT_EQ(read.fileName, "");
    EXPECT_EQ(read.settings.framesPerSecond, 20);
    ASSERT_EQ(read.notes.size(), 1u);
    EXPECT_EQ(read.notes[0], "line 1: a zero byte in the value of 'filename'");
}

// A file of nothing but bad lines keeps a bounded number of notes, the last counting the rest.
TEST(ParameterFile, NotesAreBounded) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "fps=none\n";
    const ParameterFile read = ReadParameterFile(text);
    ASSERT_EQ(read.notes.size(), size_t(PLAYER_PARAMETER_NOTES));
    EXPECT_EQ(read.notes[98].rfind("line 99: ", 0), 0u);
    EXPECT_EQ(read.notes.back(), "and 901 more lines not read");
}

// 16 MiB of lines, of one long line, of a long value: read in a time linear in the size.
TEST(ParameterFile, TheLargestFilesReadQuickly) {
#ifdef __SANITIZE_ADDRESS__
    constexpr double kSlower = 20.0;  // the sanitizers' build, some twenty times slower at this
#else
    constexpr double kSlower = 1.0;
#endif
    const size_t size = size_t(16) << 20;
    const std::string texts[] = {
        [&] {
            std::string t;
            while (t.size() < size) t += "camera_pos=1.5,-2,3\n";
            return t;
        }(),
        std::string(size, 'x'),
        "filename=" + std::string(size, 'y'),
        [&] {
            std::string t;
            while (t.size() < size) t += "action01=Walk.act;Walk\n";
            return t;
        }(),
    };
    for (const std::string &text : texts) {
        const auto start = std::chrono::steady_clock::now();
        const ParameterFile read = ReadParameterFile(text);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 2.0 * kSlower);
        EXPECT_LE(read.notes.size(), size_t(PLAYER_PARAMETER_NOTES));
        EXPECT_LE(read.actions.size(), 1u);
    }
}

// An action key read again replaces its action where it stood; a page plays at most kMostParameterActions, and
// the lines of further keys are notes, so that no file makes a page load its folder's files without end.
TEST(ParameterFile, ActionsByTheirKeysAndNoMoreThanAPagePlays) {
    const ParameterFile again =
        ReadParameterFile("action01=Walk.act;Walk\naction02=Run.act;Run\naction01=Jump.act;Jump");
    ASSERT_EQ(again.actions.size(), 2u);
    EXPECT_EQ(again.actions[0].file, "Jump.act");
    EXPECT_EQ(again.actions[1].file, "Run.act");
    ParameterFile changed = again;
    ReadParameterLines("action02=Fly.act;Fly\naction03=Sit.act;Sit", changed);
    ASSERT_EQ(changed.actions.size(), 3u);
    EXPECT_EQ(changed.actions[1].name, "Fly");

    std::string many;
    for (size_t i = 1; i <= kMostParameterActions + 2; ++i) many += "action" + std::to_string(i) + "=a.act\n";
    const ParameterFile read = ReadParameterFile(many);
    EXPECT_EQ(read.actions.size(), kMostParameterActions);
    ASSERT_EQ(read.notes.size(), 2u);
    EXPECT_EQ(read.notes[0], "line 1001: 'action1001' is one action more than the 1000 a page plays");
}

// The C functions: reading, changing on top, texts valid while the parameters live, and bad arguments.
TEST(ParameterFile, TheCInterface) {
    PlayerParameters *parameters = reinterpret_cast<PlayerParameters *>(1);
    EXPECT_EQ(ReadPlayerParameters(nullptr, 3, &parameters), PlayerStatusBadArgument);
    EXPECT_EQ(parameters, nullptr);
    EXPECT_EQ(ReadPlayerParameters("", 0, nullptr), PlayerStatusBadArgument);
    ASSERT_EQ(ReadPlayerParameters(nullptr, 0, &parameters), PlayerStatusOk);
    EXPECT_STREQ(GetPlayerParameterFileName(parameters), "");
    const std::string text = "filename=robot.skn\naction01=Walk.act;Walk\nfps=x";
    FreePlayerParameters(parameters);
    ASSERT_EQ(ReadPlayerParameters(text.data(), text.size(), &parameters), PlayerStatusOk);
    EXPECT_STREQ(GetPlayerParameterFileName(parameters), "robot.skn");
    EXPECT_EQ(GetPlayerParameterActionCount(parameters), 1);
    EXPECT_STREQ(GetPlayerParameterActionFile(parameters, 0), "Walk.act");
    EXPECT_STREQ(GetPlayerParameterActionName(parameters, 0), "Walk");
    EXPECT_EQ(GetPlayerParameterActionFile(parameters, 1), nullptr);
    EXPECT_EQ(GetPlayerParameterActionName(parameters, -1), nullptr);
    ASSERT_EQ(GetPlayerParameterNoteCount(parameters), 1);
    EXPECT_EQ(GetPlayerParameterNote(parameters, 1), nullptr);

    const std::string change = "fov=30\nfov=zero";
    EXPECT_EQ(ChangePlayerParameters(parameters, change.data(), change.size()), PlayerStatusOk);
    PlayerSettings settings;
    ASSERT_EQ(GetPlayerParameterSettings(parameters, &settings), PlayerStatusOk);
    EXPECT_EQ(settings.fieldOfView, 30.0f);
    ASSERT_EQ(GetPlayerParameterNoteCount(parameters), 2);
    EXPECT_EQ(std::string(GetPlayerParameterNote(parameters, 1)).rfind("line 5: 'fov'", 0), 0u);
    EXPECT_EQ(ChangePlayerParameters(nullptr, "", 0), PlayerStatusBadArgument);
    EXPECT_EQ(ChangePlayerParameters(parameters, nullptr, 1), PlayerStatusBadArgument);
    EXPECT_EQ(GetPlayerParameterSettings(parameters, nullptr), PlayerStatusBadArgument);
    FreePlayerParameters(parameters);
    FreePlayerParameters(nullptr);
    EXPECT_EQ(GetPlayerParameterFileName(nullptr), nullptr);
    EXPECT_EQ(GetPlayerParameterActionCount(nullptr), 0);
    EXPECT_EQ(GetPlayerParameterNoteCount(nullptr), 0);
}

// The settings a program builds itself are checked as a file's values are.
TEST(ParameterFile, SettingsOutOfRangeAreNamed) {
    struct Case {
        const char *problem;
        void (*apply)(PlayerSettings &);
    };
    const Case cases[] = {
        {"resolution", [](PlayerSettings &s) { s.width = 0; }},
        {"resolution", [](PlayerSettings &s) { s.width = 8192, s.height = 8192; }},
        {"fps", [](PlayerSettings &s) { s.framesPerSecond = -1; }},
        {"loader_col", [](PlayerSettings &s) { s.loaderColor = 0x1000000; }},
        {"rendermode", [](PlayerSettings &s) { s.renderMode = 7; }},
        {"mesh_angle", [](PlayerSettings &s) { s.meshAngle[1] = NAN; }},
        {"camera_pos", [](PlayerSettings &s) { s.cameraPosition[2] = INFINITY; }},
        {"fov", [](PlayerSettings &s) { s.fieldOfView = 0; }},
        {"intensity", [](PlayerSettings &s) { s.intensity = -INFINITY; }},
        {"sequence_speed", [](PlayerSettings &s) { s.sequenceSpeed = NAN; }},
        {"window_player", [](PlayerSettings &s) { s.windowPlayer = 2; }},
        {"freeCamera", [](PlayerSettings &s) { s.freeCamera = -1; }},
        {"sceneModes", [](PlayerSettings &s) { s.sceneModes = 5; }},
    };
    PlayerSettings fine;
    SetPlayerSettingsDefaults(&fine);
    EXPECT_EQ(kiro::player::SettingsProblem(fine), "");
    for (const Case &c : cases) {
        PlayerSettings s = fine;
        c.apply(s);
        EXPECT_EQ(kiro::player::SettingsProblem(s).rfind(c.problem, 0), 0u) << c.problem;
    }
}

}  // namespace
