// The reading of a scene file costs time in proportion to its size: each hostile shape read at one size and
// at eight times that size takes about eight times as long, never the sixty-four times of a cost that grows
// with the square of the size; and the scenes at the documented limits are read within seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "kiro_testing/host_scene.h"
#include "scene_file.h"
#include "scene_texts/scene_texts.h"

namespace {

using Clock = std::chrono::steady_clock;

// The best of three reads, in seconds: the least disturbed by whatever else the machine runs.
double ReadSeconds(const kiro::bench::SceneText &scene) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        kiro::testing::HostScene host;
        kirohost::SceneSummary summary;
        const Clock::time_point start = Clock::now();
        const auto error = kirohost::BuildSceneFromText(scene.text, scene.name, ".", host, summary);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
        EXPECT_NE(error.has_value(), scene.valid) << scene.name << ": " << (error ? error->Text() : "no error");
    }
    return best;
}

TEST(SceneReadGrowth, EveryHostileShapeCostsInProportionToItsSize) {
    constexpr size_t kSmall = 128u << 10, kLarge = 8 * kSmall;
    const auto small = kiro::bench::HostileShapes(kSmall);
    const auto large = kiro::bench::HostileShapes(kLarge);
    ASSERT_EQ(small.size(), large.size());
    for (size_t i = 0; i < small.size(); ++i) {
        SCOPED_TRACE(small[i].name);
        // A floor of a millisecond keeps a read too quick to time from making the ratio.
        const double a = std::max(ReadSeconds(small[i]), 1e-3), b = ReadSeconds(large[i]);
        EXPECT_LT(b / a, 24.0) << small[i].name << ": " << a << " s for " << small[i].text.size() << " bytes, " << b
                               << " s for " << large[i].text.size() << " bytes";
    }
}

TEST(SceneReadGrowth, ScenesAtTheLimitsAreReadWithinSeconds) {
    for (const kiro::bench::SceneText &scene : kiro::bench::LimitScenes()) {
        const double seconds = ReadSeconds(scene);
        EXPECT_LT(seconds, 30.0) << scene.name;
    }
}

// A key given twice at the end of a large object is still found, at its pointer.
TEST(SceneReadGrowth, AKeyGivenTwiceIsFoundInALargeFile) {
    for (const kiro::bench::SceneText &shape : kiro::bench::HostileShapes(1u << 20)) {
        if (shape.name != "a key given twice at the end") continue;
        kiro::testing::HostScene host;
        kirohost::SceneSummary summary;
        const auto error = kirohost::BuildSceneFromText(shape.text, "big.json", ".", host, summary);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->Text(), "big.json: /k0: field given twice");
        return;
    }
    FAIL() << "no shape with a key given twice";
}

}  // namespace
