// Viewports: creation numbers, supersampling on and off, scissor rules, band clears, down-sampling,
// and the depth buffer of targets whose rows are wider than the picture.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/guarded_target.h"
#include "kiro/material.h"
#include "kiro/render_state.h"
#include "kiro/viewport.h"
#include "raster/triangle_entries.h"

namespace {

// Owns the pixels and the texture that describes them. The texture holds a raw pointer into the
// vector, so copying this struct or resizing the vector would leave it pointing at other storage.
// The tests declare it before the viewport, so that it is destroyed after the viewport drawing
// into it.
struct TargetTexture {
    std::vector<uint32_t> pixels;
    Texture texture{};
    TargetTexture(int32_t width, int32_t height, int32_t pitchPixels)
        : pixels(static_cast<size_t>(pitchPixels) * static_cast<size_t>(height), 0) {
        texture.pixels = pixels.data();
        texture.width = width;
        texture.height = height;
        // The texture's pitch counts bytes while the viewport's counts pixels: rows of 20 pixels
        // are stated here as 80, and the viewport then reports 20.
        texture.pitch = pitchPixels * 4;
    }
};

// unique_ptr calls this only for a pointer that is not null, so a refused creation can be held in
// a ViewportPtr without reaching DeleteViewport.
struct ViewportDeleter {
    void operator()(Viewport *v) const { DeleteViewport(v); }
};
using ViewportPtr = std::unique_ptr<Viewport, ViewportDeleter>;

// Compares the stored fields, which are in pixels of the picture being drawn, so doubled under
// supersampling; GetViewportScissor gives the same rectangle in target pixels. The order is both
// columns, then both rows.
void ExpectScissor(const Viewport *v, float x0, float x1, float y0, float y1) {
    EXPECT_FLOAT_EQ(v->scissorX0, x0);
    EXPECT_FLOAT_EQ(v->scissorX1, x1);
    EXPECT_FLOAT_EQ(v->scissorY0, y0);
    EXPECT_FLOAT_EQ(v->scissorY1, y1);
}

TEST(CreateViewport, OnATargetWithDepthBuffer) {
    TargetTexture target(512, 384, 512);
    ViewportPtr v(CreateViewport(&target.texture, 512, 384, 1, 0));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->width, 512.0f);
    EXPECT_EQ(v->height, 384.0f);
    EXPECT_EQ(v->centreX, 256.0f);
    EXPECT_EQ(v->centreY, 192.0f);
    // The two aspects checked here and the one for 512 x 256 fit -(4/3) x height / width: 384 /
    // 512 gives -1, and 256 / 512 gives -0.6667.
    EXPECT_EQ(v->aspect, -1.0f);
    EXPECT_EQ(v->ySign, -1.0f);
    EXPECT_EQ(v->pitch, 512u);
    EXPECT_EQ(v->clearColor, 0x80000000u);
    // 0x1C is 0x18, the two bits that come and go with the depth buffer, plus 0x4, which is also
    // set on a viewport without target or depth.
    EXPECT_EQ(v->flags, 0x1Cu);
    EXPECT_EQ(v->frameBuffer, target.pixels.data());
    ExpectScissor(v.get(), 0, 512, 0, 384);
    ASSERT_NE(v->depthBuffer, nullptr);
    EXPECT_EQ(v->depthRowLength, 512u);
    // Counted over all 512 x 384 = 196608 words and checked once, so a buffer that was not zeroed
    // gives one failure instead of thousands.
    int64_t nonZero = 0;
    for (size_t i = 0; i < 196608; ++i) nonZero += v->depthBuffer[i] != 0;
    EXPECT_EQ(nonZero, 0);
}

TEST(CreateViewport, WithoutTargetOrDepth) {
    ViewportPtr v(CreateViewport(nullptr, 640, 480, 0, 0));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->clearColor, 0u);
    EXPECT_EQ(v->pitch, 0u);
    EXPECT_EQ(v->frameBuffer, nullptr);
    EXPECT_EQ(v->depthBuffer, nullptr);
    EXPECT_EQ(v->flags, 0x4u);
    EXPECT_EQ(v->aspect, -1.0f);
    ViewportPtr wide(CreateViewport(nullptr, 512, 256, 0, 0));
    EXPECT_FLOAT_EQ(wide->aspect, -0.6666667f);
}

