// FillMemory32 and CopyMemoryBlock against memset and memcpy on the 512x384 and 1024x768 colour
// buffers (786,432 and 3,145,728 bytes), on each path the feature flags can select.
//
// Each iteration times the engine routine and the C library routine back to back on the same
// buffers, so both see the same cache state; the "ratio" counter is engine time / library time
// (below 1 is faster than the library). The "Cold" variants first sweep a buffer larger than the
// caches, as a frame's other work would, so that neither routine finds its data cached.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "core/memory_routines.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kSmallFrame = 512 * 384 * 4;
constexpr int64_t kLargeFrame = 1024 * 768 * 4;

// The paths: plain 32-bit, 64-bit stores, and (copy only) the streaming copy.
constexpr int64_t kPlain = 0;
constexpr int64_t kWide = CpuFeatureWide64;
constexpr int64_t kStreaming = CpuFeatureWide64 | CpuFeatureStreaming;

struct Buffer {
    explicit Buffer(size_t bytes) : data(static_cast<uint8_t *>(std::aligned_alloc(64, bytes))) {
        std::memset(data, 1, bytes);
    }
    ~Buffer() { std::free(data); }
    uint8_t *data;
};

const char *PathName(int64_t flags) {
    if (flags == kPlain) return "plain";
    if (flags == kWide) return "wide";
    return "streaming";
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void Report(benchmark::State &state, double engine, double library, int64_t bytes) {
    state.counters["ratio"] = engine / library;
    state.counters["engine_GBps"] = double(state.iterations()) * double(bytes) / engine / 1e9;
    state.counters["library_GBps"] = double(state.iterations()) * double(bytes) / library / 1e9;
    state.SetLabel(PathName(state.range(1)));
}

void FillMemory32VsMemset(benchmark::State &state) {
    const int64_t bytes = state.range(0);
    const uint32_t saved = CpuFeatureFlags;
    CpuFeatureFlags = static_cast<uint32_t>(state.range(1));
    Buffer buffer(static_cast<size_t>(bytes));
    double engine = 0, library = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        FillMemory32(buffer.data, 0x5A5A5A5Au, static_cast<int32_t>(bytes));
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        std::memset(buffer.data, 0x5A, static_cast<size_t>(bytes));
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        engine += Seconds(t0, t1);
        library += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    CpuFeatureFlags = saved;
    Report(state, engine, library, bytes);
}

// Replaces the caches' contents with a 64 MiB sweep; not timed.
void EvictCaches() {
    static Buffer sweep(64u << 20);
    for (size_t i = 0; i < (64u << 20); i += 64) sweep.data[i] += 1;
    benchmark::ClobberMemory();
}

void CopyMemoryBlockVsMemcpyCold(benchmark::State &state) {
    const int64_t bytes = state.range(0);
    const uint32_t saved = CpuFeatureFlags;
    CpuFeatureFlags = static_cast<uint32_t>(state.range(1));
    Buffer source(static_cast<size_t>(bytes)), dest(static_cast<size_t>(bytes));
    double engine = 0, library = 0;
    for (auto _ : state) {
        EvictCaches();
        const auto t0 = Clock::now();
        CopyMemoryBlock(dest.data, source.data, static_cast<int32_t>(bytes));
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        EvictCaches();
        const auto t2 = Clock::now();
        std::memcpy(dest.data, source.data, static_cast<size_t>(bytes));
        benchmark::ClobberMemory();
        const auto t3 = Clock::now();
        engine += Seconds(t0, t1);
        library += Seconds(t2, t3);
        state.SetIterationTime(Seconds(t0, t1));
    }
    CpuFeatureFlags = saved;
    Report(state, engine, library, bytes);
}

void CopyMemoryBlockVsMemcpy(benchmark::State &state) {
    const int64_t bytes = state.range(0);
    const uint32_t saved = CpuFeatureFlags;
    CpuFeatureFlags = static_cast<uint32_t>(state.range(1));
    Buffer source(static_cast<size_t>(bytes)), dest(static_cast<size_t>(bytes));
    double engine = 0, library = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        CopyMemoryBlock(dest.data, source.data, static_cast<int32_t>(bytes));
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        std::memcpy(dest.data, source.data, static_cast<size_t>(bytes));
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        engine += Seconds(t0, t1);
        library += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    CpuFeatureFlags = saved;
    Report(state, engine, library, bytes);
}

BENCHMARK(FillMemory32VsMemset)
    ->ArgNames({"bytes", "flags"})
    ->ArgsProduct({{kSmallFrame, kLargeFrame}, {kPlain, kWide}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(CopyMemoryBlockVsMemcpy)
    ->ArgNames({"bytes", "flags"})
    ->ArgsProduct({{kSmallFrame, kLargeFrame}, {kPlain, kWide, kStreaming}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(CopyMemoryBlockVsMemcpyCold)
    ->ArgNames({"bytes", "flags"})
    ->ArgsProduct({{kSmallFrame, kLargeFrame}, {kWide, kStreaming}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
