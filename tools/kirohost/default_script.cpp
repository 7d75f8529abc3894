// The main job's script: the pages looked at once, the script written for what they offer.
#include "default_script.h"

#include <algorithm>

#include <commctrl.h>

#include "exporter_ids.h"
#include "kiro_testing/scripted_desktop.h"
#include "pages.h"
#include "support/printable.h"

namespace kirohost {

namespace testing = kiro::testing;

namespace {

// The whole text must match, case included, so "Save Skinned Mesh as" does not count as "Save Mesh
// as". A grayed entry is no offer.
bool Offers(const std::vector<testing::MenuEntryInfo> &entries, const std::string &text) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const testing::MenuEntryInfo &e) { return !e.separator && !e.grayed && e.text == text; });
}

// The items at depth (0: the top) under parent (null: any), in tree order.
std::vector<HTREEITEM> ItemsUnder(HWND tree, HTREEITEM parent, int depth) {
    std::vector<HTREEITEM> items;
    for (const testing::TreeItemInfo &item : testing::TreeItems(tree))
        if (item.depth == depth && (!parent || item.parent == parent)) items.push_back(item.item);
    return items;
}

// Shows the page of the tab and returns its tree, null when the window has no such page.
HWND ShowPage(HWND window, const std::string &name) {
    HWND tabs = PageTabs(window);
    // A missing tab control and a missing tab both give -1, so the caller skips the page in either
    // case.
    const int index = tabs ? TabIndex(tabs, name) : -1;
    if (index < 0) return nullptr;
    testing::SelectTab(tabs, index);
    HWND page = nullptr, tree = nullptr;
    std::string why;
    // The reason in why is dropped: a page that does not come up is treated like one the window
    // lacks.
    return ShownPage(window, page, tree, why) ? tree : nullptr;
}

// The text of each item of the tree, by its handle.
std::string ItemText(const std::vector<testing::TreeItemInfo> &items, HTREEITEM item) {
    for (const testing::TreeItemInfo &info : items)
        if (info.item == item) return info.text;
    return {};
}

// Fills choices from both pages. The first item with an offer becomes the choice and later ones go
// to the "other" lists, so those hold names only when there is a first.
void LookAtPages(HWND window, SceneChoices &choices) {
    if (HWND tree = ShowPage(window, "Nodes")) {
        // Without this group the loop below gets an empty list: ItemsUnder takes a null parent as
        // any parent and would return every item at depth 1.
        HTREEITEM meshes = testing::FindTreeItem(tree, {"Meshes"});
        // The group is opened with its expand button, as a user opens it to reach its items.
        if (meshes) SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(meshes));
        const std::vector<testing::TreeItemInfo> items = testing::TreeItems(tree);
        // Every mesh's menu is looked at, so that the meshes the script does not save are known too.
        for (HTREEITEM item : meshes ? ItemsUnder(tree, meshes, 1) : std::vector<HTREEITEM>()) {
            const auto entries = LookAtMenu(tree, item);
            if (!entries) continue;
            if (Offers(*entries, "Save Mesh as")) {
                if (!choices.mesh) choices.mesh = ItemTexts(tree, item);
                else choices.otherMeshes.push_back(ItemText(items, item));
            }
            // No else to the check above: an item that offers both commands is noted for both
            // kinds.
            if (Offers(*entries, "Save Skinned Mesh as")) {
                if (!choices.skinnedMesh) choices.skinnedMesh = ItemTexts(tree, item);
                else choices.otherSkinnedMeshes.push_back(ItemText(items, item));
            }
        }
    }
    if (HWND tree = ShowPage(window, "Bones")) {
        for (HTREEITEM item : ItemsUnder(tree, nullptr, 0)) {
            const auto entries = LookAtMenu(tree, item);
            if (entries && Offers(*entries, "Save Bone Motion")) {
                choices.skeleton = ItemTexts(tree, item);
                // One root is enough, as the script saves a single motion file; later roots are
                // not looked at.
                break;
            }
        }
    }
}