// A target states a size by a width or height other than 0; one that leaves them 0 is taken at its
// pixels and pitch, the client answering for its rows.
TEST(CreateViewport, LargerThanASizeItsTargetStatesOrNegativeIsRefused) {
    // Says which of the target's two sizes stay non-zero; the others are set to 0 before the
    // viewport is created.
    enum Stated { Both, None, WidthOnly, HeightOnly };
    struct Case {
        int32_t width, height, depth, superSample;
        Stated stated;
        bool made;
    };
    // The limit applies to the size asked for, not to the doubled one: 64 x 48 with mode 2 is made
    // on a 64 x 48 target though it draws 128 x 96. A single stated side still limits that side,
    // so 65 columns fail against a stated width and 49 rows against a stated height.
    const Case cases[] = {
        {256, 192, 1, 0, Both, false},    {65, 48, 0, 0, Both, false},     {64, 49, 1, 2, Both, false},
        {64, 48, 1, 2, Both, true},       {32, 24, 1, 0, Both, true},      {0, 0, 0, 0, Both, true},
        {-2, 14, 1, 2, Both, false},      {16, -1, 0, 0, Both, false},     {64, 48, 1, 0, None, true},
        {64, 48, 1, 2, None, true},       {32, 24, 0, 1, None, true},      {-2, 14, 1, 0, None, false},
        {65, 48, 1, 0, WidthOnly, false}, {64, 48, 1, 2, WidthOnly, true}, {64, 49, 0, 0, HeightOnly, false},
        {64, 48, 0, 1, HeightOnly, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " stated " +
                     std::to_string(c.stated));
        if (c.width < 0 || c.height < 0) {
            ViewportPtr none(CreateViewport(nullptr, c.width, c.height, c.depth, c.superSample));
            EXPECT_EQ(none, nullptr);  // no target: a negative size is refused all the same
        }
        // The memory is 64 x 48 with guards in every case. Zeroing the width or height below
        // changes only what the texture states, so the guards still mark the real end of the
        // pixels.
        GuardedTarget target(64, 48);
        if (c.stated == None || c.stated == HeightOnly) target.texture.width = 0;
        if (c.stated == None || c.stated == WidthOnly) target.texture.height = 0;
        // Held as a raw pointer and deleted by hand at the end of the loop body; an ASSERT added
        // in between would return early and leak it.
        Viewport *v = CreateViewport(&target.texture, c.width, c.height, c.depth, c.superSample);
        EXPECT_EQ(v != nullptr, c.made);
        if (v == nullptr) continue;
        v->clearColor = 0x00123456u;
        // The scissor still covers the whole picture, so this reaches the last row and column. A
        // supersampled viewport clears its own larger buffer here and touches the target only in
        // the down-sampling, which is why both steps come before the guards are checked.
        ClearViewportAABuffer(v);
        if (c.superSample != 0) DownSampleAAViewport(v);
        EXPECT_EQ(target.SpoiltGuards(), 0);
        DeleteViewport(v);
    }
    // Rows that run backwards would be stepped forwards by the unsigned row length, far past the pixels.
    GuardedTarget target(64, 48);
    target.texture.pitch = -target.texture.pitch;
    EXPECT_EQ(CreateViewport(&target.texture, 64, 48, 0, 0), nullptr);
}

