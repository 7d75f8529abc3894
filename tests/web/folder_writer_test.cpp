// The folder kiroplay --web makes: what it holds, the names it gives, what stops it before anything is written,
// and the file it must never damage.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "folder_writer.h"
#include "page_folder.h"
#include "settings/parameter_file.h"

namespace {

namespace fs = std::filesystem;

// Returns the file's bytes unchanged. A file that cannot be opened gives an empty string, so a
// missing file shows up as a failed comparison and not as an exception.
std::string Read(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces what the file held. The parent folder must exist already, as opening a stream does not
// make one.
void Write(const fs::path &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Lists one level only, by name. A set is used because directory iteration has no fixed order.
std::set<std::string> Entries(const fs::path &folder) {
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Gives each test a valid request over a small tree: pages and source are filled, while out is
// named but not made. A test changes just the part it is about.
class FolderWriter : public ::testing::Test {
public:
    // Also called by hand between the cases of one test, so it must start from nothing whatever
    // the last case left: the tree is removed and rebuilt, and the request is reset. The process
    // id keeps test processes running side by side out of each other's folders.
    void SetUp() override {
        root = fs::path(::testing::TempDir()) / ("kiro_folder_writer_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "pages");
        fs::create_directories(root / "source");
        // Each page file holds its own name, so a copy put under the wrong name would be noticed.
        for (const std::string &name : kiro::web::PageFileNames()) Write(root / "pages" / name, "page " + name);
        // The length 10 is four letters, the zero byte and five letters. Without it the string
        // would end at the zero, and the test could not show that binary contents survive.
        Write(root / "source" / "robot.msh", std::string("mesh\0bytes", 10));
        request = {};
        request.file = (root / "source" / "robot.msh").string();
        request.folder = (root / "out").string();
        request.pageFiles = (root / "pages").string();
        SetPlayerSettingsDefaults(&request.settings);
    }
    void TearDown() override { fs::remove_all(root); }

    // Public: the table of cases below prepares the fixture.
    fs::path root;
    kiro::web::FolderRequest request;
};

TEST_F(FolderWriter, MakesTheWizardsFolderOfDefaults) {
    const kiro::web::FolderOutcome outcome = kiro::web::MakePageFolder(request);
    ASSERT_TRUE(outcome.made) << outcome.problem;
    // The reported page has its path resolved, so the expected one is made canonical too; the
    // temporary folder may itself be reached through a link.
    EXPECT_EQ(outcome.page, fs::canonical(root / "out").string() + "/play.html");
    const fs::path out = root / "out";
    // The whole set is compared, so a file too many fails as surely as a missing one.
    EXPECT_EQ(Entries(out), (std::set<std::string>{"robot.ini", "robot.msh", "play.html", "play.css", "play.js",
                                                   "kiroplayer.js", "play_data.js", "play_file_1.js"}));
    EXPECT_EQ(Read(out / "robot.msh"), std::string("mesh\0bytes", 10));
    EXPECT_EQ(Read(out / "play.js"), "page play.js");
    // The expected text comes from the same writer the player uses. This pins which settings and
    // names go into the file, not the file's format.
    EXPECT_EQ(Read(out / "robot.ini"), kiro::player::WriteParameterFile(request.settings, "robot.msh", {}));
    EXPECT_EQ(Read(out / "play_file_1.js"),
              "kiroPublishedFile(1, \"" + kiro::web::Base64(std::string("mesh\0bytes", 10)) + "\");\n");
    EXPECT_EQ(Read(out / "play_data.js"),
              kiro::web::DataScript("robot.ini", Read(out / "robot.ini"), {{"robot.msh", 10}}));
}

// Two actions share the name Walk.act, which leaves one place in the folder for both. The later
// one wins in the copy and in its script, while the parameter file keeps a line for each.
TEST_F(FolderWriter, ActionsAreCopiedListedAndCarried) {
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");
    Write(root / "a" / "Walk.act", "first walk");
    Write(root / "b" / "Walk.act", "second walk");
    Write(root / "a" / "run.action.act", "run");
    request.actions = {(root / "a" / "Walk.act").string(), (root / "b" / "Walk.act").string(),
                       (root / "a" / "run.action.act").string()};
    request.settings.width = 640;
    request.settings.height = 480;
    const kiro::web::FolderOutcome outcome = kiro::web::MakePageFolder(request);
    ASSERT_TRUE(outcome.made) << outcome.problem;
    const fs::path out = root / "out";
    const kiro::player::ParameterFile ini = kiro::player::ReadParameterFile(Read(out / "robot.ini"));
    EXPECT_TRUE(ini.notes.empty());
    EXPECT_EQ(ini.settings.width, 640);
    ASSERT_EQ(ini.actions.size(), 3u);
    EXPECT_EQ(ini.actions[2].file, "run.action.act");
    // Both occurrences of .act are dropped from run.action.act, not only the ending: run, then
    // ion, gives runion.
    EXPECT_EQ(ini.actions[2].name, "runion");
    EXPECT_EQ(Read(out / "Walk.act"), "second walk");
    EXPECT_EQ(Read(out / "play_file_2.js"), "kiroPublishedFile(2, \"" + kiro::web::Base64("second walk") + "\");\n");
    EXPECT_EQ(Read(out / "play_file_3.js"), "kiroPublishedFile(3, \"" + kiro::web::Base64("run") + "\");\n");
    // The mesh is file 1, the shared Walk.act file 2 and the run file 3. A fourth script would
    // mean the repeated name had been counted twice.
    EXPECT_FALSE(fs::exists(out / "play_file_4.js"));
}

// A problem found before the first write leaves the folder as it was (or unmade).
TEST_F(FolderWriter, WhatStopsItWritesNothing) {
    struct Case {
        const char *what;
        // A plain function pointer is enough because the lambdas capture nothing; they get the
        // fixture as an argument and change its request or its files.
        void (*prepare)(FolderWriter &);
        const char *problem;  // the start of what it says, {r} standing for the root
    };
    const Case cases[] = {
        {"missing file", [](FolderWriter &t) { t.request.file = (t.root / "source" / "none.msh").string(); },
         "{r}/source/none.msh does not exist"},
        {"a folder as the file", [](FolderWriter &t) { t.request.file = (t.root / "source").string(); },
         "{r}/source is not a regular file"},
        {"missing action", [](FolderWriter &t) { t.request.actions = {(t.root / "x.act").string()}; },
         "{r}/x.act does not exist"},
        {"missing page file", [](FolderWriter &t) { fs::remove(t.root / "pages" / "kiroplayer.js"); },
         "{r}/pages/kiroplayer.js is missing"},
        {"a file named as the page",
         [](FolderWriter &t) {
             Write(t.root / "source" / "play.html", "x");
             t.request.file = (t.root / "source" / "play.html").string();
         },
         "{r}/source/play.html cannot be published as play.html"},
        {"an action named as a file script",
         [](FolderWriter &t) {
             // Script 2 belongs to the first action, so an action of that very name would compete
             // with its own script for one place.
             Write(t.root / "play_file_2.js", "x");
             t.request.actions = {(t.root / "play_file_2.js").string()};
         },
         "{r}/play_file_2.js cannot be published as play_file_2.js"},
        {"an action of the file's name",
         [](FolderWriter &t) {
             // This is another file than the mesh in source but has the same name, so publishing
             // it would overwrite the mesh.
             Write(t.root / "robot.msh", "x");
             t.request.actions = {(t.root / "robot.msh").string()};
         },
         "{r}/robot.msh cannot be published as robot.msh"},
        {"a file named as its parameter file",
         [](FolderWriter &t) {
             // The parameter file's name is derived from the published file's, and for scene.ini
             // it comes out as scene.ini again.
             Write(t.root / "source" / "scene.ini", "x");
             t.request.file = (t.root / "source" / "scene.ini").string();
         },
         "{r}/source/scene.ini cannot be published as scene.ini"},
        {"settings out of range", [](FolderWriter &t) { t.request.settings.width = 0; },
         "the settings cannot be published: resolution"},
        {"a file in the folder's place", [](FolderWriter &t) { Write(t.root / "out", "x"); },
         "{r}/out is not a folder"},
        {"no parent", [](FolderWriter &t) { t.request.folder = (t.root / "no" / "out").string(); },
         "the folder {r}/no/out cannot be made"},
    };
    for (const Case &c : cases) {
        SetUp();
        c.prepare(*this);
        // Taken after prepare, since some cases add entries to the root themselves. What is
        // compared is the effect of MakePageFolder alone.
        const auto before = Entries(root);
        const kiro::web::FolderOutcome outcome = kiro::web::MakePageFolder(request);
        EXPECT_FALSE(outcome.made) << c.what;
        std::string problem = c.problem;
        if (const size_t at = problem.find("{r}"); at != std::string::npos) problem.replace(at, 3, root.string());
        // Finding the text at position 0 means the message starts with it. What follows, such as a
        // reason from the system, is left open.
        EXPECT_EQ(outcome.problem.rfind(problem, 0), 0u) << c.what << ": " << outcome.problem;
        // An out folder made before the problem was found would appear here as a new entry.
        EXPECT_EQ(Entries(root), before) << c.what;
    }
}

TEST_F(FolderWriter, TheFilesOwnFolderKeepsTheFile) {
    // The added dot and closing slash spell the folder differently from the file's own path.
    // Comparing the two as text would miss that source and target are the same file, and the copy
    // could then empty it.
    request.folder = (root / "source" / "." / "").string();
    const kiro::web::FolderOutcome outcome = kiro::web::MakePageFolder(request);
    ASSERT_TRUE(outcome.made) << outcome.problem;
    EXPECT_EQ(Read(root / "source" / "robot.msh"), std::string("mesh\0bytes", 10));
    EXPECT_TRUE(fs::exists(root / "source" / "play_file_1.js"));
}

// Files of an earlier folder are replaced whole, never written through a link in the way.
TEST_F(FolderWriter, LinksInTheFolderAreReplacedNotFollowed) {
    fs::create_directories(root / "out");
    Write(root / "victim", "precious");
    // Both links lead to the same file, so writing through either one would change its contents.
    fs::create_symlink(root / "victim", root / "out" / "play_data.js");
    fs::create_symlink(root / "victim", root / "out" / "robot.ini");
    const kiro::web::FolderOutcome outcome = kiro::web::MakePageFolder(request);
    ASSERT_TRUE(outcome.made) << outcome.problem;
    EXPECT_EQ(Read(root / "victim"), "precious");
    EXPECT_FALSE(fs::is_symlink(root / "out" / "play_data.js"));
    // Files are staged under names starting with .kiroplay- and none may remain once the folder is
    // made.
    for (const auto &entry : fs::directory_iterator(root / "out")) {
        EXPECT_NE(entry.path().filename().string().rfind(".kiroplay-", 0), 0u) << "a staged file left behind";
    }
}

TEST(FolderNames, AsTheWizardNamesThem) {
    struct Case {
        const char *path, *published, *ini;
    };
    // The parameter name drops the last four characters, whatever they are, so robot.scene becomes
    // robot.s.ini, while the two letters of ab are kept. Characters count as UTF-16 units: in the
    // smile name ending in .ab the cut falls inside the emoji's pair, and the half left over
    // becomes the replacement character. Slash and backslash both end a folder, and line breaks,
    // U+2028 among them, become underscores.
    const Case cases[] = {
        {"/m/robot.msh", "robot.msh", "robot.ini"},
        {"robot.scene", "robot.scene", "robot.s.ini"},
        {"/x/ab", "ab", "ab.ini"},
        {"C:\\m\\win.scn", "win.scn", "win.ini"},
        {"/a\\b/c.msh", "c.msh", "c.ini"},
        {"/m/two\nlines.msh", "two_lines.msh", "two_lines.ini"},
        {"/m/caf\xe9.msh", "caf\xe9.msh", "caf\xe9.ini"},
        {"/m/\xc3\xa9t\xc3\xa9.skn", "\xc3\xa9t\xc3\xa9.skn", "\xc3\xa9t\xc3\xa9.ini"},
        {"/m/smile\xf0\x9f\x98\x80.ab", "smile\xf0\x9f\x98\x80.ab", "smile\xef\xbf\xbd.ini"},
        {"/m/smile\xf0\x9f\x98\x80.abc", "smile\xf0\x9f\x98\x80.abc", "smile\xf0\x9f\x98\x80.ini"},
        {"/m/sep\xe2\x80\xa8.msh", "sep_.msh", "sep_.ini"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(kiro::web::PublishedNameOf(c.path), c.published) << c.path;
        EXPECT_EQ(kiro::web::ParameterFileNameOf(c.path), c.ini) << c.path;
    }
    // Slashes stay as they are, while the space, # and % are escaped; the accented letter is
    // escaped as its two UTF-8 bytes.
    EXPECT_EQ(kiro::web::FileAddressOf("/a b/c#d%/é.html"), "file:///a%20b/c%23d%25/%C3%A9.html");
}

}  // namespace
