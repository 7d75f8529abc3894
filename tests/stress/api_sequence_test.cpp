// Seeded random sequences of public calls, as a careful client makes them and with hostile floats in
// the renderer's calls: short fixed-seed runs in the suite, and a longer one of both over many seeds
// when KIRO_SEQUENCE_SEEDS is set (scripts/api_sequences.sh), for use before a release.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "stress/api_sequence.h"
#include "stress/hostile_render_sequence.h"

namespace {

int EnvironmentNumber(const char *name, int fallback) {
    const char *text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

TEST(ApiSequence, FixedSeedsWriteNothingOutsideTheBuffers) {
    for (const uint32_t seed : {1u, 2u, 3u, 20261215u}) {
        const ApiSequenceResult result = RunApiSequence(seed, 2000);
        EXPECT_EQ(result.failure, "") << "seed " << seed;
        EXPECT_GT(result.drawnFrames, 0) << "seed " << seed << " drew no frame";
    }
}

// Sequences that once broke something, kept as they ran: seed 5069 draws a mesh whose transformed
// corners overflow to NaN, which once passed the outcodes as inside.
TEST(ApiSequence, SeedsThatOnceFoundFaults) {
    struct Case {
        uint32_t seed;
        int steps;
    };
    for (const Case c : {Case{5069, 2000}}) {
        EXPECT_EQ(RunApiSequence(c.seed, c.steps).failure, "") << "seed " << c.seed;
    }
}

// Values that are not numbers, infinities and huge values in scissors, viewport sizes, vertices,
// placements, cameras, lights and the 2D calls.
TEST(ApiSequence, HostileRendererValuesWriteNothingOutsideTheBuffers) {
    for (const uint32_t seed : {1u, 2u, 3u, 20261215u}) {
        const ApiSequenceResult result = RunHostileRenderSequence(seed, 1500);
        EXPECT_EQ(result.failure, "") << "seed " << seed;
        EXPECT_GT(result.drawnFrames, 0) << "seed " << seed << " drew no frame";
    }
}

TEST(ApiSequence, ManySeeds) {
    const int seeds = EnvironmentNumber("KIRO_SEQUENCE_SEEDS", 0);
    if (seeds <= 0) GTEST_SKIP() << "set KIRO_SEQUENCE_SEEDS (and KIRO_SEQUENCE_STEPS, KIRO_SEQUENCE_FIRST_SEED)";
    const int steps = EnvironmentNumber("KIRO_SEQUENCE_STEPS", 5000);
    const int first = EnvironmentNumber("KIRO_SEQUENCE_FIRST_SEED", 1000);
    const struct {
        const char *name;
        ApiSequenceResult (*run)(uint32_t, int);
    } drivers[] = {{"client", RunApiSequence}, {"hostile renderer", RunHostileRenderSequence}};
    for (const auto &driver : drivers) {
        int failed = 0, frames = 0;
        for (int i = 0; i < seeds; ++i) {
            const uint32_t seed = static_cast<uint32_t>(first + i);
            const ApiSequenceResult result = driver.run(seed, steps);
            frames += result.drawnFrames;
            if (!result.failure.empty()) {
                ++failed;
                ADD_FAILURE() << driver.name << " seed " << seed << ": " << result.failure;
            }
        }
        std::printf("%s: %d seeds of %d steps, %d frames drawn, %d failed\n", driver.name, seeds, steps, frames,
                    failed);
    }
}

}  // namespace
