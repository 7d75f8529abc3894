// A published page's frame drawn natively: the player with the folder's parameter file, as kiroplay --settings
// draws it, at 320x240 and 640x480, over the ticks the page's benchmark (bench/page/) draws, so that the two
// compare. Each argument after the benchmark's own is a published folder's parameter file:
//   page_draw_bench [--benchmark_...] FOLDER/NAME.ini ...
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kiro/player.h"
#include "parameter_use.h"
#include "reader/file_bytes.h"

namespace {

constexpr int kFrames = 50;  // the ticks spread over the loop, as the page's benchmark spreads them

struct Published {
    std::string name;  // the file's name, for the benchmark's
    Player *player = nullptr;
    int32_t first = 0, last = 0;
};

// The published file the parameter file names, opened with its settings; false with a message when not.
bool OpenPublished(const std::string &ini, Published &published) {
    const kiro::reader::FileBytes text = kiro::reader::ReadFileBytes(ini, "read");
    if (!text.ok) {
        std::fprintf(stderr, "page_draw_bench: %s\n", text.message.c_str());
        return false;
    }
    PlayerParameters *parameters = nullptr;
    if (ReadPlayerParameters(reinterpret_cast<const char *>(text.bytes.data()), text.bytes.size(), &parameters) != 0)
        return false;
    published.name = GetPlayerParameterFileName(parameters);
    FreePlayerParameters(parameters);
    const size_t slash = ini.rfind('/');
    const std::string file =
        (slash == std::string::npos ? std::string(".") : ini.substr(0, slash)) + "/" + published.name;
    if (OpenPlayerFile(file.c_str(), nullptr, &published.player) != PlayerStatusOk) {
        std::fprintf(stderr, "page_draw_bench: %s\n", GetPlayerMessage(nullptr));
        return false;
    }
    const kiro::web::ParameterUse use = kiro::web::UseParameterFile(published.player, ini);
    if (!use.ok) {
        std::fprintf(stderr, "page_draw_bench: %s\n", use.problem.c_str());
        return false;
    }
    GetPlayerLoopRange(published.player, &published.first, &published.last);
    return true;
}

void DrawFrames(benchmark::State &state, const Published *published, int32_t width, int32_t height) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    std::vector<int32_t> ticks;
    for (int i = 0; i < kFrames; ++i)
        ticks.push_back(published->first + int32_t((int64_t(published->last) - published->first) * i / kFrames));
    size_t next = 0;
    for (auto _ : state) {
        const int32_t status = DrawPlayerFrame(published->player, ticks[next], PlayerCameraDefault, pixels.data(),
                                               width, height, width * 4, PlayerPixelsRGBA);
        if (status != PlayerStatusOk) {
            state.SkipWithError(GetPlayerMessage(published->player));
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
        next = (next + 1) % ticks.size();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<Published> published(size_t(argc > 1 ? argc - 1 : 0));
    for (int i = 1; i < argc; ++i) {
        if (!OpenPublished(argv[i], published[size_t(i - 1)])) return 1;
    }
    for (const Published &each : published) {
        for (auto [width, height] : {std::pair{320, 240}, {640, 480}}) {
            const std::string name = each.name + "/" + std::to_string(width) + "x" + std::to_string(height);
            benchmark::RegisterBenchmark(name.c_str(), DrawFrames, &each, width, height)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(1.0);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (Published &each : published) ClosePlayer(each.player);
    return 0;
}
