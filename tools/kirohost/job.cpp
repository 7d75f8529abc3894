// kirohost's run, step by step: the preparation (output folder, script, registry, wizard), the scene and the
// module, the run of the script on the plug-in's windows, and the summary.
#include "job.h"

#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

#include <maxapi.h>
#include <utilapi.h>

#include "counted.h"
#include "default_script.h"
#include "frame_index.h"
#include "host_paths.h"
#include "input_file.h"
#include "kiro_testing/host_scene.h"
#include "kiro_testing/scripted_desktop.h"
#include "kiro_testing/scripted_shell.h"
#include "lower_case.h"
#include "map_images.h"
#include "module_host.h"
#include "options.h"
#include "output_files.h"
#include "progress_line.h"
#include "reader/check.h"
#include "sample_scene.h"
#include "scene_json/scene_json.h"
#include "support/command_line.h"
#include "support/printable.h"
#include "wizard_requests.h"

namespace kirohost {

namespace fs = std::filesystem;
using kiro::support::Printable;
using kiro::support::PrintableLines;

namespace {

// What the started wizard prints goes here, in the output folder.
constexpr const char *kWizardLogName = "wizard.log";

bool IsExportedFile(const fs::path &path) {
    const std::string ext = Lower(path.extension().string());
    return ext == ".scn" || ext == ".msh" || ext == ".skn" || ext == ".act";
}

// The plug-in's own message about a file it did not write: the last message box whose text names the file.
std::string PluginMessageAbout(const std::string &posixPath) {
    const std::string host = Lower(HostPathOf(posixPath));
    const auto &boxes = kiro::testing::MessageBoxCalls();
    for (auto box = boxes.rbegin(); box != boxes.rend(); ++box)
        if (Lower(box->text).find(host) != std::string::npos) return box->text;
    return {};
}

// Why the system refused a file the plug-in did not write: the last failure of an open, write or move of it or
// of the name it was staged under ("scene.scn~"), as "path: reason"; empty when the stand-in saw none.
std::string SystemReasonAbout(const std::string &posixPath) {
    const std::vector<kiro::testing::FileFailure> failures = kiro::testing::FileFailures();
    for (auto failure = failures.rbegin(); failure != failures.rend(); ++failure) {
        const bool staged = failure->path.rfind(posixPath + "~", 0) == 0;
        if (failure->path == posixPath || staged) return failure->path + ": " + failure->reason;
    }
    return {};
}

// What the run shows on the progress line besides the script's commands: the host's progress bar, as the host's
// status bar shows it, and the file the plug-in writes, with how much of it is written.
struct ProgressFeeds {
    ProgressLine *line = nullptr;
    std::string barTitle;
};
ProgressFeeds feeds;

void ShowHostProgress(void *context, const ProgressEventRecord &event) {
    auto &f = *static_cast<ProgressFeeds *>(context);
    if (!f.line) return;
    if (event.kind == PROGRESS_EVENT_START) f.barTitle = event.title;
    if (event.kind == PROGRESS_EVENT_END) f.barTitle.clear();
    f.line->Detail(event.kind == PROGRESS_EVENT_UPDATE ? f.barTitle + " " + std::to_string(event.percent) + "%"
                                                       : f.barTitle);
}

void ShowFileWrite(const std::string &posixPath, uint64_t bytes) {
    if (!feeds.line) return;
    char amount[32];
    if (bytes < 1024) std::snprintf(amount, sizeof amount, "%llu bytes", static_cast<unsigned long long>(bytes));
    else if (bytes < (1u << 20))
        std::snprintf(amount, sizeof amount, "%llu KB", static_cast<unsigned long long>(bytes >> 10));
    else std::snprintf(amount, sizeof amount, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
    feeds.line->Detail("writing " + fs::path(posixPath).filename().string() + ": " + amount);
}

// The feeds shown on a progress line for as long as the object lives (or until Stop).
class ProgressFeedsShown {
public:
    ProgressFeedsShown(ProgressLine &line, Interface &host) : host(host) {
        feeds.line = &line;
        host.ObserveProgress(ShowHostProgress, &feeds);
        kiro::testing::WatchFileWrites(ShowFileWrite);
    }
    ~ProgressFeedsShown() { Stop(); }
    ProgressFeedsShown(const ProgressFeedsShown &) = delete;
    ProgressFeedsShown &operator=(const ProgressFeedsShown &) = delete;
    void Stop() {
        kiro::testing::WatchFileWrites(nullptr);
        host.ObserveProgress(nullptr, nullptr);
        feeds.line = nullptr;
        feeds.barTitle.clear();
    }

private:
    Interface &host;
};

// The terminal's width for the progress line, 0 when it does not say.
int TerminalColumns() {
    struct winsize size {};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

}  // namespace

std::vector<WrittenFile> CheckWrittenFiles(const std::vector<std::string> &saved,
                                           const std::vector<std::string> &written) {
    std::vector<WrittenFile> files;
    const std::set<std::string> chosen(saved.begin(), saved.end());
    std::set<std::string> listed;
    for (const std::string &path : written) {
        std::error_code ec;
        if (!listed.insert(path).second || !fs::is_regular_file(path, ec)) continue;
        WrittenFile file;
        file.path = path;
        file.bytes = fs::file_size(path, ec);
        if (chosen.count(path) || IsExportedFile(path)) {
            const kiro::reader::CheckResult result = kiro::reader::CheckFile(file.path);
            file.checked = true;
            file.ok = result.ok;
            file.verdict = result.ok ? "kirocheck: ok" : "kirocheck: " + result.message;
        }
        files.push_back(file);
    }
    for (const std::string &path : saved) {
        if (!listed.insert(path).second) continue;
        WrittenFile file;
        file.path = path;
        file.ok = false;
        file.verdict = "not written";
        files.push_back(file);
    }
    return files;
}

namespace {

// How a step of the run ends: the run goes on (nullopt) or ends with this exit status.
using RunEnd = std::optional<int>;

// The answers given without a run: a bad command line, --help, --version.
RunEnd AnswerWithoutARun(const ParsedOptions &parsed, std::ostream &out, std::ostream &err) {
    if (!parsed.error.empty()) {
        err << "kirohost: " << PrintableLines(parsed.error) << "\n";
        return kExitUsage;
    }
    if (parsed.options.help) {
        out << HelpText();
        return kExitDone;
    }
    if (parsed.options.version) {
        out << kiro::support::VersionLine("kirohost");
        return kExitDone;
    }
    return std::nullopt;
}

// What the run stands on before it touches a scene: its output folder, the script of --script (none: the main
// job's script is made for the scene) and the file the started wizard prints to.
struct RunGround {
    std::string outDir;
    std::optional<Script> script;
    std::string wizardLog;
};

// The output folder as the plug-in can be given it, made (and its registry folder writable) unless the run only
// prints the script.
RunEnd PrepareOutputFolder(const Options &options, std::string &outDir, std::ostream &err) {
    std::error_code ec;
    outDir = fs::absolute(options.outDir, ec).lexically_normal().string();
    while (outDir.size() > 1 && outDir.back() == '/') outDir.pop_back();
    // The plug-in is given Win32 paths into the folder: a folder they cannot name would have it write elsewhere.
    // Where a folder's name differs only in letter case, the plug-in writes into the one that exists, and so
    // does this program.
    const std::optional<std::string> resolvedOut = ResolvedPosixPath(outDir);
    if (!resolvedOut) {
        err << "kirohost: the output folder " << Printable(outDir)
            << " cannot be given to the plug-in: Win32 paths cannot hold its name (a backslash, colon, wildcard or "
               "quote, or too long a path)\n";
        return kExitUsage;
    }
    outDir = *resolvedOut;
    if (options.printScript) return std::nullopt;
    if (const std::string why = MakeFolders(outDir); !why.empty()) {
        err << "kirohost: cannot make the output folder " << Printable(outDir) << ": " << why << "\n";
        return kExitFailed;
    }
    // The plug-in's registry is kept in the folder, which the Win32 stand-in writes without a word when it
    // cannot: a folder the run cannot write into is told here, before anything runs.
    const std::string registryFolder = fs::path(kiro::testing::RegistryFilePath(outDir)).parent_path().string();
    std::string why = MakeFolders(registryFolder);
    if (why.empty() && ::access(registryFolder.c_str(), W_OK | X_OK) != 0) why = std::strerror(errno);
    if (!why.empty()) {
        err << "kirohost: cannot keep the plug-in's registry in " << Printable(registryFolder) << ": " << why << "\n";
        return kExitFailed;
    }
    return std::nullopt;
}

// The script of --script, read and parsed, so that a bad script is found before anything runs.
RunEnd ReadScriptFile(const Options &options, std::optional<Script> &script, std::ostream &err) {
    if (options.scriptFile.empty()) return std::nullopt;
    std::string why;
    const std::optional<std::string> text = ReadInputFile(options.scriptFile, "script", SIZE_MAX, why);
    if (!text) {
        err << "kirohost: " << Printable(options.scriptFile) << ": " << why << "\n";
        return kExitBadInput;
    }
    std::string scriptError;
    script = ParseScript(*text, options.scriptFile, scriptError);
    if (!script) {
        err << "kirohost: " << PrintableLines(scriptError) << "\n";
        return kExitBadInput;
    }
    return std::nullopt;
}

// Where the plug-in keeps its preferences and finds its installation, and whether its "Yes" to the wizard starts
// a real program; returns the file that program prints to.
std::string PrepareRegistryAndWizard(const Options &options, const std::string &outDir) {
    // The plug-in's preferences stay in the output folder, not in the user's configuration (a look at the
    // pages for --print-script keeps them in memory). The installation folder is what an installer records:
    // the folder of this build's wizard.
    if (!options.printScript) kiro::testing::PersistRegistry(outDir);
#ifdef KIROHOST_WIZARD_PATH
    const auto wizardFolder = HostPathFor(fs::path(KIROHOST_WIZARD_PATH).parent_path().string());
    if (wizardFolder && !kiro::testing::ReadRegistryValue(HKEY_CURRENT_USER, kPluginRegistryKey, "InstallPath"))
        kiro::testing::WriteRegistryString(HKEY_CURRENT_USER, kPluginRegistryKey, "InstallPath", *wizardFolder);
#endif
    // Only when asked does the plug-in's "Yes" to the wizard start a real program; what it prints is kept.
    const std::string wizardLog = (fs::path(outDir) / kWizardLogName).string();
    kiro::testing::AllowProgramStarts(options.wizard && !options.printScript);
    if (options.wizard && !options.printScript) {
        std::error_code ec;
        fs::remove(wizardLog, ec);
        kiro::testing::CaptureProgramOutput(wizardLog);
    }
    return wizardLog;
}

// The first step: the desktop reset, the output folder, the script of --script, the registry and the wizard.
RunEnd Prepare(const Options &options, RunGround &ground, std::ostream &err) {
    kiro::testing::ResetDesktop();
    if (const RunEnd end = PrepareOutputFolder(options, ground.outDir, err)) return end;
    if (const RunEnd end = ReadScriptFile(options, ground.script, err)) return end;
    ground.wizardLog = PrepareRegistryAndWizard(options, ground.outDir);
    return std::nullopt;
}

// The plug-in's module and the host scene it is opened on; the module outlives the scene, whose host window
// holds the module's rollup page.
struct ModuleAndScene {
    PluginModule module;
    kiro::testing::HostScene scene;
    SceneSummary summary;   // with the maps of the scene and the fields that name their files
    std::string sceneName;  // the scene file, as the summary names it
};

// Builds the scene of --scene, or the sample scene (written into the output folder with its bitmap unless the
// run only prints the script), and loads the module; tells both on out unless the run only prints the script.
RunEnd LoadSceneAndModule(const Options &options, const std::string &outDir, ModuleAndScene &loaded, std::ostream &out,
                          std::ostream &err) {
    SceneSummary &summary = loaded.summary;
    std::optional<SceneError> sceneError;
    std::string &sceneName = loaded.sceneName;
    if (!options.sceneFile.empty()) {
        sceneName = options.sceneFile;
        sceneError = BuildSceneFromFile(options.sceneFile, loaded.scene, summary);
    } else {
        const std::string bitmap = (fs::path(outDir) / kSampleBitmapName).string();
        std::string why;
        if (!options.printScript && !WriteSampleBitmap(bitmap, &why)) {
            err << "kirohost: cannot write " << Printable(bitmap) << ": " << why << "\n";
            return kExitFailed;
        }
        const std::string text = SampleSceneText(bitmap);
        sceneName = (fs::path(outDir) / "sample_scene.json").string();
        if (!options.printScript && !WriteWholeFile(sceneName, text, why)) {
            err << "kirohost: cannot write " << Printable(sceneName) << ": " << why << "\n";
            return kExitFailed;
        }
        sceneError = BuildSceneFromText(text, "sample scene", outDir, loaded.scene, summary);
    }
    if (sceneError) {
        err << "kirohost: " << PrintableLines(sceneError->Text()) << "\n";
        return kExitBadInput;
    }

    PluginModule &module = loaded.module;
    const std::string modulePath =
        ModulePath(options.moduleDir.empty() ? DefaultModuleFolder() : options.moduleDir, options.host);
    if (!module.Load(modulePath)) {
        err << "kirohost: " << Printable(module.Error()) << "\n";
        return kExitFailed;
    }
    if (!options.printScript) {  // --print-script prints nothing but the script
        out << "kirohost: " << Printable(modulePath) << " (version word 0x" << std::hex << module.Version() << std::dec
            << ", \"" << Printable(module.ClassName()) << "\")\n";
        out << "scene: " << Printable(sceneName) << ": " << Counted(summary.nodes, "node", "nodes") << ", "
            << Counted(summary.materials, "material", "materials") << ", "
            << Counted(summary.maps, "bitmap map", "bitmap maps") << "\n";
    }
    return std::nullopt;
}

// What the script did: its outcome, the files the run wrote with kirocheck's verdicts and, for the main job's
// script (madeScript), what the script left out of the scene.
struct RunDone {
    ScriptOutcome outcome;
    std::vector<WrittenFile> written;
    std::vector<std::string> leftOut;
    bool madeScript = false;
    std::vector<std::string> mapsWithoutImage;  // MapsWithoutImage
};

// The main job's script, made for the scene from what its pages offer; with --print-script it is printed on out
// instead and the run ends. closeUtility leaves the utility where the run ends here.
RunEnd MakeMainJobScript(const Options &options, HWND rollup, ProgressLine &progress,
                         const std::function<void()> &closeUtility, std::optional<Script> &script,
                         std::vector<std::string> &leftOut, std::ostream &out, std::ostream &err) {
    // The look presses "Run" as the script does: on a long range it takes as long.
    progress.Show("looking at the pages for the main job's script");
    const DefaultScript made = MakeDefaultScript(SurveyScene(rollup), options.playTicks.value_or(kDefaultPlayTicks),
                                                 options.wizard, WizardInstalled());
    if (options.printScript) {
        closeUtility();
        progress.Finish();
        out << made.text;
        return kExitDone;
    }
    std::string scriptError;
    script = ParseScript(made.text, "default script", scriptError);
    if (!script) {
        progress.Finish();
        err << "kirohost: the default script made for the scene cannot be read back: " << PrintableLines(scriptError)
            << "\n";
        closeUtility();
        return kExitFailed;
    }
    leftOut = made.leftOut;
    return std::nullopt;
}

// The second step: opens the utility, makes the main job's script where --script gave none, runs the script with
// the progress line on err, leaves the utility and checks the files written.
RunEnd Run(const Options &options, RunGround &ground, ModuleAndScene &loaded, const FrameSource &frames, RunDone &done,
           std::ostream &out, std::ostream &err) {
    PluginModule &module = loaded.module;
    Interface &host = loaded.scene.Host();
    IUtil util;
    HWND rollup = module.OpenUtility(host, util);
    if (!rollup) {
        err << "kirohost: " << Printable(module.Error()) << "\n";
        return kExitFailed;
    }
    const auto closeUtility = [&] { module.CloseUtility(host, util); };

    // The line is rewritten in place, which only a terminal shows as one line; a log gets none of it. Its
    // heartbeat, a thread that redraws it, runs only on a real terminal.
    const bool realTerminal = &err == &std::cerr && isatty(STDERR_FILENO);
    const bool terminal = &err != &std::cerr || realTerminal;
    ProgressLine progress(err, !options.quiet && terminal, realTerminal, realTerminal ? TerminalColumns() : 0);
    ProgressFeedsShown feedsShown(progress, host);

    done.madeScript = !ground.script;
    if (done.madeScript) {
        const RunEnd end =
            MakeMainJobScript(options, rollup, progress, closeUtility, ground.script, done.leftOut, out, err);
        if (end) return end;
    }

    ScriptEnvironment environment;
    environment.rollup = rollup;
    environment.outDir = ground.outDir;
    environment.frames = frames;
    const PreviewViews views = ModuleFrameViews(module.Handle(), loaded.scene);
    environment.views = views.look;
    environment.doubleClicked = views.doubleClicked;
    environment.progress = [&](const std::string &text) { progress.Show(text); };
    environment.detail = [&](const std::string &text) { progress.Detail(text); };
    done.outcome = RunScript(*ground.script, environment);
    closeUtility();
    progress.Show("checking the files written");
    done.written = CheckWrittenFiles(done.outcome.saved, kiro::testing::FilesWritten());
    done.mapsWithoutImage = MapsWithoutImage(loaded.summary.mapFiles, loaded.sceneName);
    feedsShown.Stop();
    progress.Finish();
    return std::nullopt;
}

// The files of the summary, each with its size and kirocheck's verdict, and for a file not written what the
// plug-in and the system said of it; false when one failed.
bool SummariseFiles(const std::vector<WrittenFile> &written, std::ostream &out) {
    bool ok = true;
    if (written.empty()) out << "no file written by the plug-in\n";
    for (const WrittenFile &file : written) {
        out << "  " << Printable(file.path);
        if (file.verdict != "not written")
            out << " (" << Counted(static_cast<long long>(file.bytes), "byte", "bytes") << ")";
        if (!file.verdict.empty()) out << ": " << Printable(file.verdict);
        if (file.verdict == "not written") {
            const std::string said = PluginMessageAbout(file.path);
            if (!said.empty()) out << ": the plug-in said \"" << Printable(said) << "\"";
            const std::string why = SystemReasonAbout(file.path);
            if (!why.empty()) out << " (" << Printable(why) << ")";
        }
        out << "\n";
        ok = ok && file.ok;
    }
    return ok;
}

// The Log page's notes, which a user who never opens the page still reads here, and, once, that neither notes
// nor saves the default script left out are there.
void SummariseNotes(const RunDone &done, std::ostream &out) {
    const ScriptOutcome &outcome = done.outcome;
    if (!outcome.notes.empty()) {
        out << "notes on the exporter window's Log page:\n";
        for (const std::string &line : SummaryNoteLines(outcome.notes)) out << "  " << Printable(line) << "\n";
    }
    const bool nothingLeftOut = done.madeScript && done.leftOut.empty();
    const bool noNotes = outcome.logRead && outcome.notes.empty();
    if (nothingLeftOut && noNotes)
        out << "the default script left nothing out, and the exporter window's Log page has no notes\n";
    else if (nothingLeftOut) out << "the default script left nothing out\n";
    else if (noNotes) out << "the exporter window's Log page has no notes\n";
}

// With --wizard, waits for the wizard the plug-in started and tells how it went; false when no checked scene
// file was written, the plug-in started no wizard on it, or the wizard failed.
bool SummariseWizard(const Options &options, const std::string &wizardLog, const std::vector<WrittenFile> &written,
                     std::ostream &out, std::ostream &err) {
    const WizardReport wizard = ReportWizardRequests(options.wizard, wizardLog, out, err);
    if (!options.wizard) return true;
    const WrittenFile *sceneFile = nullptr;
    for (const WrittenFile &file : written)
        if (Lower(fs::path(file.path).extension().string()) == ".scn" && file.ok && file.checked) sceneFile = &file;
    std::error_code ec;
    if (fs::is_regular_file(wizardLog, ec) && fs::file_size(wizardLog, ec) > 0)
        out << "  " << Printable(wizardLog) << ": what the wizard printed\n";
    if (!sceneFile) {
        err << "kirohost: no scene file was written, so the wizard is not started\n";
        return false;
    }
    if (!wizard.requested) {
        err << "kirohost: the plug-in started no wizard on " << Printable(sceneFile->path) << "\n";
        return false;
    }
    return !wizard.failed && wizard.closed;
}

// The last step: the summary on out (what was played, the output folder and its files, the Log page's notes, the
// wizard) and the script's failure on err; the run's exit status.
int Summarise(const Options &options, const RunGround &ground, const RunDone &done, std::ostream &out,
              std::ostream &err) {
    const ScriptOutcome &outcome = done.outcome;
    out << "played " << Counted(outcome.ticks, "tick", "ticks") << " (" << outcome.ticks * kTickMilliseconds / 1000.0
        << " s)";
    if (!outcome.frames.empty())
        out << ", " << Counted(static_cast<long long>(outcome.frames.size()), "frame", "frames") << " in "
            << Printable(fs::path(outcome.frames.front()).parent_path().string());
    out << "\n";
    for (const std::string &note : done.leftOut) out << "default script: " << Printable(note) << "\n";
    out << "output folder: " << Printable(ground.outDir) << "\n";
    if (options.sceneFile.empty())
        out << "  sample_scene.json, " << kSampleBitmapName << ": the sample scene and its bitmap\n";
    const bool filesOk = SummariseFiles(done.written, out);
    SummariseNotes(done, out);
    if (!done.mapsWithoutImage.empty()) {
        out << "bitmap maps the host has no image of (the preview and the files go without them):\n";
        for (const std::string &line : done.mapsWithoutImage) out << "  " << line << "\n";
    }
    if (!outcome.ok) err << "kirohost: " << PrintableLines(outcome.error) << "\n";
    const bool wizardOk = SummariseWizard(options, ground.wizardLog, done.written, out, err);
    return outcome.ok && filesOk && wizardOk ? kExitDone : kExitFailed;
}

}  // namespace

int RunKirohost(const std::vector<std::string> &args, std::ostream &out, std::ostream &err, const FrameSource &frames) {
    const ParsedOptions parsed = ParseOptions(args);
    if (const RunEnd end = AnswerWithoutARun(parsed, out, err)) return *end;
    const Options &options = parsed.options;

    RunGround ground;
    if (const RunEnd end = Prepare(options, ground, err)) return *end;
    ModuleAndScene loaded;
    if (const RunEnd end = LoadSceneAndModule(options, ground.outDir, loaded, out, err)) return *end;
    RunDone done;
    if (const RunEnd end = Run(options, ground, loaded, frames, done, out, err)) return *end;
    return Summarise(options, ground, done, out, err);
}

}  // namespace kirohost
