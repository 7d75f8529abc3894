// The C example's picture, drawn by the program itself through the shared library, compared pixel-exact
// with its PNG fixture: what the engine guide walks through is what the example draws.
//
// A mismatch writes the frame as <name>.actual.png beside the fixture. KIRO_UPDATE_GOLDEN=1 writes
// the fixture itself (look at it before committing).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/png_io.h"

namespace {

TEST(ExamplePictures, LitCubeMatchesTheFixture) {
    // A name of this process's own: builds of other presets may run the same test at the same time.
    const std::string picture = ::testing::TempDir() + "lit_cube_example_" + std::to_string(getpid()) + ".png";
    const std::string command = std::string("'") + KIRO_LIT_CUBE_PROGRAM + "' '" + picture + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPngPixels(picture, &pixels, &width, &height)) << picture;
    EXPECT_EQ(CompareWithGolden("lit_cube", pixels.data(), width, height), "");
    std::remove(picture.c_str());
}

}  // namespace
