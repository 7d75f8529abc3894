// A depth buffer sits at the end of its own block: every word of it can be written without touching
// the guards of the block, and creating, resizing (supersampling on and off) and deleting viewports
// gives every block back. Large frames place the depth words a fixed lead into the block, away from
// the place in a page where a frame buffer allocated alike begins.
#include <gtest/gtest.h>

#include <cstdint>

#include "common/test_allocator.h"
#include "kiro/engine.h"
#include "render/viewport/viewport_buffers.h"

namespace {

class DepthBufferBlock : public ::testing::Test {
protected:
    void SetUp() override {
        TestAllocator::Install();
        live = TestAllocator::Live();
        spoilt = TestAllocator::SpoiltGuards();
    }
    void TearDown() override {
        EXPECT_EQ(TestAllocator::SpoiltGuards(), spoilt) << "written past an engine-owned buffer";
        EXPECT_EQ(TestAllocator::Live(), live) << "a block was not given back";
    }
    size_t live = 0;
    int spoilt = 0;
};

// Writes every word of the viewport's depth buffer; a buffer reaching past its block spoils a guard.
void WriteWholeDepthBuffer(Viewport *vp) {
    ASSERT_NE(vp->depthBuffer, nullptr);
    const int64_t words = static_cast<int64_t>(vp->depthRowLength) * static_cast<int64_t>(vp->height);
    for (int64_t i = 0; i < words; ++i) vp->depthBuffer[i] = 0xA5A5A5A5u;
}

TEST_F(DepthBufferBlock, EveryLifeOfADepthBufferStaysInsideAndFreesItsBlock) {
    struct Case {
        const char *name;
        int32_t width, height, superSample;
    };
    const Case cases[] = {{"1024 wide", 1024, 8, 0},
                          {"odd size", 37, 23, 0},
                          {"one pixel", 1, 1, 0},
                          {"supersampled", 64, 48, 2},
                          {"empty", 0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t *pixels = static_cast<uint32_t *>(AllocateMemory(static_cast<uint32_t>(c.width * c.height * 4 + 4)));
        Texture target{};
        target.pixels = pixels;
        target.width = target.imageWidth = c.width;
        target.height = target.imageHeight = c.height;
        target.pitch = c.width * 4;
        Viewport *vp = CreateViewport(&target, c.width, c.height, 1, c.superSample);
        ASSERT_NE(vp, nullptr);
        if (c.width > 0) {
            WriteWholeDepthBuffer(vp);
            ClearViewportDepthBuffer(vp, 3);
            EXPECT_EQ(vp->depthBuffer[0], 3u);
            // Switching supersampling over replaces the buffer; each one is written whole.
            EXPECT_EQ(SetViewportSuperSampleState(vp, c.superSample == 0 ? 1 : 0), c.superSample == 0 ? 1 : 0);
            WriteWholeDepthBuffer(vp);
            EXPECT_EQ(SetViewportDepthState(vp, 0), 0);
            EXPECT_EQ(SetViewportDepthState(vp, 1), 1);
            EXPECT_EQ(vp->depthBuffer[0], 0u) << "a new depth buffer starts cleared";
            WriteWholeDepthBuffer(vp);
        }
        DeleteViewport(vp);
        FreeMemory(pixels);
    }
}

TEST(DepthBufferPlacement, TheWordsStartTheLeadIntoTheirBlockAndEndWithIt) {
    // The lead is an odd number of lines past a quarter page: no colour row of a pitch of a multiple
    // of 32 pixels starts where a depth row does within a page.
    EXPECT_EQ(DepthBufferLead % 64u, 0u);
    EXPECT_EQ((DepthBufferLead / 64u) % 2u, 1u);
    for (uint32_t pitchBytes = 128; pitchBytes <= 16384; pitchBytes += 128) {
        for (uint32_t row = 0; row < 64; ++row) {
            ASSERT_NE((row * pitchBytes) % 4096u, DepthBufferLead % 4096u) << pitchBytes << " " << row;
        }
    }
    DepthBufferValue *buffer = AllocateDepthBuffer(1024, 4);
    ASSERT_NE(buffer, nullptr);
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(buffer[i], 0u) << "zero-filled";
    ReleaseDepthBuffer(buffer);
    ReleaseDepthBuffer(nullptr);
    EXPECT_EQ(AllocateDepthBuffer(UINT32_MAX / 4, 1), nullptr) << "the lead counts toward the size limit";
}

}  // namespace
