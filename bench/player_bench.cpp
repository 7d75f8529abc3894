// The player's costs beside the exporter's, on scene files the real plug-in module writes
// (exported_scenes.h):
// - read/player_open/*: the player's open of scene files of about 1, 10 and 60 MB of meshes (the file read
//   and the engine scene built), as bytes a second (reader_bench has the reader's reading alone);
// - frame/*: one frame of a scene drawn by the preview (a tick of the exporter window while it plays: the
//   draw, the keyframer's advance, the copy of its values and the frame's blit to the window) and the same
//   frames drawn by the player from the file the exporter wrote (the keyframer set to the tick, the values
//   copied, the draw, the pixels handed out as XRGB words, as the preview hands them to its window, or as
//   RGBA bytes), for the sample scene and the export benchmark's largest scenes, the grids and markers hidden
//   so that both draw one picture;
// - load/*: the player's open of those files, with the time the exporter took to save them (save_ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include <kiro/player.h>

#include "exported_scenes.h"

namespace {

using namespace exported_scenes;

struct PlayerCloser {
    void operator()(Player *player) const { ClosePlayer(player); }
};
using PlayerHandle = std::unique_ptr<Player, PlayerCloser>;

PlayerHandle Open(const std::vector<uint8_t> &bytes, benchmark::State &state) {
    Player *player = nullptr;
    if (OpenPlayerBytes(bytes.data(), bytes.size(), nullptr, nullptr, &player) != PlayerStatusOk) {
        const char *message = GetPlayerMessage(nullptr);
        state.SkipWithError(message ? message : "the player refused the file");
    }
    return PlayerHandle(player);
}

void SetFileLabel(benchmark::State &state, const Exported &exported) {
    state.SetLabel(std::to_string(exported.bytes.size() / 1000) + " kB");
}

// The player's open: read, and the engine scene built.
void PlayerOpen(benchmark::State &state, const std::string &name) {
    const Exported &exported = ExportOf(name);
    if (!exported.error.empty()) return state.SkipWithError(exported.error.c_str());
    for (auto _ : state) {
        PlayerHandle player = Open(exported.bytes, state);
        if (!player) return;
        state.PauseTiming();
        player.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * exported.bytes.size()));
    SetFileLabel(state, exported);
    state.counters["save_ms"] = exported.saveSeconds * 1e3;
}

// The preview's frame, as the exporter window played it (its ticks timed once, when the scene was exported).
void PreviewFrame(benchmark::State &state, const std::string &name) {
    const Exported &exported = ExportOf(name);
    if (!exported.error.empty()) return state.SkipWithError(exported.error.c_str());
    for (auto _ : state) state.SetIterationTime(exported.playSeconds / kPlayTicks);
    SetFileLabel(state, exported);
}

// The player's frames at the preview's ticks, handed out in a pixel format: XRGB words as the preview hands its
// frame to the window, or RGBA bytes as kiroplay takes them.
void PlayerFrame(benchmark::State &state, const std::string &name, int32_t format) {
    const Exported &exported = ExportOf(name);
    if (!exported.error.empty()) return state.SkipWithError(exported.error.c_str());
    PlayerHandle player = Open(exported.bytes, state);
    if (!player) return;
    int32_t first = 0, last = 0;
    GetPlayerTimeRange(player.get(), &first, &last);
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    int frame = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const int32_t tick = first + (240 * (frame++ % kPlayTicks)) % std::max(1, last - first + 1);
        if (DrawPlayerFrame(player.get(), tick, PlayerCameraDefault, pixels.data(), kWidth, kHeight, kWidth * 4,
                            format) != PlayerStatusOk) {
            state.SkipWithError(GetPlayerMessage(player.get()));
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    SetFileLabel(state, exported);
}

void RegisterAll() {
    for (const char *name : {"meshes_1MB", "meshes_10MB", "meshes_60MB"}) {
        benchmark::RegisterBenchmark((std::string("read/player_open/") + name).c_str(), PlayerOpen, std::string(name))
            ->Unit(benchmark::kMillisecond);
    }
    for (const char *name : {"sample", "mesh_chains_10000", "bones_60x9000"}) {
        benchmark::RegisterBenchmark((std::string("frame/preview/") + name).c_str(), PreviewFrame, std::string(name))
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("frame/player_xrgb/") + name).c_str(), PlayerFrame, std::string(name),
                                     PlayerPixelsXRGB)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("frame/player_rgba/") + name).c_str(), PlayerFrame, std::string(name),
                                     PlayerPixelsRGBA)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("load/player_open/") + name).c_str(), PlayerOpen, std::string(name))
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char **argv) {
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