TEST(SetViewportSuperSampleState, OnSwitchAndOff) {
    TargetTexture target(512, 384, 512);
    ViewportPtr v(CreateViewport(&target.texture, 512, 384, 1, 2));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->width, 1024.0f);
    EXPECT_EQ(v->height, 768.0f);
    // Drawing now goes to a buffer of the viewport's own with rows of 2 x 512 pixels. The target's
    // pointer and row length are set aside in keptTarget and keptPitch, from which switching off
    // must restore them.
    EXPECT_EQ(v->pitch, 1024u);
    EXPECT_EQ(v->keptPitch, 512u);
    // 0x1C as before plus 0x100 for mode 2; mode 1 has 0x80 in its place, giving 0x9C. Changing
    // the filter must swap these bits, not add one to the other.
    EXPECT_EQ(v->flags, 0x11Cu);
    EXPECT_EQ(v->keptTarget, target.pixels.data());
    EXPECT_NE(v->frameBuffer, target.pixels.data());
    // The depth buffer has to follow the picture's size: its rows grow to 1024 words here and
    // return to 512 when supersampling ends.
    EXPECT_EQ(v->depthRowLength, 1024u);
    ExpectScissor(v.get(), 0, 1024, 0, 768);
    float scissor[4];
    GetViewportScissor(v.get(), scissor);
    EXPECT_EQ(scissor[0], 0.0f);
    EXPECT_EQ(scissor[1], 512.0f);
    EXPECT_EQ(scissor[2], 0.0f);
    EXPECT_EQ(scissor[3], 384.0f);

    EXPECT_EQ(SetViewportSuperSampleState(v.get(), 1), 1);  // only the filter changes
    EXPECT_EQ(v->flags, 0x9Cu);
    EXPECT_EQ(v->width, 1024.0f);
    // The result tells whether the viewport is supersampled after the call, not whether the call
    // did anything: mode 5 returns 1 here and 0 once supersampling is off.
    EXPECT_EQ(SetViewportSuperSampleState(v.get(), 5), 1);  // another mode: nothing
    EXPECT_EQ(SetViewportSuperSampleState(v.get(), 0), 0);
    EXPECT_EQ(v->width, 512.0f);
    EXPECT_EQ(v->height, 384.0f);
    EXPECT_EQ(v->pitch, 512u);
    EXPECT_EQ(v->frameBuffer, target.pixels.data());
    EXPECT_EQ(v->flags, 0x1Cu);
    EXPECT_EQ(v->depthRowLength, 512u);
    ExpectScissor(v.get(), 0, 512, 0, 384);
    EXPECT_EQ(SetViewportSuperSampleState(v.get(), 0), 0);  // not supersampled: nothing
    EXPECT_EQ(SetViewportSuperSampleState(v.get(), 5), 0);
}

// Doubling 33000 gives 66000 x 66000 = 4,356,000,000 pixels, more than 32 bits can count. The
// switch must get its buffer before it changes any field, or a failure would leave doubled sizes
// over the old buffer.
TEST(SetViewportSuperSampleState, AFailedSwitchLeavesTheViewportAsItWas) {
    // The supersampling buffer of this viewport cannot be had (it exceeds what the allocator serves).
    ViewportPtr v(CreateViewport(nullptr, 33000, 33000, 0, 0));
    ASSERT_NE(v, nullptr);
    // A plain copy of the fields, pointers included. It owns nothing and must not be passed to
    // DeleteViewport.
    const Viewport before = *v;
    EXPECT_EQ(SetViewportSuperSampleState(v.get(), 2), 0);
    EXPECT_EQ(v->flags, before.flags);
    EXPECT_EQ(v->width, before.width);
    EXPECT_EQ(v->pitch, before.pitch);
    EXPECT_EQ(v->frameBuffer, before.frameBuffer);
    EXPECT_EQ(v->keptTarget, before.keptTarget);
    EXPECT_EQ(v->scissorX1, before.scissorX1);
    // CreateViewport returns such a viewport unsupersampled.
    ViewportPtr created(CreateViewport(nullptr, 33000, 33000, 0, 1));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->flags & VIEWPORT_SUPERSAMPLED, 0u);
    EXPECT_EQ(created->width, 33000.0f);
}