// "\"Floor\", \"Box02\" and \"Box03\"", the first few of many and how many more; made printable, so that a
// name cannot end the script's comment line that tells them.
std::string NamesOf(const std::vector<std::string> &names) {
    constexpr size_t kNamed = 5;
    // Six names are all written out, while seven become five "and 2 more", so the text never ends
    // in "1 more".
    const size_t shown = names.size() > kNamed + 1 ? kNamed : names.size();
    std::string text;
    for (size_t i = 0; i < shown; ++i) {
        // "and" comes before the very last name only; in a shortened list that name is not
        // reached, and the closing count brings its own "and".
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += "\"" + kiro::support::Printable(names[i]) + "\"";
    }
    if (shown < names.size()) text += " and " + std::to_string(names.size() - shown) + " more";
    return text;
}

// What the script does not save of a kind it saves the first of.
std::string OthersNotSaved(const std::vector<std::string> &others, const char *one, const char *many,
                           const std::string &first, const std::string &file, const char *menu) {
    const std::string which = others.size() == 1 ? std::string("the other ") + one
                                                 : "the " + std::to_string(others.size()) + " other " + many;
    return "no file of its own for " + which + ", " + NamesOf(others) + ": only the first, \"" +
           kiro::support::Printable(first) + "\", is saved as one (" + kiro::support::Printable(file) +
           "); scene.scn holds every " + one + ", and a script of --script saves the others with \"" + menu + "\"";
}

// Each word brings its leading space, so the result is joined straight to "select".
std::string Words(const std::vector<std::string> &words) {
    std::string text;
    for (const std::string &word : words) text += " " + ScriptWord(word);
    return text;
}

}  // namespace

// The handler must be set before the click that opens the window. It holds a reference to the
// local choices, so it is replaced before this function returns; otherwise a later window would
// write to an object that is gone.
SceneChoices SurveyScene(HWND rollup) {
    SceneChoices choices;
    HWND run = rollup ? testing::FindControl(rollup, kRunButton) : nullptr;
    if (!run) {
        choices.why = "the rollup page has no \"Run\" button";
        return choices;
    }
    testing::OnDialog(kExporterDialog, [&](testing::ModalDialog &dialog) {
        choices.surveyed = true;
        LookAtPages(dialog.Window(), choices);
        dialog.Close();
    });
    // Marks where the new errors start, so that earlier ones are not reported as problems of this
    // look.
    const size_t errorsBefore = testing::DesktopErrors().size();
    testing::ClickButton(run);
    // An exporter window opened later is no longer looked at here.
    testing::OnDialog(kExporterDialog, [](testing::ModalDialog &dialog) { dialog.Close(); });
    // Only the handler sets surveyed, so false here means it did not run during the click.
    if (!choices.surveyed) choices.why = "the exporter window closed as it opened";
    // What went wrong while looking is told with what the script leaves out; the script's run starts afresh.
    const auto &errors = testing::DesktopErrors();
    for (size_t i = errorsBefore; i < errors.size(); ++i) choices.problems.push_back(errors[i]);
    if (errors.size() > errorsBefore) testing::ClearDesktopErrors();
    return choices;
}

