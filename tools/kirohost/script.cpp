// Parsing and running kirohost's scripts on the scripted desktop.
#include "script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <unordered_set>

#include <commctrl.h>

#include "counted.h"
#include "exporter_ids.h"
#include "frame_index.h"
#include "host_paths.h"
#include "kiro_testing/scripted_desktop.h"
#include "output_files.h"
#include "pages.h"
#include "png_write.h"
#include "support/printable.h"

namespace kirohost {

namespace testing = kiro::testing;

namespace {

// The identifiers a script may name beside the exporter's controls, toolbar buttons and menu commands: the
// dialog buttons of the system.
const NamedId kSystemIds[] = {{"IDOK", IDOK}, {"IDCANCEL", IDCANCEL}};

// The entries of the pages' context menus, by their texts, with their commands.
const NamedId kMenuEntries[] = {
    {"Export Node", ExporterId("ID_EXPORT_NODE")},
    {"Export Material", ExporterId("ID_EXPORT_NODE")},
    {"Export Texture", ExporterId("ID_EXPORT_NODE")},
    {"Save Mesh", ExporterId("ID_SAVE_MESH")},
    {"Save Mesh as", ExporterId("ID_SAVE_MESH_AS")},
    {"Preview Texture", ExporterId("ID_PREVIEW_TEXTURE")},
    {"Store In File", ExporterId("ID_STORE_IN_FILE")},
    {"Dithered", ExporterId("ID_DITHER_TEXTURE")},
    {"Save Skinned Mesh", ExporterId("ID_SAVE_SKINNED_MESH")},
    {"Save Skinned Mesh as", ExporterId("ID_SAVE_SKINNED_MESH_AS")},
    {"Save Bone Motion", ExporterId("ID_SAVE_BONE_MOTION")},
};

bool IsMenuCommand(int id) {
    return std::any_of(std::begin(kMenuEntries), std::end(kMenuEntries), [&](const NamedId &e) { return e.id == id; });
}

const NamedId kAnswers[] = {{"IDOK", IDOK}, {"IDCANCEL", IDCANCEL}, {"IDYES", IDYES}, {"IDNO", IDNO}};

const char *const kPages[] = {"Nodes", "Bones", "Materials", "Log"};

constexpr int kTickMs = 50;

// The modal dialogs a script drives, with the names its messages give them.
const NamedId kDialogs[] = {
    {"the exporter window", kExporterDialog},
    {"the Preferences dialog", kPreferencesDialog},
    {"the About box", kAboutDialog},
};

std::string DialogName(int templateId) {
    const std::string number = " (dialog " + std::to_string(templateId) + ")";
    if (templateId == kRollupDialog) return "the rollup page" + number;
    for (const NamedId &d : kDialogs)
        if (d.id == templateId) return d.name + number;
    return "dialog " + std::to_string(templateId);
}

std::optional<int> Number(const std::string &word) {
    int value = 0;
    auto [at, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || at != word.data() + word.size() || word.empty()) return std::nullopt;
    return value;
}

// Whether a script may name the exporter's identifier: a control, button or command, not a dialog template.
bool Nameable(const NamedId &n) { return std::string_view(n.name).substr(0, 4) != "IDD_"; }

// The name of an identifier a script may name, when it has one.
const char *IdName(int id) {
    for (const NamedId &n : kSystemIds)
        if (n.id == id) return n.name;
    for (const NamedId &n : kExporterIds)
        if (n.id == id && Nameable(n)) return n.name;
    return nullptr;
}

std::string IdText(int id) {
    const char *name = IdName(id);
    return name ? std::string(name) + " (" + std::to_string(id) + ")" : std::to_string(id);
}

// A file name this program gives a frame: "frame_" and four digits or more, ".png".
bool IsFrameName(const std::string &name) {
    const std::string head = "frame_", tail = ".png";
    if (name.size() < head.size() + 4 + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<long>(head.size()), name.end() - static_cast<long>(tail.size()),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Splits a line into words; a word in double quotes may hold spaces (and \" and \\).
bool SplitWords(const std::string &line, std::vector<std::string> &words, std::string &error) {
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size() || line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    word += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    ++i;
                    closed = true;
                    break;
                } else {
                    word += line[i++];
                }
            }
            if (!closed) {
                error = "a quoted word is not closed";
                return false;
            }
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) word += line[i++];
        }
        words.push_back(word);
    }
    return true;
}

