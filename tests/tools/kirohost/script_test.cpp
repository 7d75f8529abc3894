// Script parsing: words and quotes, and the message (with its line) for each kind of bad command.
#include <gtest/gtest.h>

#include "default_script.h"
#include "script.h"

namespace {

using kirohost::ParseScript;

// The six script lines each try a rule of splitting: a comment and an empty line give no command,
// and indentation, runs of spaces, quotes and escapes are resolved before the words are compared.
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
    // An assertion that ends the test, because the lines below dereference the script.
    ASSERT_TRUE(script.has_value()) << error;
    ASSERT_EQ(script->commands.size(), 4u);
    EXPECT_EQ(script->commands[0].line, 3);
    // Neither the comment at the end of the line nor the carriage return before its newline may
    // leave a trace in the last word.
    EXPECT_EQ(script->commands[0].words, (std::vector<std::string>{"press", "Run"}));
    EXPECT_EQ(script->commands[1].words, (std::vector<std::string>{"menu", "Save Skinned Mesh as"}));
    // A quoted empty word still counts as a word, and a backslash before a quote keeps that quote
    // in the word.
    EXPECT_EQ(script->commands[2].words, (std::vector<std::string>{"select", "Meshes", "Box \"01\"", ""}));
    EXPECT_EQ(script->commands[3].words, (std::vector<std::string>{"answer", "save", "C:\\out\\a b.scn"}));
    EXPECT_EQ(script->commands[3].line, 6);
    // Text() puts the quotes back around a word with spaces, so an error message can show the
    // command as it would be typed.
    EXPECT_EQ(script->commands[1].Text(), "menu \"Save Skinned Mesh as\"");
}

