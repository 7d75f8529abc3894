// kiroplay's run on the player's C interface.
#include "play.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include <kiro/player.h>

#include "file_info.h"
#include "folder_writer.h"
#include "frame_hash.h"
#include "options.h"
#include "parameter_use.h"
#include "png_file.h"
#include "support/command_line.h"
#include "support/printable.h"

namespace kiroplay {

namespace {

namespace fs = std::filesystem;
using kiro::support::Printable;

struct PlayerCloser {
    void operator()(Player *player) const { ClosePlayer(player); }
};
using PlayerHandle = std::unique_ptr<Player, PlayerCloser>;

// The player's own words for its last failure; an open that failed has no player to ask.
std::string PlayerMessage(const Player *player) {
    const char *message = GetPlayerMessage(player);
    return message && *message ? message : "the player gives no reason";
}

// The player's message about a file, with the file's name in front where the message does not hold it (a
// file that could not be read is named by the player itself).
std::string AboutFile(const std::string &file, int32_t status, const std::string &message) {
    return status == PlayerStatusUnreadable ? message : Printable(file) + ": " + message;
}

// A progress line for a long run of frames: shown once the run has taken a second, on a terminal only,
// redrawn at most four times a second and wiped at the end.
class ProgressLine {
public:
    ProgressLine(std::ostream &err, bool shown) : err(err), shown(shown), start(Clock::now()), last(start) {}
    ~ProgressLine() {
        if (drawn) err << "\r" << std::string(width, ' ') << "\r" << std::flush;
    }
    void Show(int64_t done, int64_t count, int32_t tick) {
        if (!shown) return;
        const Clock::time_point now = Clock::now();
        if (now - start < std::chrono::seconds(1) || (drawn && now - last < std::chrono::milliseconds(250))) return;
        last = now;
        const std::string text = "kiroplay: frame " + std::to_string(done) + " of " + std::to_string(count) +
                                 " (tick " + std::to_string(tick) + ")";
        err << "\r" << text << std::string(width > text.size() ? width - text.size() : 0, ' ') << std::flush;
        width = std::max(width, text.size());
        drawn = true;
    }

private:
    using Clock = std::chrono::steady_clock;
    std::ostream &err;
    bool shown;
    Clock::time_point start, last;
    bool drawn = false;
    size_t width = 0;
};

// The camera argument of a draw, and the name the index gives it; false with why when the file has no camera
// of the name asked for.
bool ChooseCamera(const Player *player, const Options &o, int32_t &camera, std::string &name, std::string &why) {
    const int32_t cameras = GetPlayerObjectCount(player, PlayerObjectCamera);
    if (!o.camera) {
        camera = PlayerCameraDefault;
        const char *first = cameras > 0 ? GetPlayerObjectName(player, PlayerObjectCamera, 0) : nullptr;
        name = first ? first : kPreviewCameraName;
        return true;
    }
    name = *o.camera;
    camera = FindPlayerCamera(player, o.camera->c_str());
    if (camera >= 0) return true;
    if (*o.camera == kPreviewCameraName) {
        camera = PlayerCameraFraming;
        return true;
    }
    why = "has no camera \"" + Printable(*o.camera) + "\"";
    if (cameras == 0) {
        why += "; it has none (its frames show the preview's framing, which --camera " +
               std::string(kPreviewCameraName) + " names too)";
        return false;
    }
    why += "; its cameras are ";
    for (int32_t i = 0; i < cameras; ++i) {
        const char *camera = GetPlayerObjectName(player, PlayerObjectCamera, i);
        why += std::string(i ? ", " : "") + "\"" + Printable(camera ? camera : "") + "\"";
    }
    return false;
}

// The ticks a frame may be drawn at (with a page's settings, the ticks its loop plays); false with why when
// the run asks for one outside them.
bool CheckTicks(const Player *player, bool page, int32_t first, int32_t last, std::string &why) {
    int32_t from = 0, to = 0;
    if ((page ? GetPlayerLoopRange(player, &from, &to) : GetPlayerTimeRange(player, &from, &to)) != PlayerStatusOk) {
        why = PlayerMessage(player);
        return false;
    }
    const int32_t outside = first < from ? first : last > to ? last : from;
    if (first >= from && last <= to) return true;
    why = "tick " + std::to_string(outside) + " is outside the " + (page ? "page's loop" : "file's time range") +
          ", ticks " + std::to_string(from) + " to " + std::to_string(to);
    return false;
}

// The folder of the running program, which holds the page's own files beside it.
std::string ProgramFolder() {
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : program.parent_path().string();
}

class Run {
public:
    Run(const Options &options, std::ostream &out, std::ostream &err, bool terminal)
        : o(options), out(out), err(err), terminal(terminal) {}