class Runner;

// A script command: its name, how many words follow it (least and most; -1: any number), the check of those
// words as the script is read (null: none beyond their count), and what it does as the script runs. Every
// command is one row of kCommands, below the runner whose clicks it makes.
struct Command {
    const char *name;
    int least;
    int most;
    std::string (*check)(const ScriptCommand &);
    std::string (*run)(Runner &, const ScriptCommand &);
};
const Command *FindCommand(const std::string &name);

std::string CheckPage(const ScriptCommand &c) {
    const bool known =
        std::any_of(std::begin(kPages), std::end(kPages), [&](const char *p) { return SameTextNoCase(p, c.words[1]); });
    return known ? std::string() : "no page '" + c.words[1] + "': the pages are Nodes, Bones, Materials and Log";
}

std::string CheckAnswer(const ScriptCommand &c) {
    const std::string &kind = c.words[1];
    const size_t args = c.words.size() - 1;
    if (kind == "save") return args != 2 || c.words[2].empty() ? "'answer save' needs the path to pick" : "";
    if (kind == "cancel") return args != 1 ? "'answer cancel' takes nothing more" : "";
    if (kind == "message") {
        if (args != 2) return "'answer message' needs IDYES, IDNO, IDOK or IDCANCEL";
        const bool known = std::any_of(std::begin(kAnswers), std::end(kAnswers),
                                       [&](const NamedId &a) { return c.words[2] == a.name; });
        return known ? std::string() : "'" + c.words[2] + "' is no answer: IDYES, IDNO, IDOK or IDCANCEL";
    }
    return "'answer' takes save, cancel or message, not '" + kind + "'";
}

std::string CheckTicks(const ScriptCommand &c) {
    const auto n = Number(c.words[1]);
    if (!n || *n < 0 || *n > 72000) return "'ticks' takes a whole number from 0 to 72000, not '" + c.words[1] + "'";
    return {};
}

std::string CheckFrames(const ScriptCommand &c) {
    const auto n = Number(c.words[2]);
    if (!n || *n < 1 || *n > 72000) return "'frames' takes every how many ticks (1 or more), not '" + c.words[2] + "'";
    if (c.words[1].empty()) return "'frames' needs a folder";
    return {};
}

// An entry by its text, or a menu command by its name or number.
std::string CheckMenu(const ScriptCommand &c) {
    const std::string &entry = c.words[1];
    const bool known = std::any_of(std::begin(kMenuEntries), std::end(kMenuEntries),
                                   [&](const NamedId &e) { return entry == e.name; }) ||
                       IsMenuCommand(ControlIdByName(entry)) || IsMenuCommand(Number(entry).value_or(-1));
    return known ? std::string() : "no menu entry '" + entry + "'";
}

std::string CheckCommand(const ScriptCommand &c) {
    const std::string &name = c.words[0];
    const Command *command = FindCommand(name);
    if (!command) return "unknown command '" + name + "'";
    const int args = static_cast<int>(c.words.size()) - 1;
    if (args < command->least || (command->most >= 0 && args > command->most))
        return "'" + name + "' takes " +
               (command->least == command->most ? Counted(command->least, "argument", "arguments")
                : command->most < 0
                    ? "at least " + Counted(command->least, "argument", "arguments")
                    : std::to_string(command->least) + " or " + Counted(command->most, "argument", "arguments")) +
               ", found " + std::to_string(args);
    return command->check ? command->check(c) : std::string();
}

HWND FindChildOfClass(HWND ancestor, const char *className) {
    for (const testing::WindowInfo &w : testing::Windows())
        if (w.window != ancestor && SameTextNoCase(w.className, className) && IsInside(w.window, ancestor))
            return w.window;
    return nullptr;
}