// The notes on what is left out are gathered first, because they stand as comments above the
// commands. In the commands, each answer is written before the press or menu line that needs it.
DefaultScript MakeDefaultScript(const SceneChoices &choices, int playTicks, bool wizard, bool wizardInstalled) {
    DefaultScript script;
    std::string &t = script.text;
    t = "# The main job, made for this scene: the preferences ask for the logs, \"Run\" opens the exporter window,\n"
        "# \"Play\" starts the preview, which plays while every fifth frame is saved, then the scene is saved with\n"
        "# its logs, then the first mesh, the first skinned mesh and the first skeleton's motion that the pages\n"
        "# offer, and the window is closed.\n";
    // Without a survey all choices are empty: one note replaces the separate ones, and the blocks
    // for mesh, skinned mesh and motion below write nothing.
    if (!choices.surveyed) {
        script.leftOut.push_back(
            "no mesh, skinned mesh or bone motion is saved: the exporter window's pages could "
            "not be read (" +
            choices.why + ")");
    } else {
        if (!choices.mesh)
            script.leftOut.push_back("no mesh is saved: no item of the Nodes page offers \"Save Mesh as\"");
        if (!choices.skinnedMesh)
            script.leftOut.push_back(
                "no skinned mesh is saved: no item of the Nodes page offers \"Save Skinned Mesh "
                "as\" (no mesh is skinned by a skeleton that was found)");
        if (!choices.skeleton)
            script.leftOut.push_back(
                "no bone motion is saved: no root bone of the Bones page offers \"Save Bone "
                "Motion\"");
        // The file name must be made with the same arguments as in the "answer save" line below,
        // or the note would name a file the script does not write.
        if (choices.mesh && !choices.otherMeshes.empty())
            script.leftOut.push_back(OthersNotSaved(choices.otherMeshes, "mesh", "meshes", choices.mesh->back(),
                                                    SavedFileName(choices.mesh->back(), "mesh", "msh"),
                                                    "Save Mesh as"));
        if (choices.skinnedMesh && !choices.otherSkinnedMeshes.empty())
            script.leftOut.push_back(OthersNotSaved(
                choices.otherSkinnedMeshes, "skinned mesh", "skinned meshes", choices.skinnedMesh->back(),
                SavedFileName(choices.skinnedMesh->back(), "skinned_mesh", "skn"), "Save Skinned Mesh as"));
    }
    for (const std::string &problem : choices.problems)
        script.leftOut.push_back("while the pages were looked at, the desktop reported: " + problem);
    for (const std::string &note : script.leftOut) t += "# Left out: " + note + ".\n";
    t += "press IDC_PREFERENCES\n"
         "tick \"Create a Name log\"\n"
         "press IDC_PREF_OK\n"
         "press Run\n"
         "press IDC_PLAY\n"
         "frames frames 5\n"
         "ticks " +
         std::to_string(playTicks) +
         "\n"
         "answer save scene.scn\n"
         "answer message " +
         std::string(wizard ? "IDYES" : "IDNO") + "\n";
    // This second answer is needed only after IDYES; after IDNO the wizard is not started and no
    // such box comes.
    if (wizard && !wizardInstalled)
        t += "# No wizard is installed in the folder the registry names: the exporter says it cannot start it.\n"
             "answer message IDOK\n";
    t += "press ID_SAVE_SCENE\n";
    // Both kinds of mesh are on this page, so it is selected once for the two blocks below.
    if (choices.mesh || choices.skinnedMesh) t += "page Nodes\n";
    if (choices.mesh) {
        t += "select" + Words(*choices.mesh) + "\n";
        // The last text of the path is the item's own, and it names the file.
        t += "answer save " + ScriptWord(SavedFileName(choices.mesh->back(), "mesh", "msh")) + "\n";
        t += "answer message IDNO\n";  // the offer to publish the mesh
        t += "menu \"Save Mesh as\"\n";
    }
    if (choices.skinnedMesh) {
        t += "select" + Words(*choices.skinnedMesh) + "\n";
        // The extension differs from the mesh's, so an item saved as both gives two files, such as
        // Box.msh and Box.skn.
        t += "answer save " + ScriptWord(SavedFileName(choices.skinnedMesh->back(), "skinned_mesh", "skn")) + "\n";
        t += "menu \"Save Skinned Mesh as\"\n";
    }
    if (choices.skeleton) {
        t += "page Bones\n";
        t += "select" + Words(*choices.skeleton) + "\n";
        t += "answer save motion.act\n";
        t += "menu \"Save Bone Motion\"\n";
    }
    t += "press ID_CLOSE\n";
    return script;
}

std::string ScriptWord(const std::string &word) {
    // An empty word written bare would vanish from its line, so it is quoted as well.
    if (!word.empty() && word.find_first_of(" \t\"\\#") == std::string::npos) return word;
    std::string quoted = "\"";
    for (char c : word) {
        // Only the quote and the backslash need escaping inside the quotes: a"b becomes "a\"b",
        // while Box #1 becomes "Box #1".
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Works byte by byte, so a character of two bytes in UTF-8 becomes two underscores.
std::string SavedFileName(const std::string &itemText, const std::string &fallback, const std::string &extension) {
    std::string name;
    for (char c : itemText) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.' || c == ' ';
        name += kept ? c : '_';
    }
    auto trimmed = [](char c) { return c == '.' || c == ' '; };
    while (!name.empty() && trimmed(name.front())) name.erase(name.begin());
    // The cut comes between the two trims because it can expose a new end: with a space as the
    // 64th character, the name ends up 63 long.
    if (name.size() > 64) name.resize(64);
    while (!name.empty() && trimmed(name.back())) name.pop_back();
    return (name.empty() ? fallback : name) + "." + extension;
}

}  // namespace kirohost
