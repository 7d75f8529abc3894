// Span filler throughput: Mpixels/s of each untextured filler family and blend on spans of 1, 4, 16,
// 64 and 2048 pixels, beside memset of the same bytes. Run: raster_bench --benchmark_min_time=0.1
// (the pixels/s column is items_per_second).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "raster/raster_state.h"
#include "raster/span_fillers.h"

namespace {

constexpr int32_t Rows = 64;
// Also the largest width benchmarked: a longer span would run into the next row, and past the end
// of the buffers on row 63.
constexpr int32_t RowPixels = 2048;

// Owns the pixel and depth buffers that the fillers reach through the global theRasterState. The
// constructor sets the pitch, flat colour and steps; Row must then aim the row pointers before
// each filler call. Those pointers lead into this object's vectors, so they are stale once it is
// destroyed.
struct SpanTarget {
    std::vector<uint32_t> color = std::vector<uint32_t>(static_cast<size_t>(Rows) * RowPixels, 0x00336699u);
    std::vector<uint32_t> depth = std::vector<uint32_t>(static_cast<size_t>(Rows) * RowPixels, 0);
    SpanTarget() {
        RasterState &rs = theRasterState;
        rs.pitchPixels = RowPixels;
        rs.pitchBytes = RowPixels * 4;
        rs.flatColor = 0x00A0B0C0u;
        // The three channels are flatColor split with each byte left in place: 0xA00000 | 0x00B000
        // | 0x0000C0 = 0xA0B0C0. Change them together.
        rs.flatRed = 0x00A00000u;
        rs.flatGreen = 0x0000B000u;
        rs.flatBlue = 0x000000C0u;
        rs.blendFactor = 100;
        rs.channelStep[ChannelRed] = 3000;
        rs.channelStep[ChannelGreen] = -2000;
        rs.channelStep[ChannelBlue] = 1000;
        rs.channelBias[ChannelRed] = rs.channelBias[ChannelGreen] = rs.channelBias[ChannelBlue] = 0x8000;
        rs.depthStep = 16;
    }
    void Row(int32_t y) {
        theRasterState.colorRow = color.data() + static_cast<size_t>(y) * RowPixels;
        theRasterState.depthRow = depth.data() + static_cast<size_t>(y) * RowPixels;
    }
};

// Calls filler on every row; depth-tested fillers get a nearer 1/z each pass so that they draw.
template <int N, class Filler>
void RunSpans(benchmark::State &state, Filler filler) {
    SpanTarget target;
    const int32_t width = static_cast<int32_t>(state.range(0));
    // N is the number of values carried along the edge: none for flat, 1/z for N = 1, three colour
    // channels for N = 3, and 1/z followed by the channels for N = 4.
    TriangleEdge<N> edge{};
    edge.x = 0;
    if constexpr (N == 4) {
        edge.value = {0.25f, 40.0f, 200.0f, 10.0f};
    } else if constexpr (N == 3) {
        edge.value = {40.0f, 200.0f, 10.0f};
    } else if constexpr (N == 1) {
        edge.value = {0.25f};
    }
    for (auto _ : state) {
        if constexpr (N == 1 || N == 4) {
            // From 0.25 in steps of 1/65536, the value passes 1.5 on the 81921st pass. The depth
            // buffer must be zeroed along with the restart, or the nearer depths already stored
            // would reject the spans.
            edge.value[0] += 1.0f / 65536.0f;
            if (edge.value[0] > 1.5f) {
                edge.value[0] = 0.25f;
                std::fill(target.depth.begin(), target.depth.end(), 0u);
            }
        }
        for (int32_t y = 0; y < Rows; ++y) {
            target.Row(y);
            filler(&edge, width);
        }
        // Makes the compiler treat the written pixels as read, so the stores of a pass can't be
        // dropped.
        benchmark::ClobberMemory();
    }
    // Items are pixels: at width 16 one pass counts 64 * 16 = 1024.
    state.SetItemsProcessed(state.iterations() * Rows * width);
}

// Uses the same buffer size and row stride as the fillers, so its rate is a ceiling to compare
// them with.
void Memset(benchmark::State &state) {
    SpanTarget target;
    const size_t width = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        for (int32_t y = 0; y < Rows; ++y)
            std::memset(target.color.data() + static_cast<size_t>(y) * RowPixels, 0x5A, width * 4);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Rows * static_cast<int64_t>(width));
}

template <BlendMode Mode>
void Flat(benchmark::State &state) {
    RunSpans<0>(state, &SpanFlat<Mode>);
}
template <BlendMode Mode>
void FlatZ(benchmark::State &state) {
    RunSpans<1>(state, &SpanFlatZ<Mode>);
}
template <BlendMode Mode>
void Gouraud(benchmark::State &state) {
    RunSpans<3>(state, &SpanGouraud<Mode, false>);
}
template <BlendMode Mode>
void GouraudZ(benchmark::State &state) {
    RunSpans<4>(state, &SpanGouraud<Mode, true>);
}

#define KIRO_SPAN_WIDTHS Arg(1)->Arg(4)->Arg(16)->Arg(64)->Arg(2048)
BENCHMARK(Memset)->KIRO_SPAN_WIDTHS;
// Registers one family under four blend modes at five widths, 20 runs. The last line ends in a
// semicolon, so the uses below have none.
#define KIRO_BENCH_FAMILY(family)                                   \
    BENCHMARK_TEMPLATE(family, BlendMode::None)->KIRO_SPAN_WIDTHS;  \
    BENCHMARK_TEMPLATE(family, BlendMode::Add)->KIRO_SPAN_WIDTHS;   \
    BENCHMARK_TEMPLATE(family, BlendMode::Blend)->KIRO_SPAN_WIDTHS; \
    BENCHMARK_TEMPLATE(family, BlendMode::Sub)->KIRO_SPAN_WIDTHS;
KIRO_BENCH_FAMILY(Flat)
KIRO_BENCH_FAMILY(FlatZ)
KIRO_BENCH_FAMILY(Gouraud)
KIRO_BENCH_FAMILY(GouraudZ)

}  // namespace
