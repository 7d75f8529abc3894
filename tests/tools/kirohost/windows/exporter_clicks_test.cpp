// Scripts on the exporter's own window (the plug-in linked in): a toolbar button is pressed only where the
// exporter shows it enabled, and a menu entry is chosen only where the page's own menu for the item offers it.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "plugin/plugin_fixture.h"
#include "resources/resource.h"
#include "script.h"

namespace {

// Tests fill the scene first and then call RunCases. Each script gets its own opening of the
// utility, while the scene and the output folder last for the whole test.
class ExporterClicksTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        // The process id keeps test processes running at the same time out of each other's folder,
        // which matters because TearDown deletes it whole. The name contains spaces, so every
        // output path does too.
        folder = std::filesystem::path(::testing::TempDir()) / ("kirohost clicks " + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        PluginTest::TearDown();
        std::filesystem::remove_all(folder);
    }
    // The name "job" given to the parser is the prefix of the expected messages, as in "job:2:
    // ...". The utility is opened only once the text has parsed, so the early return leaves
    // nothing open.
    kirohost::ScriptOutcome RunText(const std::string &text) {
        std::string error;
        const auto script = kirohost::ParseScript(text, "job", error);
        EXPECT_TRUE(script.has_value()) << error;
        // EXPECT_TRUE records a failure but does not leave the function, so without this return
        // the empty optional would be dereferenced below.
        if (!script) return {};
        kirohost::ScriptEnvironment environment;
        environment.rollup = OpenUtility();
        environment.outDir = folder.string();
        const kirohost::ScriptOutcome outcome = kirohost::RunScript(*script, environment);
        CloseUtility();
        return outcome;
    }
    struct Case {
        const char *commands;
        const char *error;  // the whole message; empty when the script runs through
    };
    void RunCases(const std::vector<Case> &cases) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.commands);
            const kirohost::ScriptOutcome outcome =
                RunText(std::string("press Run\n") + c.commands + "\npress ID_CLOSE\n");
            EXPECT_EQ(outcome.error, c.error);
            // The expected text also decides whether the run must succeed, so a passing case needs
            // "" and not a null pointer, from which std::string cannot be built.
            EXPECT_EQ(outcome.ok, std::string(c.error).empty());
            // This holds for failing cases too, although their script stops before the closing
            // "press ID_CLOSE".
            EXPECT_EQ(kiro::testing::FindDialog(IDD_EXPORTER), nullptr);
            kiro::testing::ClearDesktopErrors();
        }
    }
    std::filesystem::path folder;
};

TEST_F(ExporterClicksTest, OnlyButtonsTheToolbarShowsEnabledCanBePressed) {
    scene().AddMesh("Box01", 8, 12);  // no camera: the preview camera is the only one
    // Messages are compared whole, so adding, moving or renaming a button means editing these
    // lists. Their order is not numeric: 50022 stands between 50003 and 50004. The passing case
    // leaves Materials before the closing press, because that page's toolbar lists no ID_CLOSE.
    RunCases({
        {"press ID_PREVIEW_CAMERA",
         "job:2: press ID_PREVIEW_CAMERA: toolbar button ID_PREVIEW_CAMERA (50002) is disabled"},
        {"press ID_SHAPE_BOX",
         "job:2: press ID_SHAPE_BOX: the toolbar of the exporter window (dialog 118) has no button ID_SHAPE_BOX "
         "(50012) while the Nodes page is shown; its buttons are ID_SAVE_SCENE (50000), ID_CLOSE (50001), "
         "ID_PREVIEW_CAMERA (50002) (disabled), ID_FRAME_VIEW (50003), ID_RENDER_PREVIEW (50022), ID_TOGGLE_GRID "
         "(50004), ID_SHADE_UNLIT (50005), ID_SHADE_FLAT (50006), ID_SHADE_GOURAUD (50007), ID_RENDER_POINTS (50008), "
         "ID_RENDER_WIRE (50009), ID_RENDER_SOLID (50010), ID_RENDER_TEXTURED (50011), ID_PREFERENCES (50020), "
         "ID_HELP (50019), ID_ABOUT (50021)"},
        {"page Materials\npress ID_SPIN_VIEW2\npress ID_TOGGLE_GRID",
         "job:4: press ID_TOGGLE_GRID: the toolbar of the exporter window (dialog 118) has no button ID_TOGGLE_GRID "
         "(50004) while the Materials page is shown; its buttons are ID_SHAPE_BOX (50012), ID_SHAPE_SPHERE (50013), "
         "ID_SHAPE_CYLINDER (50014), ID_SPIN_VIEW1 (50015), ID_SPIN_VIEW2 (50016), ID_SPIN_VIEW3 (50017), "
         "ID_SPIN_VIEW4 (50018), ID_PREFERENCES (50020), ID_HELP (50019), ID_ABOUT (50021), ID_TEXTURE_PREVIEW "
         "(50023)"},
        {"press Play",
         "job:2: press Play: the exporter window (dialog 118) has no button \"Play\"; its buttons are IDC_LOOP_RANGE "
         "(1113), IDC_SEEK_START (20000), IDC_PLAY (20001), IDC_PAUSE (20002), IDC_STOP (20003), IDC_SEEK_END "
         "(20004), ID_SAVE_SCENE (50000), ID_CLOSE (50001), ID_PREVIEW_CAMERA (50002) (disabled), ID_FRAME_VIEW "
         "(50003), ID_RENDER_PREVIEW (50022), ID_TOGGLE_GRID (50004), ID_SHADE_UNLIT (50005), ID_SHADE_FLAT (50006), "
         "ID_SHADE_GOURAUD (50007), ID_RENDER_POINTS (50008), ID_RENDER_WIRE (50009), ID_RENDER_SOLID (50010), "
         "ID_RENDER_TEXTURED (50011), ID_PREFERENCES (50020), ID_HELP (50019), ID_ABOUT (50021)"},
        {"press ID_TOGGLE_GRID\npress ID_SHADE_FLAT\npage Materials\npress ID_SHAPE_SPHERE\npage Log", ""},
    });
}

TEST_F(ExporterClicksTest, OnlyEntriesThePagesMenuOffersCanBeChosen) {
    scene().AddMesh("Box01", 8, 12);
    scene().AddCamera("Cam");
    RunCases({
        {"select Meshes Box01\nmenu \"Save Skinned Mesh as\"",
         "job:3: menu \"Save Skinned Mesh as\": the menu of the item Meshes / Box01 has no entry \"Save Skinned Mesh "
         "as\"; it offers \"Export Node\", \"Save Mesh\", \"Save Mesh as\""},
        {"select Cameras Cam\nmenu \"Save Mesh\"",
         "job:3: menu \"Save Mesh\": the menu of the item Cameras / Cam has no entry \"Save Mesh\"; it offers "
         "\"Export Node\""},
        {"select Cameras Cam\nmenu \"Export Material\"",
         "job:3: menu \"Export Material\": the menu of the item Cameras / Cam has no entry \"Export Material\"; it "
         "offers \"Export Node\""},
        {"select Meshes\nmenu \"Save Mesh as\"",
         "job:3: menu \"Save Mesh as\": a right click on the item Meshes opens no menu, so no entry \"Save Mesh as\""},
        {"select Meshes Box01\nanswer save box.msh\nanswer message IDNO\nmenu \"Save Mesh as\"\nselect Cameras Cam\n"
         "menu \"Export Node\"",
         ""},
    });
    // The script gave the bare name box.msh, which resolves against outDir, the test's folder. The
    // check has to run here, before TearDown removes that folder.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "box.msh")) << "the last script saved the mesh";
}

}  // namespace
