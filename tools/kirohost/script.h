// The scripting surface of kirohost: a line-based script of user actions on the plug-in's windows (which
// button, which page, which answers to the dialogs, how long to play), parsed and then run on the desktop of
// the Win32 stand-in as a user would act.
//
//   press <control id, name or caption>   click a button, or a toolbar button of the exporter window (only
//                                         one shown and enabled; a check button changes its state)
//   tick <caption, name or id>            click a check box only when it is not ticked yet
//   page <Nodes|Bones|Materials|Log>      click a tab of the exporter window
//   select <item> [<child> ...]           click a tree item of the current page, by its texts from the top
//   double-click <item> [<child> ...]     double-click a tree item of the current page, by its texts from the
//                                         top (a camera's on the Nodes page: the preview looks through it)
//   menu <entry text, name or id>         right-click the selected item and choose the entry of the menu the
//                                         page opens (an entry it does not offer, or greys, is an error)
//   answer save <path>                    the next save dialog picks path (relative: in the output folder)
//   answer cancel                         the next save dialog is cancelled
//   answer message <IDYES|IDNO|IDOK|IDCANCEL>  the next message box is answered so
//   ticks <n>                             let n preview timer ticks (50 ms each) pass
//   frames <folder> <every n>             in the exporter window: save every n-th tick's preview frame as a
//                                         PNG, until the window closes, each with its line in the folder's
//                                         index.txt (frame_index.h)
//   close                                 close the window on top (its close box)
// One command a line; '#' starts a comment; a word with spaces is written in double quotes. A script that ends
// with answers no dialog took has failed: the run went otherwise than it says.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "log_note.h"

namespace kirohost {

struct ScriptCommand {
    int line = 0;
    std::vector<std::string> words;  // the command's name first
    std::string Text() const;        // the words joined again, for messages
};

struct Script {
    std::string name;  // the file, or "default script"
    std::vector<ScriptCommand> commands;
};

// Parses and checks the commands' names and arguments; an error names the line: "job.txt:4: ...".
std::optional<Script> ParseScript(const std::string &text, const std::string &name, std::string &error);

// The control and menu identifiers a script may name, with their values; -1 when name is none of them.
int ControlIdByName(const std::string &name);

// One preview frame: 0x00RRGGBB pixels, top row first.
struct PreviewFrame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};
// Where frames come from: fills the frame of the exporter window (null when none is open), or returns false
// with why.
using FrameSource = std::function<bool(HWND exporterWindow, PreviewFrame &frame, std::string &why)>;
// The default source: the pixels of the exporter window's preview area, as the desktop keeps them.
FrameSource DesktopFrameSource();

// What one frame of the exporter window shows, for the index of the frames (frame_index.h).
struct FrameView {
    long long ticks = 0;   // the time whose values the frame draws, in host ticks (4800 a second)
    float seconds = 0.0f;  // the same time as the preview's clock holds it, which may lie off the whole tick
    std::string page;      // the exporter window's page: "Nodes", "Bones", "Materials" or "Log"
    std::string camera;    // the camera the scene is seen through; empty on the Materials page
};
// Tells, before a timer tick, what the frame that the tick draws will show; false with why when it cannot.
using FrameViewSource = std::function<bool(HWND exporterWindow, FrameView &view, std::string &why)>;

// What a run touched, for the summary.
struct ScriptOutcome {
    bool ok = true;
    std::string error;                // the failing command and why
    std::vector<std::string> saved;   // POSIX paths chosen in save dialogs
    std::vector<std::string> frames;  // PNG files written
    int ticks = 0;                    // ticks played
    std::vector<LogNote> notes;       // the lines of the Log page, read before each exporter window closed
                                      // (a line read again in a later window is kept once)
    bool logRead = false;             // an exporter window's Log page was read
};

struct ScriptEnvironment {
    HWND rollup = nullptr;  // the utility's rollup page
    std::string outDir;     // relative paths of the script are in here
    FrameSource frames;     // null: DesktopFrameSource
    FrameViewSource views;  // null: the frames get no index
    // Told of each double click on a page's item, after it (null: nobody is).
    std::function<void(HWND exporterWindow, const std::string &page, const std::vector<std::string> &item)>
        doubleClicked;
    std::function<void(const std::string &)> progress;  // one progress line, replaced each call; may be null
    std::function<void(const std::string &)> detail;    // what the command shown is at ("reading the Log page");
                                                        // may be null
};

// Runs the script; stops at the first command that fails, closing the dialogs it opened. Before the script
// closes the exporter window (or it is closed for the script), the Log page's notes are read as a user reads
// them, by a click on its tab.
ScriptOutcome RunScript(const Script &script, const ScriptEnvironment &environment);

}  // namespace kirohost