// Without a target any size from 0 up is taken; the buffers of sizes near and beyond the 32-bit range
// cannot be had, and the viewport goes on without them instead of with buffers laid out for fewer
// pixels than its scissor reaches (sizes beyond the range once counted as none, doubled ones wrapped).
TEST(CreateViewport, HugeSizesWithoutTargetGetNoBuffersTheyCannotHold) {
    // 2^30 x 1 pixels of four bytes take 2^32 bytes, which wraps to 0 in 32 bits. The last case
    // has no pixels and gets its depth buffer, yet is still refused supersampling: its doubled
    // height, 2^31, is one more than INT32_MAX.
    const struct {
        int32_t width, height;
        bool depthHeld;  // a buffer of no pixels is had for a side of 0
    } cases[] = {{INT32_MAX, INT32_MAX, false}, {1 << 30, 1 << 30, false}, {1 << 30, 1, false}, {0, 1 << 30, true}};
    for (const auto &c : cases) {
        for (int32_t mode = 0; mode <= 2; ++mode) {
            SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " mode " + std::to_string(mode));
            ViewportPtr v(CreateViewport(nullptr, c.width, c.height, 1, mode));
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->depthBuffer != nullptr, c.depthHeld);
            EXPECT_EQ(v->flags & VIEWPORT_SUPERSAMPLED, 0u);
            // INT32_MAX has no exact float and rounds to 2^31; the expected value goes through the
            // same conversion, so the exact comparison holds.
            EXPECT_EQ(v->width, static_cast<float>(c.width));
            EXPECT_EQ(v->height, static_cast<float>(c.height));
            EXPECT_EQ(SetViewportSuperSampleState(v.get(), 2), 0);
            // Asking again must give the same answer as creation: 1 where the buffer is already
            // held, 0 where it still cannot be had.
            EXPECT_EQ(SetViewportDepthState(v.get(), 1), c.depthHeld ? 1 : 0);
        }
    }
}

TEST(SetViewportDepthState, CreateKeepAndFree) {
    TargetTexture target(64, 32, 64);
    ViewportPtr v(CreateViewport(&target.texture, 64, 32, 0, 0));
    EXPECT_EQ(v->depthBuffer, nullptr);
    EXPECT_EQ(SetViewportDepthState(v.get(), 1), 1);
    DepthBufferValue *buffer = v->depthBuffer;
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(v->flags & 0x18u, 0x18u);
    EXPECT_EQ(SetViewportDepthState(v.get(), 1), 1);
    // Asking for depth twice keeps the same buffer, so pointers taken earlier stay good and
    // nothing is allocated again.
    EXPECT_EQ(v->depthBuffer, buffer);
    EXPECT_EQ(SetViewportDepthState(v.get(), 2), 0);
    EXPECT_EQ(v->depthBuffer, nullptr);
    EXPECT_EQ(v->flags & 0x18u, 0u);
    ClearViewportDepthBuffer(v.get(), 7);  // no depth buffer: nothing happens
    // 40000 x 40000 words are 6.4 billion bytes, past the 32-bit range. The depth bits must stay
    // clear on failure, since they would announce a buffer that does not exist.
    ViewportPtr huge(CreateViewport(nullptr, 40000, 40000, 0, 0));
    EXPECT_EQ(SetViewportDepthState(huge.get(), 1), 0);
    EXPECT_EQ(huge->depthBuffer, nullptr);
    EXPECT_EQ(huge->flags & 0x18u, 0u);
}

// The edges are treated differently: a left or top below 0 is raised to 0, but a right or bottom
// beyond the picture drops the whole call, leaving the previous scissor. An end equal to the size,
// such as 384 here, is accepted.
TEST(SetViewportScissor, ClampedOrIgnored) {
    ViewportPtr v(CreateViewport(nullptr, 512, 384, 0, 0));
    SetViewportScissor(v.get(), -10, 100, 0, 50);
    ExpectScissor(v.get(), 0, 100, 0, 50);
    SetViewportScissor(v.get(), 0, 600, 0, 50);  // beyond the right edge: ignored as a whole
    ExpectScissor(v.get(), 0, 100, 0, 50);
    SetViewportScissor(v.get(), 0, 100, 0, 400);  // beyond the bottom edge
    ExpectScissor(v.get(), 0, 100, 0, 50);
    SetViewportScissor(v.get(), 300, 200, -5, 384);  // x0 > x1 is kept
    ExpectScissor(v.get(), 300, 200, 0, 384);
}

