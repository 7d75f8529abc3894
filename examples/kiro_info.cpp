// kiro_info: what the engine found out about this machine, and how fast its memory routines run on
// the two colour-buffer sizes (512x384 and 1024x768 pixels) next to the C library's.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/memory_routines.h"
#include "kiro/engine.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reports the processor's name, type and features, then which memory paths the CpuFeatureFlags
// bits stand for. The features come from ProcessorGetFeatures, the paths from the flags, so the
// two lines are answered by separate sources.
void PrintProcessor() {
    std::printf("Processor: %s\n", ProcessorGetName());
    std::printf("  type 0x%X\n", static_cast<unsigned>(ProcessorGetType()));
    struct Feature {
        ProcessorFeature id;
        const char *name;
    };
    const Feature features[] = {
        {PROCESSOR_FEATURE_MMX, "MMX"},      {PROCESSOR_FEATURE_CMOV, "CMOV"}, {PROCESSOR_FEATURE_SSE, "SSE"},
        {PROCESSOR_FEATURE_3DNOW, "3DNow!"}, {PROCESSOR_FEATURE_SSE2, "SSE2"}, {PROCESSOR_FEATURE_3DNOW_EXT, "3DNow!+"},
    };
    std::printf("  features:");
    for (const Feature &f : features) {
        if (ProcessorGetFeatures(f.id)) std::printf(" %s", f.name);
    }
    std::printf("\n");
    // Either bit is enough. Streaming outranks 64-bit in the copies column below, while the fills
    // column looks at CpuFeatureWide64 alone, so a machine can show 64-bit fills beside streaming
    // copies.
    const bool streaming = CpuFeatureFlags & (CpuFeatureStreaming | CpuFeature3DNowExt);
    std::printf("  memory paths: fills %s, copies %s\n", (CpuFeatureFlags & CpuFeatureWide64) ? "64-bit" : "32-bit",
                streaming                              ? "streaming"
                : (CpuFeatureFlags & CpuFeatureWide64) ? "64-bit"
                                                       : "32-bit");
}

// Best of several runs, in microseconds, so that one interruption does not count.
template <typename Operation>
double BestMicroseconds(Operation operation) {
    // Starts far above any real run time, so the first run always replaces it.
    double best = 1e30;
    for (int run = 0; run < 15; ++run) {
        const auto start = Clock::now();
        operation();
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        if (us < best) best = us;
    }
    return best;
}

// The compiler must not drop a fill or copy whose result is never read.
void KeepWrites(void *p) { __asm__ volatile("" : : "r"(p) : "memory"); }

void PrintMemoryTimings() {
    std::printf("Memory routines (best of 15 runs, microseconds):\n");
    std::printf("  %-10s %14s %8s %16s %8s\n", "buffer", "FillMemory32", "memset", "CopyMemoryBlock", "memcpy");
    // Four bytes a pixel: 786432 and 3145728 bytes. Both are multiples of 64, which aligned_alloc
    // expects of a size with 64-byte alignment; keep that when adding a size.
    const int32_t sizes[] = {512 * 384 * 4, 1024 * 768 * 4};
    for (int32_t bytes : sizes) {
        auto *a = static_cast<uint8_t *>(std::aligned_alloc(64, static_cast<size_t>(bytes)));
        auto *b = static_cast<uint8_t *>(std::aligned_alloc(64, static_cast<size_t>(bytes)));
        // One allocation may have succeeded; free ignores null, so both can be released without
        // telling which.
        if (a == nullptr || b == nullptr) {
            std::free(a);
            std::free(b);
            std::printf("  out of memory\n");
            return;
        }
        // The copies read b, so it needs defined contents before they are timed. Buffer a needs
        // none, as each operation overwrites it.
        std::memset(b, 1, static_cast<size_t>(bytes));
        // The word's top byte is 0, so its four bytes differ and this is a true 32-bit pattern,
        // whereas memset below repeats the single byte 0x80.
        const double fill = BestMicroseconds([&] { KeepWrites(FillMemory32(a, 0x00808080u, bytes)); });
        const double set = BestMicroseconds([&] { KeepWrites(std::memset(a, 0x80, static_cast<size_t>(bytes))); });
        const double copy = BestMicroseconds([&] { KeepWrites(CopyMemoryBlock(a, b, bytes)); });
        const double cpy = BestMicroseconds([&] { KeepWrites(std::memcpy(a, b, static_cast<size_t>(bytes))); });
        std::printf("  %-10d %14.1f %8.1f %16.1f %8.1f\n", bytes, fill, set, copy, cpy);
        std::free(a);
        std::free(b);
    }
}

}  // namespace

int main() {
    std::printf("Kiro engine\n");
    PrintProcessor();
    PrintMemoryTimings();
    return 0;
}
