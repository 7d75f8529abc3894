// The reading of a scene file costs time in proportion to its size: each hostile shape costs about what the JSON
// library's own parse of the same text costs, which grows with the text alone (a reader whose cost grew with
// the square of the size took from 25 to 1500 times as long at 1 MiB); and the scenes at the documented limits
// are read within seconds. The processor time of the reading thread is measured, which a busy machine inflates
// far less than the time on the clock, and both readings pay alike for a document larger than the caches.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>

#include <nlohmann/json.hpp>

#include "kiro_testing/host_scene.h"
#include "scene_json/scene_json.h"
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

// The library's parse of the text into a document, and the document's release: the least a reader does.
double ParseSeconds(const std::string &text, int rounds) {
    double best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        const double start = ThreadSeconds();
        nlohmann::json document = nlohmann::json::parse(text);
        document = nullptr;
        best = std::min(best, ThreadSeconds() - start);
    }
    return best;
}

TEST(SceneReadGrowth, EveryHostileShapeCostsWhatItsParseCosts) {
    for (const kiro::bench::SceneText &shape : kiro::bench::HostileShapes(1u << 20)) {
        SCOPED_TRACE(shape.name);
        const double parse = std::max(ParseSeconds(shape.text, 2), 1e-3), read = ReadSeconds(shape, 2);
        EXPECT_LT(read / parse, 8.0) << shape.name << ": " << read << " s to read " << shape.text.size() << " bytes, "
                                     << parse << " s to parse them";
    }
}

// Half a second a MiB is some ten times what a read takes (a sanitizer build is slower, by a factor of some
// twenty): a read that grows faster than the file, as a visibility of 100000 keys once did, takes longer.
TEST(SceneReadGrowth, ScenesAtTheLimitsAreReadWithinSeconds) {
#ifdef __SANITIZE_ADDRESS__
    constexpr double kSlower = 20.0;
#else
    constexpr double kSlower = 1.0;
#endif
    for (const kiro::bench::SceneText &scene : kiro::bench::LimitScenes()) {
        const double seconds = ReadSeconds(scene, 1);
        const double most = kSlower * (0.5 + 0.5 * static_cast<double>(scene.text.size()) / (1 << 20));
        EXPECT_LT(seconds, most) << scene.name << ": " << scene.text.size() << " bytes";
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