// A NaN fails every ordered comparison, so range checks alone could let it through into the row
// arithmetic of the clears.
TEST(SetViewportScissor, NotANumberBecomes0AndInfinitiesAreValuesBeyondTheEdges) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char *name;
        int32_t superSample;
        float in[4];
        float out[4];  // as GetViewportScissor gives them back; the start is (1, 63, 1, 47)
    };
    const Case cases[] = {
        {"bottom", 0, {0, 64, 0, nan}, {0, 64, 0, 0}},
        {"right, supersampled", 2, {0, nan, 0, 48}, {0, 0, 0, 48}},
        {"left and top", 1, {nan, 64, nan, 48}, {0, 64, 0, 48}},
        {"all four", 0, {nan, nan, nan, nan}, {0, 0, 0, 0}},
        {"minus infinity", 0, {-inf, 10, -inf, 20}, {0, 10, 0, 20}},
        {"plus infinity: beyond the right edge, ignored", 0, {0, inf, 0, 48}, {1, 63, 1, 47}},
        {"huge, supersampled: doubled to infinity, ignored", 2, {0, 64, 0, 3e38f}, {1, 63, 1, 47}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ViewportPtr v(CreateViewport(nullptr, 64, 48, 0, c.superSample));
        // None of these four values appears in an accepted result below, so a call that was
        // ignored can be told from one that set the scissor.
        SetViewportScissor(v.get(), 1, 63, 1, 47);
        SetViewportScissor(v.get(), c.in[0], c.in[1], c.in[2], c.in[3]);
        float scissor[4];
        GetViewportScissor(v.get(), scissor);
        // Exact comparison is sound under supersampling too, as doubling and halving these small
        // values loses no bits.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(scissor[i], c.out[i]) << i;
    }
}

TEST(Viewport, TypeLayersAndCamera) {
    ViewportPtr v(CreateViewport(nullptr, 16, 16, 0, 0));
    // The types are set in the order 0, 2, 1, so the later calls each have to replace a different
    // earlier value.
    SetViewportType(v.get(), 0);
    EXPECT_EQ(GetViewportType(v.get()), 0);
    SetViewportType(v.get(), 2);
    EXPECT_EQ(GetViewportType(v.get()), 2);
    SetViewportType(v.get(), 1);
    EXPECT_EQ(GetViewportType(v.get()), 1);
    Material background{}, foreground{};
    SetViewportMaterial(v.get(), &foreground, 1);
    // Set after the foreground, to show that the two layers are kept apart. Reading layer 7 below
    // then gives the background material.
    SetViewportMaterial(v.get(), &background, 0);
    EXPECT_EQ(GetViewportMaterial(v.get(), 1), &foreground);
    EXPECT_EQ(GetViewportMaterial(v.get(), 7), &background);
    Camera *camera = reinterpret_cast<Camera *>(&background);  // any address: only stored
    SetViewportCamera(v.get(), camera);
    EXPECT_EQ(GetViewportCamera(v.get()), camera);
    SetViewportCamera(v.get(), nullptr);
    EXPECT_EQ(GetViewportCamera(v.get()), nullptr);
}

TEST(ClearViewportAABuffer, FillsTheScissorRowsOverTheFullWidth) {
    TargetTexture target(512, 32, 512);
    ViewportPtr v(CreateViewport(&target.texture, 512, 32, 1, 0));
    v->clearColor = 0x00ABCDEFu;
    SetViewportScissor(v.get(), 100, 200, 10, 20);
    ClearViewportAABuffer(v.get());
    ClearViewportDepthBuffer(v.get(), 9);
    for (size_t i = 0; i < target.pixels.size(); ++i) {
        // Rows 10 to 19 of 512 words are words 5120 up to 10240. The scissor's columns 100 to 200
        // do not narrow the clear. Pixel and depth rows are equally long here, so one index serves
        // both buffers.
        const bool inBand = i >= 5120 && i < 10240;
        ASSERT_EQ(target.pixels[i], inBand ? 0x00ABCDEFu : 0u) << i;
        ASSERT_EQ(v->depthBuffer[i], inBand ? 9u : 0u) << i;
    }
    ViewportPtr none(CreateViewport(nullptr, 16, 16, 0, 0));
    ClearViewportAABuffer(none.get());  // no frame buffer yet: nothing
}

