// kirohost's run, from the command line to the summary.
#include "job.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <system_error>

#include <maxapi.h>
#include <utilapi.h>

#include "host_paths.h"
#include "kiro_testing/host_scene.h"
#include "kiro_testing/scripted_desktop.h"
#include "kiro_testing/scripted_shell.h"
#include "kirocheck/check.h"
#include "module_host.h"
#include "options.h"
#include "sample_scene.h"
#include "scene_file.h"

extern char **environ;

namespace kirohost {

namespace fs = std::filesystem;

namespace {

// The plug-in's registry key under the current user.
constexpr const char *kPluginKey = "Software\\Vendrel\\Vendrel Exporter";

bool IsExportedFile(const fs::path &path) {
    const std::string ext = path.extension().string();
    return ext == ".scn" || ext == ".msh" || ext == ".skn" || ext == ".act";
}

// Waits for the programs the plug-in started through the shell (the wizard) and names them; false when none
// was started.
bool WaitForStartedPrograms(std::ostream &out, std::ostream &err) {
    bool started = false;
    for (const kiro::testing::ShellExecuteCall &call : kiro::testing::ShellExecuteCalls()) {
        if (call.processId <= 0) {
            err << "kirohost: the plug-in asked the shell for " << call.file.value_or("(no file)")
                << ", which started nothing (result " << call.result << ")\n";
            continue;
        }
        started = true;
        out << "started " << call.program;
        for (const std::string &argument : call.arguments) out << " '" << argument << "'";
        out << " (process " << call.processId << "); waiting until it is closed\n";
        int status = 0;
        waitpid(call.processId, &status, 0);
    }
    return started;
}

// The progress line: one line on err, rewritten in place.
class ProgressLine {
public:
    ProgressLine(std::ostream &err, bool on) : err(err), on(on) {}
    ~ProgressLine() { Finish(); }
    void Show(const std::string &text) {
        if (!on) return;
        err << "\r" << text << "\x1b[K" << std::flush;
        shown = true;
    }
    void Finish() {
        if (shown) err << "\n" << std::flush;
        shown = false;
    }

private:
    std::ostream &err;
    bool on;
    bool shown = false;
};

}  // namespace

std::vector<WrittenFile> CheckWrittenFiles(const std::vector<std::string> &saved) {
    std::vector<WrittenFile> files;
    std::set<std::string> seen;
    auto add = [&](const fs::path &path, bool companion) {
        std::error_code ec;
        if (!seen.insert(path.string()).second) return;
        if (companion && !fs::is_regular_file(path, ec)) return;
        WrittenFile file;
        file.path = path.string();
        if (!fs::is_regular_file(path, ec)) {
            file.ok = false;
            file.verdict = "not written";
            files.push_back(file);
            return;
        }
        file.bytes = fs::file_size(path, ec);
        if (IsExportedFile(path)) {
            const kirocheck::CheckResult result = kirocheck::CheckFile(file.path);
            file.checked = true;
            file.ok = result.ok;
            file.verdict = result.ok ? "kirocheck: ok" : "kirocheck: " + result.message;
        }
        files.push_back(file);
    };
    for (const std::string &s : saved) {
        const fs::path path(s);
        add(path, false);
        if (path.extension() == ".scn") {
            fs::path log = path, txt = path;
            add(log.replace_extension(".Log"), true);
            add(txt.replace_extension(".Txt"), true);
        }
    }
    return files;
}

int RunKirohost(const std::vector<std::string> &args, std::ostream &out, std::ostream &err, const FrameSource &frames) {
    const ParsedOptions parsed = ParseOptions(args);
    if (!parsed.error.empty()) {
        err << "kirohost: " << parsed.error << "\n";
        return kExitUsage;
    }
    const Options &options = parsed.options;
    if (options.help) {
        out << HelpText();
        return kExitDone;
    }

    kiro::testing::ResetDesktop();
    std::error_code ec;
    std::string outDir = fs::absolute(options.outDir, ec).lexically_normal().string();
    while (outDir.size() > 1 && outDir.back() == '/') outDir.pop_back();
    // The plug-in is given Win32 paths into the folder: a folder they cannot name would have it write elsewhere.
    if (!HostPathFor(outDir)) {
        err << "kirohost: the output folder " << outDir
            << " cannot be given to the plug-in: Win32 paths cannot hold its name (a backslash, colon, wildcard or "
               "quote, or too long a path)\n";
        return kExitUsage;
    }
    fs::create_directories(outDir, ec);
    if (!fs::is_directory(outDir, ec)) {
        err << "kirohost: cannot make the output folder " << outDir << "\n";
        return kExitFailed;
    }

    // The script first: a bad script is found before anything runs.
    std::string scriptText, scriptName = "default script";
    if (!options.scriptFile.empty()) {
        scriptName = options.scriptFile;
        if (!fs::is_regular_file(options.scriptFile, ec)) {
            err << "kirohost: " << options.scriptFile << ": "
                << (fs::is_directory(options.scriptFile, ec) ? "is a folder, not a script" : "no such file") << "\n";
            return kExitBadInput;
        }
        std::ifstream in(options.scriptFile, std::ios::binary);
        scriptText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        scriptText = DefaultScriptText(options.playTicks.value_or(kDefaultPlayTicks), options.wizard);
    }
    std::string scriptError;
    const std::optional<Script> script = ParseScript(scriptText, scriptName, scriptError);
    if (!script) {
        err << "kirohost: " << scriptError << "\n";
        return kExitBadInput;
    }

    // The plug-in's preferences stay in the output folder, not in the user's configuration. The installation
    // folder is what an installer records: the folder of this build's wizard.
    kiro::testing::PersistRegistry(outDir);
#ifdef KIROHOST_WIZARD_PATH
    const auto wizardFolder = HostPathFor(fs::path(KIROHOST_WIZARD_PATH).parent_path().string());
    if (wizardFolder && !kiro::testing::ReadRegistryValue(HKEY_CURRENT_USER, kPluginKey, "InstallPath"))
        kiro::testing::WriteRegistryString(HKEY_CURRENT_USER, kPluginKey, "InstallPath", *wizardFolder);
    // The shell finds the installed wizard on the PATH, as an installer leaves it.
    const std::string wizardDir = fs::path(KIROHOST_WIZARD_PATH).parent_path().string();
    const char *path = std::getenv("PATH");
    setenv("PATH", (wizardDir + (path && *path ? ":" + std::string(path) : std::string())).c_str(), 1);
#endif
    // Only when asked does the plug-in's "Yes" to the wizard start a real program.
    kiro::testing::AllowProgramStarts(options.wizard);

    // The module outlives the scene, whose host window holds the module's rollup page.
    PluginModule module;
    kiro::testing::HostScene scene;
    SceneSummary summary;
    std::optional<SceneError> sceneError;
    std::string sceneName;
    if (!options.sceneFile.empty()) {
        sceneName = options.sceneFile;
        sceneError = BuildSceneFromFile(options.sceneFile, scene, summary);
    } else {
        const std::string bitmap = (fs::path(outDir) / kSampleBitmapName).string();
        if (!WriteSampleBitmap(bitmap)) {
            err << "kirohost: cannot write " << bitmap << "\n";
            return kExitFailed;
        }
        const std::string text = SampleSceneText(bitmap);
        sceneName = (fs::path(outDir) / "sample_scene.json").string();
        std::ofstream(sceneName, std::ios::binary) << text;
        sceneError = BuildSceneFromText(text, "sample scene", outDir, scene, summary);
    }
    if (sceneError) {
        err << "kirohost: " << sceneError->Text() << "\n";
        return kExitBadInput;
    }

    const std::string modulePath =
        ModulePath(options.moduleDir.empty() ? DefaultModuleFolder() : options.moduleDir, options.host);
    if (!module.Load(modulePath)) {
        err << "kirohost: " << module.Error() << "\n";
        return kExitFailed;
    }
    out << "kirohost: " << modulePath << " (version word 0x" << std::hex << module.Version() << std::dec << ", \""
        << module.ClassName() << "\")\n";
    out << "scene: " << sceneName << ": " << summary.nodes << " nodes, " << summary.materials << " materials, "
        << summary.maps << " bitmap maps\n";

    IUtil util;
    HWND rollup = module.OpenUtility(scene.Host(), util);
    if (!rollup) {
        err << "kirohost: " << module.Error() << "\n";
        return kExitFailed;
    }

    ScriptOutcome outcome;
    {
        // The line is rewritten in place, which only a terminal shows as one line.
        const bool terminal = &err != &std::cerr || isatty(STDERR_FILENO);
        ProgressLine progress(err, !options.quiet && terminal);
        ScriptEnvironment environment;
        environment.rollup = rollup;
        environment.outDir = outDir;
        environment.frames = frames;
        environment.progress = [&](const std::string &text) { progress.Show(text); };
        outcome = RunScript(*script, environment);
        progress.Show("checking the files written");
        module.CloseUtility(scene.Host(), util);
        progress.Finish();
    }

    const std::vector<WrittenFile> written = CheckWrittenFiles(outcome.saved);
    bool ok = outcome.ok;
    out << "played " << outcome.ticks << " ticks (" << outcome.ticks * kTickMilliseconds / 1000.0 << " s)";
    if (!outcome.frames.empty())
        out << ", " << outcome.frames.size() << " frames in "
            << fs::path(outcome.frames.front()).parent_path().string();
    out << "\n";
    out << "output folder: " << outDir << "\n";
    if (options.sceneFile.empty())
        out << "  sample_scene.json, " << kSampleBitmapName << ": the sample scene and its bitmap\n";
    if (written.empty()) out << "no file written by the plug-in\n";
    for (const WrittenFile &file : written) {
        out << "  " << file.path;
        if (file.verdict != "not written") out << " (" << file.bytes << " bytes)";
        if (!file.verdict.empty()) out << ": " << file.verdict;
        out << "\n";
        ok = ok && file.ok;
    }
    if (!outcome.ok) err << "kirohost: " << outcome.error << "\n";

    if (options.wizard) {
        const WrittenFile *sceneFile = nullptr;
        for (const WrittenFile &file : written)
            if (fs::path(file.path).extension() == ".scn" && file.ok && file.checked) sceneFile = &file;
        if (!sceneFile) {
            err << "kirohost: no scene file was written, so the wizard is not started\n";
            ok = false;
        } else if (!WaitForStartedPrograms(out, err)) {
            err << "kirohost: the plug-in started no wizard on " << sceneFile->path << "\n";
            ok = false;
        }
    }
    return ok ? kExitDone : kExitFailed;
}

}  // namespace kirohost