// The buttons a toolbar shows, by their ids, for messages; a greyed one says so.
std::string ToolbarButtonList(HWND toolbar) {
    std::string list;
    for (const testing::ToolbarButtonInfo &b : testing::ToolbarButtons(toolbar))
        if (!(b.style & TBSTYLE_SEP) && !(b.state & TBSTATE_HIDDEN))
            list += (list.empty() ? "" : ", ") + IdText(b.command) + (b.state & TBSTATE_ENABLED ? "" : " (disabled)");
    return list;
}

// The buttons a user sees in the window, for messages: by caption ("Run"), a button without one by its id, then
// the toolbar's buttons; a greyed one says so.
std::string ButtonList(HWND window) {
    std::string list;
    for (const testing::WindowInfo &w : testing::Windows()) {
        if (w.window == window || !SameTextNoCase(w.className, "BUTTON") || !w.visible || !IsInside(w.window, window))
            continue;
        list += (list.empty() ? "" : ", ") + (w.text.empty() ? IdText(w.id) : "\"" + w.text + "\"") +
                (w.enabled ? "" : " (disabled)");
    }
    if (HWND toolbar = FindChildOfClass(window, TOOLBARCLASSNAMEA)) {
        const std::string shown = ToolbarButtonList(toolbar);
        if (!shown.empty()) list += (list.empty() ? "" : ", ") + shown;
    }
    return list;
}

class Runner {
public:
    Runner(const Script &script, const ScriptEnvironment &environment) : script(script), env(environment) {
        source = env.frames ? env.frames : DesktopFrameSource();
    }

    ScriptOutcome Run() {
        const std::vector<int> run = testing::ModalDialogsRun();
        exporterWindowsBefore = std::count(run.begin(), run.end(), kExporterDialog);
        savesBefore = testing::SaveFileCalls().size();
        for (const NamedId &d : kDialogs) {
            testing::OnDialog(d.id, [this](testing::ModalDialog &dialog) {
                if (dialog.TemplateId() == kExporterDialog) ++exporterWindowsDriven;
                open.push_back(&dialog);
                RunCommands(&dialog);
                open.pop_back();
                // Frames are of the exporter window's preview: they stop when it closes.
                if (dialog.TemplateId() == kExporterDialog) framesEvery = 0;
            });
        }
        RunCommands(nullptr);
        // Dialogs opened after the script close again, as nobody drives them any more.
        for (const NamedId &d : kDialogs) testing::OnDialog(d.id, [](testing::ModalDialog &dialog) { dialog.Close(); });
        const auto &calls = testing::SaveFileCalls();
        for (size_t i = savesBefore; i < calls.size(); ++i) {
            if (!calls[i].chosen) continue;
            if (auto posix = testing::TranslatePath(*calls[i].chosen)) outcome.saved.push_back(*posix);
        }
        CheckAnswersTaken();
        return outcome;
    }

private:
    // Runs commands until the dialog (null: none) has ended or the script is done; what the script leaves
    // open is closed, as a user closes it.
    void RunCommands(testing::ModalDialog *dialog) {
        while (outcome.ok && next < script.commands.size()) {
            if (dialog && dialog->Ended()) return;
            const ScriptCommand &command = script.commands[next++];
            if (env.progress) env.progress(script.name + ":" + std::to_string(command.line) + ": " + command.Text());
            const size_t errorsBefore = testing::DesktopErrors().size();
            const size_t savesBefore = testing::SaveFileCalls().size();
            std::string why = Execute(command);
            if (why.empty()) why = WhatTheDesktopReported(errorsBefore, savesBefore);
            // The first failure is the one reported: a command that opened a dialog fails with the command
            // inside it that failed.
            if (!why.empty() && outcome.ok) {
                outcome.ok = false;
                outcome.error = script.name + ":" + std::to_string(command.line) + ": " + command.Text() + ": " + why;
            }
        }
        if (dialog && !dialog->Ended()) {
            if (dialog->TemplateId() == kExporterDialog) ReadNotes();
            dialog->Close();
        }
    }

