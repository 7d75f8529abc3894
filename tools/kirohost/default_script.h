// The main job's script, made for the scene at hand: the items it saves are those a user finds on the
// exporter window's pages (the first mesh, the first skinned mesh and the first skeleton), and what the scene
// does not have is left out with a word why.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <windows.h>

namespace kirohost {

// What the pages offer, found by looking at them: the texts that lead to each item in its page's tree.
struct SceneChoices {
    bool surveyed = false;                                // the exporter window opened and its pages were read
    std::string why;                                      // what kept the pages from being read
    std::vector<std::string> problems;                    // what the desktop reported while they were read
    std::optional<std::vector<std::string>> mesh;         // Nodes page: the first item offering "Save Mesh as"
    std::optional<std::vector<std::string>> skinnedMesh;  // Nodes page: the first offering "Save Skinned Mesh as"
    std::optional<std::vector<std::string>> skeleton;     // Bones page: the first offering "Save Bone Motion"
    // The texts of the other items that offer the same, in page order: the script saves none of them as a file
    // of its own (the scene file holds them all; the bone motion holds every skeleton, whichever root saves it).
    std::vector<std::string> otherMeshes;
    std::vector<std::string> otherSkinnedMeshes;
};

// Presses "Run" on the rollup and looks at the exporter window's Nodes and Bones pages as a user does (each
// mesh's and root bone's context menu opened and dismissed), then closes the window. Nothing is saved.
SceneChoices SurveyScene(HWND rollup);

struct DefaultScript {
    std::string text;                  // the script, with comments, as --print-script shows it
    std::vector<std::string> leftOut;  // what it does not save, and why: each kind the scene lacks, each item
                                       // of the pages it saves no file of its own for
};

// The main job for the choices: the preferences ask for the logs, "Run", "Play" while every fifth tick's frame
// is saved for playTicks ticks, the scene saved (the wizard's offer answered Yes with wizard, else No; where the
// wizard is not installed, Yes is followed by the exporter's box "Can't execute Kiro publish wizard", which is
// answered), then the first mesh, the first skinned mesh and the bone motion where there are any, and the window
// closed.
DefaultScript MakeDefaultScript(const SceneChoices &choices, int playTicks, bool wizard = false,
                                bool wizardInstalled = true);

// A word as a script reads it back: in double quotes, with \" and \\, when it is empty or holds a space, a
// tab, a quote, a backslash or a '#'.
std::string ScriptWord(const std::string &word);

// The file name a saved item gets in the output folder: its text with every character but letters, digits,
// '-', '_', '.' and spaces made '_', without leading or trailing dots and spaces, at most 64 characters, and
// extension; fallback when nothing is left.
std::string SavedFileName(const std::string &itemText, const std::string &fallback, const std::string &extension);

}  // namespace kirohost
