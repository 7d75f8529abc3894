// Band clears and down-sampling stay inside their buffers whatever scissor the setter accepted: the
// fractional last-row scissor that once reached past both buffers, then a sweep of scissors over
// plain, wide-pitch and supersampled viewports against a model of the band (the rounded band of rows
// of the picture's width where it fits, cut at the buffer's end where it does not, each row at its
// place in the buffer), with guard bands around the target and around every block the engine
// allocates: nothing beside the picture's width is cleared, and nothing outside the band.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "common/guarded_target.h"
#include "common/test_allocator.h"
#include "kiro/engine.h"

namespace {

int64_t Round(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

// The band a clear sets, in words of the picture (rows of the viewport's width) as [first, end): from
// the first scissor row on, (y1 - y0) rows of it, cut at the picture's last row. Picture word i is
// the pixel (i % width, i / width), which lies at row (i / width) x the row length of the buffer.
struct Band {
    int64_t first, end;
    bool Holds(int64_t x, int64_t y, int64_t width) const {
        const int64_t word = y * width + x;
        return x < width && word >= first && word < end;
    }
};

Band ModelBand(float y0, float y1, int64_t width, int64_t rows) {
    const float length = static_cast<float>(width);
    const int64_t first = Round(static_cast<float>(Round(y0)) * length);
    const int64_t count = Round((y1 - y0) * length);
    if (count <= 0 || first >= width * rows) return {0, 0};
    return {first, std::min(first + count, width * rows)};
}

class ViewportBand : public ::testing::Test {
protected:
    void SetUp() override {
        TestAllocator::Install();
        live = TestAllocator::Live();
        spoilt = TestAllocator::SpoiltGuards();
    }
    void TearDown() override {
        EXPECT_EQ(TestAllocator::SpoiltGuards(), spoilt) << "written past an engine-owned buffer";
        EXPECT_EQ(TestAllocator::Live(), live);
    }
    size_t live = 0;
    int spoilt = 0;
};

TEST_F(ViewportBand, FractionalLastRowScissorClearsInsideBothBuffers) {
    GuardedTarget target(64, 64, 4, 0, 0x111111);
    Viewport *vp = CreateViewport(&target.texture, 64, 64, 1, 0);
    ASSERT_NE(vp->depthBuffer, nullptr);
    SetViewportScissor(vp, 0, 64, 63.6f, 64);
    for (int i = 0; i < 4096; ++i) vp->depthBuffer[i] = 5;
    ClearViewportDepthBuffer(vp, 7);
    vp->clearColor = 0x222222;
    ClearViewportAABuffer(vp);
    // The band starts at round(63.6) x 64 = 4096: there is no row left to clear.
    EXPECT_EQ(TestAllocator::SpoiltGuards(), spoilt);
    EXPECT_EQ(target.SpoiltGuards(), 0);
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(vp->depthBuffer[i], 5u) << i;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) ASSERT_EQ(target.At(x, y), 0x111111u) << x << "," << y;
    }
    DeleteViewport(vp);
}

TEST_F(ViewportBand, EveryAcceptedScissorClearsTheModelsBand) {
    struct Case {
        const char *name;
        int32_t width, height, guardColumns, depth, mode;
    };
    const Case cases[] = {
        {"plain with depth", 64, 64, 0, 1, 0}, {"odd size with depth", 37, 23, 0, 1, 0},
        {"wide pitch", 37, 23, 5, 0, 0},       {"supersampled diagonal", 21, 13, 0, 1, 1},
        {"supersampled box", 20, 15, 3, 1, 2},
    };
    std::mt19937 rng(33);
    for (const Case &c : cases) {
        GuardedTarget target(c.width, c.height, 3, c.guardColumns, 0);
        Viewport *vp = CreateViewport(&target.texture, c.width, c.height, c.depth, c.mode);
        ASSERT_NE(vp, nullptr);
        const float h = static_cast<float>(c.height);
        std::uniform_real_distribution<float> any(-2.0f, h + 1.0f);
        for (int n = 0; n < 400; ++n) {
            // Mostly values near the rows' ends, where the roundings meet the buffer's end.
            float y0 = n % 2 ? any(rng) : std::floor(any(rng)) + 0.1f * static_cast<float>(n % 10);
            float y1 = n % 3 ? h - 0.1f * static_cast<float>(n % 7) : any(rng);
            SetViewportScissor(vp, 0, static_cast<float>(c.width), y0, y1);

            const int64_t rows = Round(vp->height);
            const int64_t width = Round(vp->width);
            const Band band = ModelBand(vp->scissorY0, vp->scissorY1, width, rows);
            if (vp->depthBuffer != nullptr) {
                const int64_t rowLength = vp->depthRowLength;
                for (int64_t i = 0; i < rowLength * rows; ++i) vp->depthBuffer[i] = 1;
                ClearViewportDepthBuffer(vp, 2);
                for (int64_t i = 0; i < rowLength * rows; ++i) {
                    const uint32_t expected = band.Holds(i % rowLength, i / rowLength, width) ? 2u : 1u;
                    if (vp->depthBuffer[i] != expected) {
                        ADD_FAILURE() << c.name << " depth word " << i << " scissor rows " << vp->scissorY0 << " to "
                                      << vp->scissorY1;
                        break;
                    }
                }
            }
            const std::vector<uint32_t> before = target.Picture();
            vp->clearColor = 0x300000u + static_cast<uint32_t>(n);
            ClearViewportAABuffer(vp);
            if ((vp->flags & VIEWPORT_SUPERSAMPLED) == 0) {
                for (int32_t y = 0; y < c.height; ++y) {
                    for (int32_t x = 0; x < c.width; ++x) {
                        const uint32_t expected =
                            band.Holds(x, y, width) ? vp->clearColor : before[size_t(y) * c.width + x];
                        ASSERT_EQ(target.At(x, y), expected) << c.name << " pixel " << x << "," << y << " scissor rows "
                                                             << vp->scissorY0 << " to " << vp->scissorY1;
                    }
                }
            } else {
                DownSampleAAViewport(vp);
            }
            ASSERT_EQ(target.SpoiltGuards(), 0)
                << c.name << " scissor rows " << vp->scissorY0 << " to " << vp->scissorY1;
            ASSERT_EQ(TestAllocator::SpoiltGuards(), spoilt)
                << c.name << " scissor rows " << vp->scissorY0 << " to " << vp->scissorY1;
        }
        DeleteViewport(vp);
    }
}

}  // namespace