    // What went wrong on the desktop while a command ran, since errorsBefore and savesBefore: a save dialog that
    // no answer awaited is told as the command's own doing, with the answer that was missing; empty when
    // nothing went wrong.
    static std::string WhatTheDesktopReported(size_t errorsBefore, size_t savesBefore) {
        std::string why;
        const auto &saves = testing::SaveFileCalls();
        for (size_t i = savesBefore; i < saves.size(); ++i) {
            if (saves[i].expected) continue;
            const std::string dialog = !saves[i].title.empty() ? "the save dialog \"" + saves[i].title + "\""
                                       : !saves[i].defaultExtension.empty()
                                           ? "a save dialog for a ." + saves[i].defaultExtension + " file"
                                           : std::string("a save dialog");
            why += std::string(why.empty() ? "" : "; ") + "it opened " + dialog +
                   ", which no answer awaited: give 'answer save FILE' (or 'answer cancel') before the command";
        }
        const auto &errors = testing::DesktopErrors();
        std::string others;
        for (size_t i = errorsBefore; i < errors.size(); ++i)
            if (why.empty() || errors[i].rfind("unexpected save-file dialog ", 0) != 0) others += "\n    " + errors[i];
        if (!others.empty()) why += (why.empty() ? "" : "; and ") + std::string("the desktop reported:") + others;
        return why;
    }

    // The notes of the Log page, read as a user reads them before closing the exporter window. A note read
    // before (the same window opened again) is kept once; a skin logs a note for each vertex, so the notes
    // met are looked up, not searched.
    void ReadNotes() {
        if (env.detail) env.detail("reading the Log page");
        outcome.logRead = true;
        for (LogNote &note : ReadLogNotes(Top()))
            if (notesMet.insert(note.where + '\n' + note.text).second) outcome.notes.push_back(std::move(note));
    }

    // Answers that no dialog took mean the run went otherwise than the script says.
    // Each kind of dialog takes its answers in order, so the ones left are the last queued of each kind.
    void CheckAnswersTaken() {
        std::vector<std::pair<int, std::string>> left;
        auto untaken = [&](const std::vector<std::pair<int, std::string>> &queued, size_t pending) {
            for (size_t i = queued.size() - std::min(pending, queued.size()); i < queued.size(); ++i)
                left.push_back(queued[i]);
        };
        untaken(saveAnswers, testing::QueuedSaveFileAnswers());
        untaken(boxAnswers, testing::QueuedMessageBoxAnswers());
        if (left.empty() || !outcome.ok) return;
        std::sort(left.begin(), left.end());
        outcome.ok = false;
        outcome.error = script.name + ": the script ended with answers that no dialog took:";
        for (const auto &answer : left) outcome.error += "\n    " + answer.second;
    }

    HWND Top() const { return open.empty() ? env.rollup : open.back()->Window(); }
    int TopTemplate() const { return open.empty() ? kRollupDialog : open.back()->TemplateId(); }

    std::string NeedExporterWindow() const {
        if (TopTemplate() == kExporterDialog) return {};
        return DialogName(kExporterDialog) + " is not open" +
               (open.empty() ? std::string() : " on top (" + DialogName(TopTemplate()) + " is)") +
               (open.empty() && ClosedAsItOpened() ? " (it ran, and closed as it opened)" : "");
    }

    // A modal dialog that ends while it opens never reaches its handler: the exporter window ran, but nothing
    // could be done in it.
    bool ClosedAsItOpened() const {
        const std::vector<int> run = testing::ModalDialogsRun();
        return std::count(run.begin(), run.end(), kExporterDialog) - exporterWindowsBefore > exporterWindowsDriven;
    }

    // Every command the script parser let through is in the table.
    std::string Execute(const ScriptCommand &c) {
        const Command *command = FindCommand(c.words[0]);
        return command ? command->run(*this, c) : "unknown command '" + c.words[0] + "'";
    }

public:
    // The commands' clicks (kCommands).
    std::string Close() {
        if (open.empty()) return "no dialog is open";
        if (TopTemplate() == kExporterDialog) ReadNotes();
        open.back()->Close();
        return {};
    }

