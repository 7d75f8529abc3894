// What the engine computes, one line per result as text, so that the native build and the WebAssembly
// build compare line by line (kiro_frame_hashes > out.txt, under node for the WebAssembly build):
//   frame NAME WxH HASH       the demo's sample scenes at three sizes, the C example's cube at times
//                             before, at and after its keys, the skinned strip at several bends
//   sequence KIND SEED HASH   the random API sequences: their calls, frames drawn and the frames' hash
//   values NAME HASH          the portable conversions and the elementary functions over sweeps
//   guard NAME RESULT         sizes whose byte counts overflow 32 bits, refused in both builds
// The WebAssembly build adds a line only when its processor is not the unknown one without features.
// With --time N it also prints "time NAME WxH MS" (each frame drawn N times, after N/4 untimed) for the
// speed figures.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/frame_hash.h"
#include "kiro/processor.h"
#include "stress/api_sequence.h"
#include "stress/hostile_render_sequence.h"
#include "wasm/demo_frames.h"
#include "wasm/value_sweeps.h"

namespace {

struct Size {
    int32_t width, height;
};

#ifdef __EMSCRIPTEN__
// WebAssembly tells a program nothing of the processor: the engine must report the unknown one, with no
// feature, so that its memory routines take their plain paths.
void CheckUnknownProcessor() {
    uint32_t features = 0;
    for (const int32_t feature :
         {PROCESSOR_FEATURE_MMX, PROCESSOR_FEATURE_CMOV, PROCESSOR_FEATURE_SSE, PROCESSOR_FEATURE_3DNOW,
          PROCESSOR_FEATURE_SSE2, PROCESSOR_FEATURE_3DNOW_EXT, PROCESSOR_FEATURE_LEAF1_EBX, PROCESSOR_FEATURE_LEAF1_ECX,
          PROCESSOR_FEATURE_LEAF1_EDX})
        features |= ProcessorGetFeatures(feature);
    if (ProcessorGetType() != PROCESSOR_TYPE_UNKNOWN || features != 0)
        std::printf("processor 0x%x \"%s\" features 0x%x\n", static_cast<unsigned>(ProcessorGetType()),
                    ProcessorGetName(), static_cast<unsigned>(features));
}
#endif

}  // namespace

int main(int argc, char **argv) {
    int repeats = 0;
    bool sequences = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--time") == 0 && i + 1 < argc) {
            repeats = std::atoi(argv[++i]);
            sequences = false;
        } else {
            std::fprintf(stderr, "usage: kiro_frame_hashes [--time N]\n");
            return 2;
        }
    }
#ifdef __EMSCRIPTEN__
    CheckUnknownProcessor();
#endif
    for (const Size size : {Size{320, 240}, Size{512, 384}, Size{640, 480}}) {
        const bool ok = ForEachDemoFrame(
            size.width, size.height,
            [&](const char *name, const uint32_t *pixels, int32_t pitch, const std::function<void()> &draw) {
                const uint64_t hash = FrameHash(pixels, size.width, size.height, pitch);
                std::printf("frame %s %dx%d %016" PRIx64 "\n", name, size.width, size.height, hash);
                if (repeats > 0) {
                    // Warm: node compiles a module's hot functions again, optimised, after their first calls.
                    for (int r = 0; r < repeats / 4; ++r) draw();
                    const auto start = std::chrono::steady_clock::now();
                    for (int r = 0; r < repeats; ++r) draw();
                    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
                    std::printf("time %s %dx%d %.3f\n", name, size.width, size.height, spent.count() / repeats);
                }
            });
        if (!ok) {
            std::fprintf(stderr, "kiro_frame_hashes: a demo scene could not be built at %dx%d\n", size.width,
                         size.height);
            return 1;
        }
    }
    if (!sequences) return 0;
    const struct {
        const char *name;
        ApiSequenceResult (*run)(uint32_t, int);
        int steps;
    } drivers[] = {{"client", RunApiSequence, 2000}, {"hostile", RunHostileRenderSequence, 1500}};
    for (const auto &driver : drivers) {
        for (const uint32_t seed : {1u, 2u, 3u, 5069u, 20261215u}) {
            const ApiSequenceResult result = driver.run(seed, driver.steps);
            std::printf("sequence %s %u calls %d frames %d %016" PRIx64 "%s%s\n", driver.name, seed, result.calls,
                        result.drawnFrames, result.frameHash,
                        result.failure.empty() ? "" : " failed: ", result.failure.c_str());
        }
    }
    PrintValueSweeps();
    PrintSizeGuards();
    return 0;
}
