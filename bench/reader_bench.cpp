// The reader's cost per byte, on scene files of about 1, 10 and 60 MB of meshes that the real plug-in module
// writes (exported_scenes.h): every chunk read back as values (what the player reads), and the whole-file
// check that kirocheck makes (the values, the links between chunks and the printed chunk tree). The byte rate
// is the figure: a cost that grows with the file's size alone keeps it the same at every size.
#include <benchmark/benchmark.h>

#include "exported_scenes.h"
#include "reader/check.h"
#include "reader/read_back.h"

namespace {

using exported_scenes::Exported;
using exported_scenes::ExportOf;

template <class Read>
void ReadFile(benchmark::State &state, const std::string &name, Read read) {
    const Exported &exported = ExportOf(name);
    if (!exported.error.empty()) return state.SkipWithError(exported.error.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(read(exported.bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * exported.bytes.size()));
    state.SetLabel(std::to_string(exported.bytes.size() / 1000) + " kB");
}

void ReadBack(benchmark::State &state, const std::string &name) {
    ReadFile(state, name, [](const std::vector<uint8_t> &bytes) { return kiro::reader::ReadBack(bytes); });
}

void CheckWholeFile(benchmark::State &state, const std::string &name) {
    ReadFile(state, name, [](const std::vector<uint8_t> &bytes) {
        return kiro::reader::CheckBytes(bytes, kiro::reader::BodyReaderRegistry::BuiltIn(),
                                        kiro::reader::CheckDepth::WholeFile);
    });
}

}  // namespace

int main(int argc, char **argv) {
    for (const char *name : {"meshes_1MB", "meshes_10MB", "meshes_60MB", "bones_60x9000"}) {
        benchmark::RegisterBenchmark((std::string("read_back/") + name).c_str(), ReadBack, std::string(name))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("check/") + name).c_str(), CheckWholeFile, std::string(name))
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