    // Clicks the button; with onlyToTick, a check box only when it is not ticked yet.
    std::string Press(const std::string &word, bool onlyToTick = false) {
        HWND top = Top();
        if (!top) return "no window is open";
        int id = ControlIdByName(word);
        if (id < 0) id = Number(word).value_or(-1);
        HWND control = nullptr;
        std::string what;
        if (id >= 0) {
            control = testing::FindControl(top, id);
            what = "control " + IdText(id);
            if (!control && id >= kFirstToolbarButton && id <= kLastToolbarButton) {
                if (TopTemplate() != kExporterDialog)
                    return "no toolbar button " + IdText(id) + ": " + NeedExporterWindow();
                HWND toolbar = FindChildOfClass(top, TOOLBARCLASSNAMEA);
                if (!toolbar) return DialogName(kExporterDialog) + " has no toolbar, so no button " + IdText(id);
                return PressToolbarButton(toolbar, id);
            }
        } else {
            what = "button \"" + word + "\"";
            for (const testing::WindowInfo &w : testing::Windows())
                if (SameTextNoCase(w.className, "BUTTON") && w.text == word && IsInside(w.window, top))
                    control = w.window;
        }
        if (!control) {
            std::string why = DialogName(TopTemplate()) + " has no " + what;
            const std::string buttons = ButtonList(top);
            why += buttons.empty() ? "; it has no buttons" : "; its buttons are " + buttons;
            if (open.empty()) why += "; " + DialogName(kExporterDialog) + " is not open";
            return why;
        }
        const auto info = testing::WindowInfoOf(control);
        if (info && !info->enabled) return what + " is disabled";
        if (info && !info->visible) return what + " is hidden";
        if (onlyToTick && SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED) return {};
        testing::ClickButton(control);
        return {};
    }

    // A click on the toolbar's button, which a user can make only on a button the toolbar shows enabled; a
    // check button changes its state as it is clicked.
    std::string PressToolbarButton(HWND toolbar, int id) {
        const std::vector<testing::ToolbarButtonInfo> buttons = testing::ToolbarButtons(toolbar);
        auto button = std::find_if(buttons.begin(), buttons.end(), [&](const testing::ToolbarButtonInfo &b) {
            return !(b.style & TBSTYLE_SEP) && b.command == id;
        });
        const std::string name = "toolbar button " + IdText(id);
        if (button == buttons.end()) {
            HWND tabs = PageTabs(Top());
            const std::string tab = tabs ? CurrentTabText(tabs) : std::string();
            return "the toolbar of " + DialogName(kExporterDialog) + " has no button " + IdText(id) +
                   (tab.empty() ? std::string() : " while the " + tab + " page is shown") + "; its buttons are " +
                   ToolbarButtonList(toolbar);
        }
        const auto info = testing::WindowInfoOf(toolbar);
        if ((button->state & TBSTATE_HIDDEN) || (info && !info->visible)) return name + " is hidden";
        if (!(button->state & TBSTATE_ENABLED) || (info && !info->enabled)) return name + " is disabled";
        if (id == kCloseButton) {
            // The window is about to close: its notes are read first, on the Log page, whose toolbar has the
            // same button.
            ReadNotes();
            toolbar = FindChildOfClass(Top(), TOOLBARCLASSNAMEA);
            if (!toolbar) return DialogName(kExporterDialog) + " has no toolbar, so no button " + IdText(id);
        }
        testing::ClickToolbarButton(toolbar, id);
        return {};
    }

    std::string Page(const std::string &page) {
        if (std::string need = NeedExporterWindow(); !need.empty()) return need;
        HWND tabs = PageTabs(Top());
        if (!tabs)
            return DialogName(kExporterDialog) + " has no page tabs (control IDC_PAGES, " +
                   std::to_string(kPageTabsId) + ")";
        const int index = TabIndex(tabs, page);
        if (index < 0) return "the page tabs of " + DialogName(kExporterDialog) + " have no tab \"" + page + "\"";
        // A click on the tab: the window may keep its page; a click on the page shown changes nothing.
        testing::SelectTab(tabs, index);
        return {};
    }

    // The current page's window and its tree.
    std::string CurrentTree(HWND &page, HWND &tree) {
        if (std::string need = NeedExporterWindow(); !need.empty()) return need;
        std::string why;
        if (!ShownPage(Top(), page, tree, why)) return why;
        return {};
    }

