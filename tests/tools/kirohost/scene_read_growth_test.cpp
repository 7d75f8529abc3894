// The reading of a scene file costs time in proportion to its size: each hostile shape read at one size and
// at sixteen times that size takes about sixteen times as long, never the 256 times of a cost that grows with
// the square of the size; and the scenes at the documented limits are read within seconds. The processor time
// of the reading thread is measured, which a busy machine inflates far less than the time on the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>

#include "kiro_testing/host_scene.h"
#include "scene_file.h"
#include "scene_texts/scene_texts.h"

namespace {

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The best of a few reads, in seconds: the least disturbed by whatever else the machine runs.
double ReadSeconds(const kiro::bench::SceneText &scene, int rounds = 3) {
    double best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        kiro::testing::HostScene host;
        kirohost::SceneSummary summary;
        const double start = ThreadSeconds();
        const auto error = kirohost::BuildSceneFromText(scene.text, scene.name, ".", host, summary);
        best = std::min(best, ThreadSeconds() - start);
        EXPECT_NE(error.has_value(), scene.valid) << scene.name << ": " << (error ? error->Text() : "no error");
    }
    return best;
}

TEST(SceneReadGrowth, EveryHostileShapeCostsInProportionToItsSize) {
    constexpr size_t kSmall = 64u << 10, kLarge = 16 * kSmall;
    const auto small = kiro::bench::HostileShapes(kSmall);
    const auto large = kiro::bench::HostileShapes(kLarge);
    ASSERT_EQ(small.size(), large.size());
    for (size_t i = 0; i < small.size(); ++i) {
        SCOPED_TRACE(small[i].name);
        // A floor keeps a read too quick to time from making the ratio.
        const double a = std::max(ReadSeconds(small[i], 5), 2e-4), b = ReadSeconds(large[i]);
        EXPECT_LT(b / a, 64.0) << small[i].name << ": " << a << " s for " << small[i].text.size() << " bytes, " << b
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