TEST(ClearViewportAABuffer, RowsWiderThanThePictureClearExactlyTheBandRows) {
    TargetTexture target(16, 8, 20);
    ViewportPtr v(CreateViewport(&target.texture, 16, 8, 0, 0));
    ASSERT_EQ(v->pitch, 20u);
    v->clearColor = 0x00123456u;
    SetViewportScissor(v.get(), 0, 16, 2, 5);
    ClearViewportAABuffer(v.get());
    // Each band row over the picture's width: the four pixels beyond it in every row keep what they had.
    for (size_t i = 0; i < target.pixels.size(); ++i) {
        // The band rows start at words 40, 60 and 80 and get 16 words each. One unbroken fill of 3
        // x 16 words from 40 would overwrite columns 16 to 19 of row 2 and stop short of row 4.
        const size_t row = i / 20, column = i % 20;
        ASSERT_EQ(target.pixels[i], (row >= 2 && row < 5 && column < 16) ? 0x00123456u : 0u) << i;
    }
}

TEST(DownSampleAAViewport, DiagonalAndBoxFilters) {
    TargetTexture target(4, 4, 4);
    ViewportPtr v(CreateViewport(&target.texture, 4, 4, 0, 1));
    ASSERT_EQ(v->pitch, 8u);
    // Reads frameBuffer at each call, and the 8 is the row length asserted above. It stays usable
    // after the later change to mode 2, which changes only the filter.
    auto S = [&](int x, int y) -> uint32_t & { return v->frameBuffer[y * 8 + x]; };
    // Blue grows with x, green with y and red with both, so the pair an edge pixel used can be
    // read from its result. The largest value is 7 x 16 = 112, so no channel spills into the next.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) S(x, y) = static_cast<uint32_t>((x * 16) | ((y * 16) << 8) | ((x + y) << 16));
    S(0, 0) = 0x00FF0000u;  // red 255 with (red 1, green 2, blue 3) gives (128, 1, 1)
    S(1, 1) = 0x01010203u;  // the top byte of a sample does not reach the result
    DownSampleAAViewport(v.get());
    // Each channel is averaged apart and rounded down, so no carry crosses between them: blue 0
    // and 3 give 1.
    auto average2 = [](uint32_t a, uint32_t b) {
        uint32_t r = 0;
        for (int shift : {0, 8, 16}) r |= ((((a >> shift) & 255) + ((b >> shift) & 255)) / 2) << shift;
        return r;
    };
    EXPECT_EQ(target.pixels[0], 0x00800101u);
    // A vertical pair keeps blue at 6 x 16 = 96; taking in column 7 would raise it to 104.
    EXPECT_EQ(target.pixels[3], average2(S(6, 0), S(6, 1)));   // last column: vertical pair
    EXPECT_EQ(target.pixels[12], average2(S(0, 6), S(1, 6)));  // last row: horizontal pair
    EXPECT_EQ(target.pixels[5], average2(S(2, 2), S(3, 3)));   // interior: diagonal pair
    // The corner belongs to both the last row and the last column, and the column's rule wins:
    // blue 96 and green 104, where a horizontal pair would give 104 and 96.
    EXPECT_EQ(target.pixels[15], average2(S(6, 6), S(6, 7)));  // corner: written (vertical pair)

    EXPECT_EQ(SetViewportSuperSampleState(v.get(), 2), 1);
    DownSampleAAViewport(v.get());
    // The four samples are summed before the one division. Averaging pairs of averages would round
    // twice: 0, 1, 1, 2 give 1 here but 0 that way.
    auto average4 = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        uint32_t r = 0;
        for (int shift : {0, 8, 16})
            r |= ((((a >> shift) & 255) + ((b >> shift) & 255) + ((c >> shift) & 255) + ((d >> shift) & 255)) / 4)
                 << shift;
        return r;
    };
    EXPECT_EQ(target.pixels[5], average4(S(2, 2), S(3, 2), S(2, 3), S(3, 3)));
    // The box filter too falls back to the vertical pair in the last column.
    EXPECT_EQ(target.pixels[3], average2(S(6, 0), S(6, 1)));
}