    std::string Select(const std::vector<std::string> &path, bool twice = false) {
        HWND page = nullptr, tree = nullptr;
        if (std::string why = CurrentTree(page, tree); !why.empty()) return why;
        // Like a user, open each group on the way with its expand button (a click would select it).
        for (size_t depth = 1; depth < path.size(); ++depth) {
            HTREEITEM group = testing::FindTreeItem(tree, std::vector<std::string>(path.begin(), path.begin() + depth));
            if (group) SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(group));
        }
        HTREEITEM item = testing::FindTreeItem(tree, path);
        if (!item) {
            std::string joined;
            for (const std::string &p : path) joined += (joined.empty() ? "" : " / ") + p;
            return "the page's tree has no item " + joined;
        }
        if (!twice) {
            testing::ClickTreeItem(tree, item);
            return {};
        }
        testing::DoubleClickTreeItem(tree, item);
        if (env.doubleClicked) {
            HWND tabs = PageTabs(Top());
            env.doubleClicked(Top(), tabs ? CurrentTabText(tabs) : std::string(), path);
        }
        return {};
    }

    // A right click on the selected item opens the menu the page builds for it, and the entry is chosen there
    // by its text (or its command id) as a user clicks it.
    std::string Menu(const std::string &entry) {
        HWND page = nullptr, tree = nullptr;
        if (std::string why = CurrentTree(page, tree); !why.empty()) return why;
        HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
        if (!item) return "no item of the page is selected";
        const std::string where = "the item " + ItemPath(tree, item);
        const bool byText = std::any_of(std::begin(kMenuEntries), std::end(kMenuEntries),
                                        [&](const NamedId &e) { return entry == e.name; });
        int id = ControlIdByName(entry);
        if (id < 0) id = Number(entry).value_or(-1);
        const std::string what = byText ? "\"" + entry + "\"" : IdText(id);
        const size_t menus = testing::PopupMenuCalls().size();
        if (byText) testing::QueuePopupMenuChoice(entry);
        else testing::QueuePopupMenuAnswer(static_cast<UINT>(id));
        testing::RightClickTreeItem(tree, item);
        if (testing::PopupMenuCalls().size() == menus) {
            testing::DropPopupMenuAnswers();
            return "a right click on " + where + " opens no menu, so no entry " + what;
        }
        const testing::PopupMenuCall &call = testing::PopupMenuCalls()[menus];
        if (call.chosen != 0) return {};
        // The desktop recorded the refusal too; this message names the item and what its menu offers.
        auto offered = std::find_if(call.entries.begin(), call.entries.end(), [&](const testing::MenuEntryInfo &e) {
            return !e.separator && (byText ? e.text == entry : static_cast<int>(e.id) == id);
        });
        std::string list;
        for (const testing::MenuEntryInfo &e : call.entries)
            if (!e.separator) list += (list.empty() ? "\"" : ", \"") + e.text + "\"" + (e.grayed ? " (greyed)" : "");
        if (offered != call.entries.end()) return "the entry " + what + " of the menu of " + where + " is greyed";
        return "the menu of " + where + " has no entry " + what + "; it offers " + list;
    }

    std::string Answer(const ScriptCommand &c) {
        const std::string &kind = c.words[1];
        const std::pair<int, std::string> queued{c.line, "line " + std::to_string(c.line) + ": " + c.Text()};
        if (kind == "cancel") {
            testing::QueueSaveFileCancel();
            saveAnswers.push_back(queued);
        } else if (kind == "save") {
            std::filesystem::path path(c.words[2]);
            if (path.is_relative()) path = std::filesystem::path(env.outDir) / path;
            std::error_code ec;
            path = std::filesystem::absolute(path, ec).lexically_normal();
            // A name the host cannot give back unchanged would have the plug-in write another file.
            const std::optional<std::string> hostPath = HostPathFor(path.string());
            if (!hostPath) return "the host cannot name the file " + path.string();
            testing::QueueSaveFileAnswer(*hostPath);
            saveAnswers.push_back(queued);
        } else {
            for (const NamedId &a : kAnswers)
                if (c.words[2] == a.name) testing::QueueMessageBoxAnswer(a.id);
            boxAnswers.push_back(queued);
        }
        return {};
    }

    std::string Ticks(int count) {
        for (int i = 0; i < count; ++i) {
            // What the tick's frame shows is told before the tick: its draw shows the values of the flush
            // before it.
            const bool saves = framesEvery > 0 && (framesCounter + 1) % framesEvery == 0;
            std::optional<FrameView> view;
            if (saves && env.views) {
                if (std::string why = LookAtView(view); !why.empty()) return why;
            }
            testing::AdvanceTime(kTickMs);
            ++outcome.ticks;
            ++framesCounter;
            if (saves) {
                if (std::string why = SaveFrame(view); !why.empty()) return why;
            }
            // After the tick's frame, so that the last line counts every frame saved.
            if (env.progress)
                env.progress("playing: tick " + std::to_string(i + 1) + " of " + std::to_string(count) + ", " +
                             Counted(static_cast<long long>(outcome.frames.size()), "frame", "frames") + " saved");
        }
        return {};
    }

    std::string Frames(const std::string &folder, int every) {
        if (std::string need = NeedExporterWindow(); !need.empty()) return need;
        std::filesystem::path path(folder);
        if (path.is_relative()) path = std::filesystem::path(env.outDir) / path;
        if (const std::string why = MakeFolders(path.string()); !why.empty())
            return "cannot make the folder " + kiro::support::Printable(path.string()) + ": " + why;
        RemoveEarlierFrames(path);
        if (env.views) {
            if (std::string why; !index.Start(path, why)) return why;
        }
        framesFolder = path;
        framesEvery = every;
        framesCounter = 0;
        return {};
    }

    // Frames an earlier run saved into the folder would mix with this run's: the files this program names
    // frame_NNNN.png go, unless this run saved them; nothing else in the folder is touched.
    void RemoveEarlierFrames(const std::filesystem::path &folder) {
        std::error_code ec;
        for (const auto &entry : std::filesystem::directory_iterator(folder, ec)) {
            const std::string name = entry.path().filename().string();
            if (!IsFrameName(name) || entry.is_directory(ec)) continue;
            if (std::find(outcome.frames.begin(), outcome.frames.end(), entry.path().string()) != outcome.frames.end())
                continue;
            std::filesystem::remove(entry.path(), ec);
        }
    }

    // What the exporter window will show in the next tick's frame; empty, or why it cannot be told.
    std::string LookAtView(std::optional<FrameView> &view) {
        HWND exporter = testing::FindDialog(kExporterDialog);
        if (!exporter) return "no frame to save: " + NeedExporterWindow();
        FrameView seen;
        std::string why;
        if (!env.views(exporter, seen, why)) return "no frame to save: " + why;
        view = seen;
        return {};
    }

    std::string SaveFrame(const std::optional<FrameView> &view) {
        HWND exporter = testing::FindDialog(kExporterDialog);
        if (!exporter) return "no frame to save: " + NeedExporterWindow();
        PreviewFrame frame;
        std::string why;
        if (!source(exporter, frame, why)) return "no frame to save: " + why;
        char name[32];
        std::snprintf(name, sizeof name, "frame_%04zu.png", outcome.frames.size() + 1);
        const std::string file = (framesFolder / name).string();
        if (std::string why; !WritePng(file, frame, &why))
            return "cannot write " + kiro::support::Printable(file) + ": " + why;
        outcome.frames.push_back(file);
        if (view) {
            if (std::string why; !index.Add(file, frame, *view, why)) return why;
        }
        return {};
    }

