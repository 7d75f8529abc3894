// The exporter window's Log page read as a user reads it before the window closes: every note in the page's
// order, the progress line saying so, and a time that grows with the notes alone (a character rigged with four
// bones a vertex notes every vertex); and the summary's folding of notes that differ only in their numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include <utilapi.h>

#include "export_scenes/export_scenes.h"
#include "kiro_testing/host_scene.h"
#include "kiro_testing/scripted_desktop.h"
#include "log_note.h"
#include "module_host.h"
#include "script.h"

namespace log_page_notes_test {

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One run of "press Run" and "close" on a skin of the given vertices, four bones each.
struct SkinRun {
    kirohost::ScriptOutcome outcome;
    std::vector<std::string> details;  // what the progress line was told besides the commands
    double closeSeconds = 0.0;         // processor time of the close, which reads the Log page
};

SkinRun RunOnSkin(int vertices) {
    SkinRun run;
    kiro::testing::ResetDesktop();
    kirohost::PluginModule module;  // outlives the scene, whose host window holds the rollup page
    kiro::testing::HostScene scene;
    kiro::bench::BuildFourLinkSkin(scene, vertices);
    EXPECT_TRUE(module.Load(kirohost::ModulePath(KIRO_MODULE_DIR, 4))) << module.Error();
    IUtil util;
    HWND rollup = module.OpenUtility(scene.Host(), util);
    EXPECT_NE(rollup, nullptr) << module.Error();
    if (rollup == nullptr) return run;
    std::string error;
    const auto script = kirohost::ParseScript("press Run\nclose\n", "notes", error);
    EXPECT_TRUE(script.has_value()) << error;
    kirohost::ScriptEnvironment environment;
    environment.rollup = rollup;
    environment.outDir = ::testing::TempDir();
    double closeStarted = 0.0;
    environment.progress = [&](const std::string &text) {
        if (text.find(": close") != std::string::npos) closeStarted = ThreadSeconds();
    };
    environment.detail = [&](const std::string &text) { run.details.push_back(text); };
    run.outcome = kirohost::RunScript(*script, environment);
    run.closeSeconds = ThreadSeconds() - closeStarted;
    module.CloseUtility(scene.Host(), util);
    return run;
}

TEST(KirohostLogPage, EveryNoteIsReadInThePagesOrder) {
    const SkinRun run = RunOnSkin(500);
    ASSERT_TRUE(run.outcome.ok) << run.outcome.error;
    EXPECT_TRUE(run.outcome.logRead);
    ASSERT_EQ(run.outcome.notes.size(), 500u);
    for (size_t v = 0; v < run.outcome.notes.size(); ++v) {
        EXPECT_EQ(run.outcome.notes[v].where, "Meshes / Body");
        EXPECT_EQ(run.outcome.notes[v].text, "4 bones were assigned to the vertex " + std::to_string(v + 1) + ".");
    }
    EXPECT_EQ(run.outcome.notes.front().Line(), "Meshes / Body: 4 bones were assigned to the vertex 1.");
    // The progress line tells what the close does while it reads the page.
    EXPECT_NE(std::find(run.details.begin(), run.details.end(), "reading the Log page"), run.details.end());
}

// A reading that lists the whole tree for every note (or looks every note up among those read before, or an
// item list that shifts all its items for every item deleted) takes the square of the notes: at nine times
// the notes, some eighty times as long. Read once, the time grows as the notes do; the bound leaves room for
// a busy machine and for caches that a larger tree no longer fits in.
TEST(KirohostLogPage, TheReadingGrowsWithTheNotesAlone) {
    constexpr int kSmall = 2050, kLarge = 18150;
    double small = 1e9, large = 1e9;
    for (int round = 0; round < 2; ++round) {
        const SkinRun a = RunOnSkin(kSmall);
        const SkinRun b = RunOnSkin(kLarge);
        ASSERT_EQ(a.outcome.notes.size(), size_t(kSmall));
        ASSERT_EQ(b.outcome.notes.size(), size_t(kLarge));
        small = std::min(small, a.closeSeconds);
        large = std::min(large, b.closeSeconds);
    }
    const double ratio = large / std::max(small, 1e-3);
    EXPECT_LT(ratio, 30.0) << small << " s for " << kSmall << " notes, " << large << " s for " << kLarge;
}

TEST(KirohostLogPage, TheSummaryFoldsNotesThatDifferOnlyInTheirNumbers) {
    using kirohost::LogNote;
    const auto vertexNote = [](int v) {
        return LogNote{"Meshes / Body", "4 bones were assigned to the vertex " + std::to_string(v) + "."};
    };
    struct Case {
        const char *name;
        std::vector<LogNote> notes;
        std::vector<std::string> lines;
    };
    std::vector<LogNote> many;
    for (int v = 1; v <= 1000; ++v) many.push_back(vertexNote(v));
    many.insert(many.begin() + 500,
                LogNote{"Materials / M", "The texture a.png has not been found on the hard drive."});
    const Case cases[] = {
        {"none", {}, {}},
        {"three of a kind, each on its line",
         {vertexNote(1), vertexNote(2), vertexNote(30)},
         {"Meshes / Body: 4 bones were assigned to the vertex 1.",
          "Meshes / Body: 4 bones were assigned to the vertex 2.",
          "Meshes / Body: 4 bones were assigned to the vertex 30."}},
        {"four of a kind, folded",
         {vertexNote(1), vertexNote(2), vertexNote(3), vertexNote(4)},
         {"Meshes / Body: 4 notes that differ only in their numbers: 4 bones were assigned to the vertex 1.; 4 bones "
          "were assigned to the vertex 2.; 4 bones were assigned to the vertex 3.; ..."}},
        {"a thousand with another note among them, each kind where it first came",
         many,
         {"Meshes / Body: 1000 notes that differ only in their numbers: 4 bones were assigned to the vertex 1.; 4 "
          "bones were assigned to the vertex 2.; 4 bones were assigned to the vertex 3.; ...",
          "Materials / M: The texture a.png has not been found on the hard drive."}},
        {"the same text in other places is another kind",
         {vertexNote(1),
          {"Meshes / Arm", "4 bones were assigned to the vertex 1."},
          vertexNote(2),
          vertexNote(3),
          vertexNote(4)},
         {"Meshes / Body: 4 notes that differ only in their numbers: 4 bones were assigned to the vertex 1.; 4 bones "
          "were assigned to the vertex 2.; 4 bones were assigned to the vertex 3.; ...",
          "Meshes / Arm: 4 bones were assigned to the vertex 1."}},
        {"texts that differ in more than numbers stay apart",
         {{"Meshes / Body", "0 bones assigned to the vertex 1."},
          {"Meshes / Body", "0 bones assigned to the vertex 2."},
          {"Meshes / Body", "5 bones were assigned to the vertex 3."},
          {"Meshes / Body", "There are 2 vertices that are not assigned."}},
         {"Meshes / Body: 0 bones assigned to the vertex 1.", "Meshes / Body: 0 bones assigned to the vertex 2.",
          "Meshes / Body: 5 bones were assigned to the vertex 3.",
          "Meshes / Body: There are 2 vertices that are not assigned."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kirohost::SummaryNoteLines(c.notes), c.lines);
    }
}

}  // namespace log_page_notes_test