TEST(DownSampleAAViewport, OnlyTheScissorBandAndOnlyWhenSupersampled) {
    TargetTexture target(4, 4, 4);
    ViewportPtr v(CreateViewport(&target.texture, 4, 4, 0, 2));
    for (uint32_t i = 0; i < 64; ++i) v->frameBuffer[i] = 0x00FFFFFFu;
    // Stored doubled, as rows 2 to 6 of the 8 x 8 buffer; the down-sampling has to turn that back
    // into target rows 1 and 2. Rows 0 and 3 keep their zeros although their samples are white.
    SetViewportScissor(v.get(), 0, 4, 1, 3);  // target rows 1 and 2
    DownSampleAAViewport(v.get());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(target.pixels[static_cast<size_t>(y * 4 + x)], (y == 1 || y == 2) ? 0x00FFFFFFu : 0u);

    TargetTexture plain(4, 4, 4);
    ViewportPtr notSupersampled(CreateViewport(&plain.texture, 4, 4, 0, 0));
    plain.pixels[0] = 0x123u;
    DownSampleAAViewport(notSupersampled.get());  // nothing is written
    EXPECT_EQ(plain.pixels[0], 0x123u);
}

TEST(ViewportDepthBuffer, RowsWiderThanThePictureAreAllocatedAndClearedByPitch) {
    // 64 x 16 picture on a target whose rows are 96 pixels long.
    TargetTexture target(64, 16, 96);
    ViewportPtr v(CreateViewport(&target.texture, 64, 16, 1, 0));
    ASSERT_NE(v->depthBuffer, nullptr);
    EXPECT_EQ(v->depthRowLength, 96u);
    ClearViewportDepthBuffer(v.get(), 5);
    // The buffer holds 96 x 16 words, but only the first 64 of each row belong to the picture; the
    // 32 beyond keep the zeros from creation.
    for (size_t i = 0; i < 96u * 16u; ++i) ASSERT_EQ(v->depthBuffer[i], i % 96u < 64u ? 5u : 0u) << i;
    // Back to 0, the farthest 1/z, so that the triangle's depth of 0.5 passes the test at each
    // pixel it covers.
    ClearViewportDepthBuffer(v.get(), 0);
    // A triangle reaching the last row and column writes depth inside the buffer (by pitch).
    SetRenderInfos(v.get(), nullptr);
    MeshVertex vertices[3]{};
    MeshPolygon polygon{};
    Material material{};
    polygon.vertexIndex[0] = 0;
    polygon.vertexIndex[1] = 1;
    polygon.vertexIndex[2] = 2;
    polygon.frontMaterial = polygon.backMaterial = &material;
    polygon.colors[0] = 0x00FFFFFFu;
    const float corners[3][2] = {{0, 16}, {64, 16}, {64, 0}};  // stored order; drawn reversed (clockwise)
    for (int i = 0; i < 3; ++i) {
        vertices[i].screenX = corners[i][0];
        vertices[i].screenY = corners[i][1];
        vertices[i].inverseZ = 0.5f;
    }
    DrawFlatTriangleZ(&polygon, vertices);
    // 1/z is stored scaled by 2^30, so 0.5 becomes 0x20000000. The last pixel is word 15 x 96 + 63
    // = 1503; stepping by the picture's width would have put it at 1023.
    EXPECT_EQ(v->depthBuffer[15 * 96 + 63], 0x20000000u);
    EXPECT_EQ(target.pixels[15 * 96 + 63], 0x00FFFFFFu);
    // The first pixel beyond the picture in the same row: the right edge at x = 64 is exclusive.
    EXPECT_EQ(target.pixels[15 * 96 + 64], 0u);
}

}  // namespace