private:
    const Script &script;
    const ScriptEnvironment &env;
    FrameSource source;
    ScriptOutcome outcome;
    size_t next = 0;
    std::vector<testing::ModalDialog *> open;
    std::filesystem::path framesFolder;
    FrameIndex index;
    int framesEvery = 0;
    int framesCounter = 0;
    long exporterWindowsDriven = 0;
    long exporterWindowsBefore = 0;  // exporter windows that ran before the script (a look at the pages)
    size_t savesBefore = 0;          // save dialogs that ran before the script
    std::vector<std::pair<int, std::string>> saveAnswers;  // the answers the script queued: line, "line N: answer ..."
    std::vector<std::pair<int, std::string>> boxAnswers;
    std::unordered_set<std::string> notesMet;  // outcome.notes' places and texts, for the look-up
};

const Command kCommands[] = {
    {"press", 1, 1, nullptr, [](Runner &r, const ScriptCommand &c) { return r.Press(c.words[1]); }},
    {"tick", 1, 1, nullptr, [](Runner &r, const ScriptCommand &c) { return r.Press(c.words[1], true); }},
    {"page", 1, 1, CheckPage, [](Runner &r, const ScriptCommand &c) { return r.Page(c.words[1]); }},
    {"select", 1, -1, nullptr,
     [](Runner &r, const ScriptCommand &c) {
         return r.Select(std::vector<std::string>(c.words.begin() + 1, c.words.end()));
     }},
    {"double-click", 1, -1, nullptr,
     [](Runner &r, const ScriptCommand &c) {
         return r.Select(std::vector<std::string>(c.words.begin() + 1, c.words.end()), true);
     }},
    {"menu", 1, 1, CheckMenu, [](Runner &r, const ScriptCommand &c) { return r.Menu(c.words[1]); }},
    {"answer", 1, 2, CheckAnswer, [](Runner &r, const ScriptCommand &c) { return r.Answer(c); }},
    {"ticks", 1, 1, CheckTicks, [](Runner &r, const ScriptCommand &c) { return r.Ticks(*Number(c.words[1])); }},
    {"frames", 2, 2, CheckFrames,
     [](Runner &r, const ScriptCommand &c) { return r.Frames(c.words[1], *Number(c.words[2])); }},
    {"close", 0, 0, nullptr, [](Runner &r, const ScriptCommand &) { return r.Close(); }},
};