TEST(KirohostScript, BadCommandsAreNamedWithTheirLine) {
    struct Case {
        const char *line;
        const char *message;
    };
    // The messages are looked for as parts of the error, so some cases give only the end that
    // differs, such as "not 'many'".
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
        {"select", "'select' takes at least 1 argument, found 0"},
        {"double-click", "'double-click' takes at least 1 argument, found 0"},
        {"double-clik Cameras", "unknown command 'double-clik'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        std::string error;
        const auto script = ParseScript(std::string("press Run\n\n") + c.line + "\npress Run\n", "job.txt", error);
        EXPECT_FALSE(script.has_value());
        // Searching backwards from position 0 can match only at the start, so this checks a
        // prefix: the script's name, then the line.
        EXPECT_EQ(error.rfind("job.txt:3: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// The default script parses for every set of choices, presses only identifiers the script knows, saves exactly
// what was found, and says what it leaves out.
TEST(KirohostScript, TheDefaultScriptSavesWhatThePagesOfferAndSaysWhatItLeavesOut) {
    using Path = std::vector<std::string>;
    struct Case {
        bool surveyed;
        // Each path runs from the top of the tree down to the item, so its last element is the
        // item's name; no value means there is nothing of that kind to save.
        std::optional<Path> mesh, skinned, skeleton;
        std::vector<std::string> saved;  // the files the script answers save dialogs with
        size_t leftOut;
    };
    // The quote, hash and backslash have a meaning in a script, and the slash and colon do not
    // suit a file name. In the expected name each of these becomes an underscore, while the
    // selection must still use the text unchanged.
    const Path hostile = {"Meshes", "a \"quoted\" #name\\ with/slash:"};
    // The skeleton decides whether motion.act is saved. A survey that finds nothing gives three
    // notes, one for each missing kind, but no survey gives a single note. Names with nothing
    // usable in them, "..." and two spaces, fall back to mesh.msh and skinned_mesh.skn.
    const Case cases[] = {
        {true,
         Path{"Meshes", "Box01"},
         Path{"Meshes", "Character"},
         Path{"Bip Spine"},
         {"scene.scn", "Box01.msh", "Character.skn", "motion.act"},
         0},
        {true, std::nullopt, std::nullopt, std::nullopt, {"scene.scn"}, 3},
        {true,
         hostile,
         std::nullopt,
         Path{"Root"},
         {"scene.scn", "a _quoted_ _name_ with_slash_.msh", "motion.act"},
         1},
        {true,
         Path{"Meshes", "..."},
         Path{"Meshes", "  "},
         std::nullopt,
         {"scene.scn", "mesh.msh", "skinned_mesh.skn"},
         1},
        {false, std::nullopt, std::nullopt, std::nullopt, {"scene.scn"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.saved.back());
        kirohost::SceneChoices choices;
        choices.surveyed = c.surveyed;
        choices.why = "the exporter window closed as it opened";
        choices.mesh = c.mesh;
        choices.skinnedMesh = c.skinned;
        choices.skeleton = c.skeleton;
        const kirohost::DefaultScript made = kirohost::MakeDefaultScript(choices, 40, true);
        EXPECT_EQ(made.leftOut.size(), c.leftOut);
        // Each note must also stand in the script as a comment, so that a reader of the script
        // alone learns what is missing.
        for (const std::string &note : made.leftOut)
            EXPECT_NE(made.text.find("# Left out: " + note), std::string::npos) << made.text;
        std::string error;
        const auto script = ParseScript(made.text, "default script", error);
        ASSERT_TRUE(script.has_value()) << error << "\n" << made.text;
        std::vector<std::string> saved, selected;
        bool plays = false, publishes = false;
        for (const auto &command : script->commands) {
            // Only words starting with ID are looked up, since a press may also name a caption
            // such as Run, for which the lookup gives -1.
            if (command.words[0] == "press" && command.words[1].rfind("ID", 0) == 0) {
                EXPECT_GE(kirohost::ControlIdByName(command.words[1]), 0) << command.words[1];
            }
            if (command.words[0] == "answer" && command.words[1] == "save") saved.push_back(command.words[2]);
            if (command.words[0] == "select") selected.push_back(command.words.back());
            plays = plays || (command.words[0] == "ticks" && command.words[1] == "40");
            publishes = publishes || (command.words[0] == "answer" && command.words[2] == "IDYES");
        }
        // The order counts too: the scene comes first, then the mesh, the skinned mesh and the
        // motion.
        EXPECT_EQ(saved, c.saved);
        EXPECT_TRUE(plays);
        EXPECT_TRUE(publishes) << "with the wizard, the offer to publish the scene is answered Yes";
        // The items are selected by the very texts the pages show, whatever they hold.
        std::vector<std::string> expected;
        // The order of this list is the order in which the script must select; a kind without a
        // value adds nothing.
        for (const auto &path : {c.mesh, c.skinned, c.skeleton})
            if (path) expected.push_back(path->back());
        EXPECT_EQ(selected, expected);
        EXPECT_EQ(script->commands.back().words, (std::vector<std::string>{"press", "ID_CLOSE"}));
    }
    // The items after the first of each kind are told as left out, by their names made printable, so that a
    // name cannot break the comment that tells them; the script still saves the first alone.
    kirohost::SceneChoices many;
    many.surveyed = true;
    many.mesh = Path{"Meshes", "Box01"};
    many.skinnedMesh = Path{"Meshes", "Character"};
    many.skeleton = Path{"Hip"};
    many.otherMeshes = {"Floor", "Line\nbreak\x1b[2J"};
    many.otherSkinnedMeshes = {"Walker"};
    const kirohost::DefaultScript made = kirohost::MakeDefaultScript(many, 40);
    // There is one note for each kind and not for each item: three further items, two meshes and a
    // skinned mesh, give two notes.
    ASSERT_EQ(made.leftOut.size(), 2u);
    EXPECT_EQ(made.leftOut[0],
              "no file of its own for the 2 other meshes, \"Floor\" and \"Line\\u000abreak\\u001b[2J\": only the "
              "first, \"Box01\", is saved as one (Box01.msh); scene.scn holds every mesh, and a script of --script "
              "saves the others with \"Save Mesh as\"");
    // Only the start of this note is compared; it uses the singular wording for one further item,
    // where the note above counts them.
    EXPECT_EQ(made.leftOut[1].rfind("no file of its own for the other skinned mesh, \"Walker\": only the first, "
                                    "\"Character\", is saved as one (Character.skn)",
                                    0),
              0u)
        << made.leftOut[1];
    std::string error;
    const auto script = ParseScript(made.text, "default script", error);
    ASSERT_TRUE(script.has_value()) << error << "\n" << made.text;
    // Each true comparison adds 1. The four saves are the scene, Box01, Character and the motion,
    // so the further items add none.
    size_t saves = 0;
    for (const auto &command : script->commands) saves += command.words[0] == "answer" && command.words[1] == "save";
    EXPECT_EQ(saves, 4u) << made.text;

    // Known identifiers give their fixed numbers and any other word gives -1, which is why the
    // loop above takes 0 or more as known.
    EXPECT_EQ(kirohost::ControlIdByName("ID_SAVE_SCENE"), 50000);
    EXPECT_EQ(kirohost::ControlIdByName("ID_SAVE_BONE_MOTION"), 40038);
    EXPECT_EQ(kirohost::ControlIdByName("IDC_PLAY"), 20001);
    EXPECT_EQ(kirohost::ControlIdByName("Run"), -1);
}

// Words the script writes are read back as they were, however they are spelt.
TEST(KirohostScript, WordsAreQuotedSoThatTheyReadBack) {
    // Each word would be changed by careless quoting: the empty one would vanish, "#hash" would
    // become a comment, and the backslash ending the last one would escape the closing quote.
    for (const std::string word :
         {"Box01", "", "two words", "tab\there", "\"", "back\\slash", "#hash", "end#", "\\\"", "C:\\a b\\"}) {
        std::string error;
        // The x after the word shows that the word ends where it should: an unclosed quote or a
        // stray comment would swallow it.
        const auto script = ParseScript("select " + kirohost::ScriptWord(word) + " x\n", "job", error);
        ASSERT_TRUE(script.has_value()) << error << " for [" << word << "]";
        ASSERT_EQ(script->commands.size(), 1u);
        EXPECT_EQ(script->commands[0].words, (std::vector<std::string>{"select", word, "x"})) << word;
    }
}

}  // namespace