    int Go() {
        width = o.width;
        height = o.height;
        Player *opened = nullptr;
        const int32_t opening = OpenPlayerFile(o.file.c_str(), nullptr, &opened);
        if (opening != PlayerStatusOk) return Fail(AboutFile(o.file, opening, PlayerMessage(nullptr)));
        player.reset(opened);
        if (!o.web.empty()) return Web();
        if (!o.settings.empty()) {
            // The page's settings, and its first action that plays, before a --motion that replaces it.
            const kiro::web::ParameterUse use = kiro::web::UseParameterFile(player.get(), o.settings);
            if (!use.ok) return Fail(use.problem);
            for (const std::string &note : use.notes)
                err << "kiroplay: " << Printable(o.settings) << ": " << note << "\n";
            if (!o.sizeGiven) {
                width = use.settings.width;
                height = use.settings.height;
            }
        }
        if (!o.motion.empty()) {
            const int32_t attaching = AttachPlayerMotionFile(player.get(), o.motion.c_str());
            // A motion refused for the file it was given to is the file's fault; otherwise the motion's.
            const bool fileIsWrong =
                attaching == PlayerStatusWrongKind && GetPlayerFileKind(player.get()) != PlayerFileSkinnedMesh;
            if (attaching != PlayerStatusOk)
                return Fail(AboutFile(fileIsWrong ? o.file : o.motion, attaching, PlayerMessage(player.get())));
        }
        if (o.info) PrintFileInfo(player.get(), out);
        if (o.png.empty() && !o.hash && !o.frames) return kExitDone;

        if (GetPlayerFileKind(player.get()) == PlayerFileMotion)
            return Fail(Printable(o.file) + ": a bone motion has nothing to draw alone: play it with its skinned " +
                        "mesh, kiroplay MESH.skn --motion " + Printable(o.file));
        std::string why;
        if (!ChooseCamera(player.get(), o, camera, cameraName, why)) return Fail(Printable(o.file) + ": " + why);
        // What the player could not show (a texture that is no image, or missing) is left out of the frames, as
        // the preview leaves out a bitmap it cannot load; the frames are still written, and the run fails so
        // that a script hears of it.
        const int32_t notes = o.info ? 0 : GetPlayerNoteCount(player.get());
        for (int32_t i = 0; i < notes; ++i) {
            const char *note = GetPlayerNote(player.get(), i);
            err << "kiroplay: " << Printable(o.file) << ": " << Printable(note ? note : "") << "\n";
        }
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        const int status = o.frames ? Frames(*o.frames) : OneFrame();
        if (status != kExitDone || notes == 0) return status;
        err << "kiroplay: " << Printable(o.file) << ": " << (o.frames ? "the frames lack" : "the frame lacks")
            << " what the file's " << (notes == 1 ? "note above names" : "notes above name") << "\n";
        return kExitFailed;
    }

private:
    int Fail(const std::string &message) {
        err << "kiroplay: " << message << "\n";
        return kExitFailed;
    }

    bool Draw(int32_t tick, std::string &why) {
        const int32_t status =
            DrawPlayerFrame(player.get(), tick, camera, pixels.data(), width, height, width * 4, PlayerPixelsRGBA);
        if (status == PlayerStatusOk) return true;
        why = PlayerMessage(player.get());
        return false;
    }

    int OneFrame() {
        std::string why;
        int32_t tick = o.tick;
        // Asked for no time, a file whose range (with a page's settings, its loop) lies wholly before or after 0
        // shows the end of it nearest 0.
        const bool page = !o.settings.empty();
        int32_t from = 0, to = 0;
        if (!o.tickGiven && !o.timeGiven &&
            (page ? GetPlayerLoopRange(player.get(), &from, &to) : GetPlayerTimeRange(player.get(), &from, &to)) ==
                PlayerStatusOk)
            tick = std::clamp<int32_t>(0, from, to);
        if (!CheckTicks(player.get(), page, tick, tick, why) || !Draw(tick, why))
            return Fail(Printable(o.file) + ": " + why);
        if (!o.png.empty() && !WritePngFile(o.png, pixels, width, height, why))
            return Fail("cannot write " + Printable(o.png) + ": " + why);
        if (o.hash) out << HashText(FrameHash(pixels)) << "\n";
        return kExitDone;
    }