const Command *FindCommand(const std::string &name) {
    for (const Command &command : kCommands)
        if (name == command.name) return &command;
    return nullptr;
}

}  // namespace

std::string ScriptCommand::Text() const {
    std::string text;
    for (const std::string &w : words) {
        const bool quote = w.empty() || w.find_first_of(" \t\"#") != std::string::npos;
        text += (text.empty() ? "" : " ") + (quote ? "\"" + w + "\"" : w);
    }
    return text;
}

int ControlIdByName(const std::string &name) {
    for (const NamedId &n : kSystemIds)
        if (name == n.name) return n.id;
    for (const NamedId &n : kExporterIds)
        if (name == n.name && Nameable(n)) return n.id;
    return -1;
}

std::optional<Script> ParseScript(const std::string &text, const std::string &name, std::string &error) {
    Script script;
    script.name = name;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ScriptCommand command;
        command.line = number;
        std::string why;
        if (!SplitWords(line, command.words, why)) {
            error = name + ":" + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
        if (command.words.empty()) continue;
        if (std::string bad = CheckCommand(command); !bad.empty()) {
            error = name + ":" + std::to_string(number) + ": " + bad;
            return std::nullopt;
        }
        script.commands.push_back(std::move(command));
    }
    return script;
}

FrameSource DesktopFrameSource() {
    // The preview is blitted at (263, 38), 512 by 384, into the exporter window's client area.
    constexpr int kLeft = 263, kTop = 38, kWidth = 512, kHeight = 384;
    return [](HWND exporterWindow, PreviewFrame &frame, std::string &why) {
        const testing::SurfaceImage surface = testing::WindowSurface(exporterWindow);
        if (surface.width < kLeft + kWidth || surface.height < kTop + kHeight) {
            why = "the exporter window's surface (" + std::to_string(surface.width) + " x " +
                  std::to_string(surface.height) + ") does not hold the preview area";
            return false;
        }
        frame.width = kWidth;
        frame.height = kHeight;
        frame.pixels.resize(static_cast<size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                frame.pixels[static_cast<size_t>(y) * kWidth + x] = surface.At(kLeft + x, kTop + y);
            }
        }
        return true;
    };
}

ScriptOutcome RunScript(const Script &script, const ScriptEnvironment &environment) {
    return Runner(script, environment).Run();
}

}  // namespace kirohost
