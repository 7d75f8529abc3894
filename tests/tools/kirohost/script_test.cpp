// Script parsing: words and quotes, and the message (with its line) for each kind of bad command.
#include <gtest/gtest.h>

#include "script.h"

namespace {

using kirohost::ParseScript;

TEST(KirohostScript, CommandsAreSplitIntoWords) {
    std::string error;
    const auto script = ParseScript(
        "# a comment\n"
        "\n"
        "press Run   # what the user does first\r\n"
        "menu \"Save Skinned Mesh as\"\n"
        "select Meshes \"Box \\\"01\\\"\" \"\"\n"
        "  answer   save  \"C:\\\\out\\\\a b.scn\"\n",
        "job", error);
    ASSERT_TRUE(script.has_value()) << error;
    ASSERT_EQ(script->commands.size(), 4u);
    EXPECT_EQ(script->commands[0].line, 3);
    EXPECT_EQ(script->commands[0].words, (std::vector<std::string>{"press", "Run"}));
    EXPECT_EQ(script->commands[1].words, (std::vector<std::string>{"menu", "Save Skinned Mesh as"}));
    EXPECT_EQ(script->commands[2].words, (std::vector<std::string>{"select", "Meshes", "Box \"01\"", ""}));
    EXPECT_EQ(script->commands[3].words, (std::vector<std::string>{"answer", "save", "C:\\out\\a b.scn"}));
    EXPECT_EQ(script->commands[3].line, 6);
    EXPECT_EQ(script->commands[1].Text(), "menu \"Save Skinned Mesh as\"");
}

TEST(KirohostScript, BadCommandsAreNamedWithTheirLine) {
    struct Case {
        const char *line;
        const char *message;
    };
    const Case cases[] = {
        {"prss Run", "unknown command 'prss'"},
        {"press", "'press' takes 1 argument, found 0"},
        {"press Run now", "'press' takes 1 argument, found 2"},
        {"page Nodez", "no page 'Nodez': the pages are Nodes, Bones, Materials and Log"},
        {"answer", "'answer' takes 1 or 2 arguments, found 0"},
        {"answer save", "'answer save' needs the path"},
        {"answer save \"\"", "'answer save' needs the path"},
        {"answer message IDMAYBE", "'IDMAYBE' is no answer"},
        {"answer cancel please", "'answer cancel' takes nothing more"},
        {"answer open x", "'answer' takes save, cancel or message, not 'open'"},
        {"ticks -3", "'ticks' takes a whole number from 0 to 72000, not '-3'"},
        {"ticks many", "not 'many'"},
        {"ticks 1000000", "not '1000000'"},
        {"frames shots 0", "'frames' takes every how many ticks (1 or more), not '0'"},
        {"frames shots", "'frames' takes 2 arguments, found 1"},
        {"menu \"Save Everything\"", "no menu entry 'Save Everything'"},
        {"menu ID_SAVE_SCENE", "no menu entry 'ID_SAVE_SCENE'"},
        {"close now", "'close' takes 0 arguments, found 1"},
        {"press \"Run", "a quoted word is not closed"},
        {"select", "'select' takes at least 1 argument"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        std::string error;
        const auto script = ParseScript(std::string("press Run\n\n") + c.line + "\npress Run\n", "job.txt", error);
        EXPECT_FALSE(script.has_value());
        EXPECT_EQ(error.rfind("job.txt:3: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// The default script parses, and every identifier it presses is one the script knows.
TEST(KirohostScript, TheDefaultScriptIsWellFormed) {
    std::string error;
    const auto script = ParseScript(kirohost::DefaultScriptText(40), "default script", error);
    ASSERT_TRUE(script.has_value()) << error;
    bool savesScene = false, plays = false;
    for (const auto &c : script->commands) {
        if (c.words[0] == "press" && c.words[1].rfind("ID", 0) == 0) {
            EXPECT_GE(kirohost::ControlIdByName(c.words[1]), 0) << c.words[1];
        }
        savesScene = savesScene || (c.words[0] == "press" && c.words[1] == "ID_SAVE_SCENE");
        plays = plays || (c.words[0] == "ticks" && c.words[1] == "40");
    }
    EXPECT_TRUE(savesScene);
    EXPECT_TRUE(plays);
    EXPECT_EQ(kirohost::ControlIdByName("ID_SAVE_SCENE"), 50000);
    EXPECT_EQ(kirohost::ControlIdByName("ID_SAVE_BONE_MOTION"), 40038);
    EXPECT_EQ(kirohost::ControlIdByName("IDC_PLAY"), 20001);
    EXPECT_EQ(kirohost::ControlIdByName("Run"), -1);
}

}  // namespace