    int Frames(const FrameRun &run) {
        std::string why;
        if (!CheckTicks(player.get(), !o.settings.empty(), run.first, run.last, why))
            return Fail(Printable(o.file) + ": " + why);
        std::ofstream index;
        if (!o.outDir.empty()) {
            std::error_code ec;
            fs::create_directories(o.outDir, ec);
            if (ec || !fs::is_directory(o.outDir, ec))
                return Fail("cannot make the folder " + Printable(o.outDir) + ": " +
                            (ec ? ec.message() : std::string("it is not a folder")));
            const std::string indexFile = (fs::path(o.outDir) / "index.txt").string();
            index.open(indexFile, std::ios::binary | std::ios::trunc);
            if (!(index << "# frame ticks width height camera\n")) return Fail("cannot write " + Printable(indexFile));
        }
        ProgressLine progress(err, terminal && !o.quiet);
        const int64_t count = run.Count();
        for (int64_t i = 0; i < count; ++i) {
            const int32_t tick = static_cast<int32_t>(run.first + i * run.step);
            progress.Show(i + 1, count, tick);
            if (!Draw(tick, why)) return Fail(Printable(o.file) + ": tick " + std::to_string(tick) + ": " + why);
            if (o.hash) out << tick << " " << HashText(FrameHash(pixels)) << "\n";
            if (o.outDir.empty()) continue;
            char name[32];
            std::snprintf(name, sizeof name, "frame_%04lld.png", static_cast<long long>(i + 1));
            const std::string file = (fs::path(o.outDir) / name).string();
            if (!WritePngFile(file, pixels, width, height, why))
                return Fail("cannot write " + Printable(file) + ": " + why);
            index << name << " " << tick << " " << width << " " << height << " " << Printable(cameraName) << "\n";
            if (!index.flush()) return Fail("cannot write " + Printable((fs::path(o.outDir) / "index.txt").string()));
        }
        return kExitDone;
    }

    // The folder of a page that plays the file: what a page cannot play is refused here, with the player's
    // words, so that no folder is made of it.
    int Web() {
        const int32_t kind = GetPlayerFileKind(player.get());
        if (kind == PlayerFileMotion)
            return Fail(Printable(o.file) + ": a bone motion plays with its skinned mesh: kiroplay MESH.skn --web " +
                        Printable(o.web) + " --action " + Printable(o.file));
        if (!o.actions.empty() && kind != PlayerFileSkinnedMesh)
            return Fail(Printable(o.file) + ": only a skinned mesh (.skn) plays actions; this file has no bones");
        for (const std::string &action : o.actions) {
            const int32_t attaching = AttachPlayerMotionFile(player.get(), action.c_str());
            if (attaching != PlayerStatusOk) return Fail(AboutFile(action, attaching, PlayerMessage(player.get())));
        }
        const int32_t notes = GetPlayerNoteCount(player.get());
        for (int32_t i = 0; i < notes; ++i) {
            const char *note = GetPlayerNote(player.get(), i);
            err << "kiroplay: " << Printable(o.file) << ": " << Printable(note ? note : "") << "\n";
        }
        kiro::web::FolderRequest request;
        request.file = o.file;
        request.actions = o.actions;
        request.folder = o.web;
        request.pageFiles = ProgramFolder();
        SetPlayerSettingsDefaults(&request.settings);
        if (o.sizeGiven) {
            request.settings.width = o.width;
            request.settings.height = o.height;
        }
        const kiro::web::FolderOutcome made = kiro::web::MakePageFolder(request);
        if (!made.made) return Fail(made.problem);
        out << kiro::web::FileAddressOf(made.page) << "\n";
        return kExitDone;
    }

    const Options &o;
    std::ostream &out, &err;
    int32_t width = kDefaultWidth, height = kDefaultHeight;
    bool terminal;
    PlayerHandle player;
    int32_t camera = PlayerCameraDefault;
    std::string cameraName;
    std::vector<uint8_t> pixels;
};

}  // namespace

int RunKiroplay(const std::vector<std::string> &args, std::ostream &out, std::ostream &err, bool terminal) {
    const ParsedOptions parsed = ParseOptions(args);
    if (!parsed.error.empty()) {
        err << "kiroplay: " << parsed.error << "\n";
        return kExitUsage;
    }
    const Options &o = parsed.options;
    if (o.help) {
        out << HelpText();
        return kExitDone;
    }
    if (o.version) {
        out << kiro::support::VersionLine("kiroplay");
        return kExitDone;
    }
    return Run(o, out, err, terminal).Go();
}

}  // namespace kiroplay
