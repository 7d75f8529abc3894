// The current render target and the clip rectangle taken from the viewport's scissor.
#include <gtest/gtest.h>

#include "kiro/render_state.h"
#include "kiro/viewport.h"
#include "raster/render_state.h"

namespace {

// SetRenderInfos records the viewport and camera in globals and derives a float clip rectangle
// from the scissor, which GetClipperInfos copies out as xmin, xmax, ymin, ymax. The inner maxima
// are one less than the outer ones, so 512 gives 511. The tests cover a plain viewport and a
// supersampled one.
TEST(SetRenderInfos, ClipRectangleFromTheScissor) {
    Viewport *v = CreateViewport(nullptr, 512, 384, 0, 0);
    ASSERT_NE(v, nullptr);
    Camera *camera = reinterpret_cast<Camera *>(v);  // only stored
    SetRenderInfos(v, camera);
    EXPECT_EQ(CurrentViewport, v);
    EXPECT_EQ(CurrentCamera, camera);
    EXPECT_EQ(CurrentClipper.xmin, 0.0f);
    EXPECT_EQ(CurrentClipper.xmax, 512.0f);
    EXPECT_EQ(CurrentClipper.ymin, 0.0f);
    EXPECT_EQ(CurrentClipper.ymax, 384.0f);
    EXPECT_EQ(CurrentClipper.xmaxInner, 511.0f);
    EXPECT_EQ(CurrentClipper.ymaxInner, 383.0f);
    float xmin = -1, xmax = -1, ymin = -1, ymax = -1;
    GetClipperInfos(&xmin, &xmax, &ymin, &ymax);
    EXPECT_EQ(xmin, 0.0f);
    EXPECT_EQ(xmax, 512.0f);
    EXPECT_EQ(ymin, 0.0f);
    EXPECT_EQ(ymax, 384.0f);
    DeleteViewport(v);
}

TEST(SetRenderInfos, SupersampledViewportGivesTheDoubledScissor) {
    Viewport *v = CreateViewport(nullptr, 512, 384, 0, 2);
    ASSERT_NE(v, nullptr);
    // The scissor is given in undoubled units: x from 10 to 500 becomes 20 to 1000 in the clip
    // rectangle.
    SetViewportScissor(v, 10, 500, 20, 300);
    SetRenderInfos(v, nullptr);
    float r[4];
    GetClipperInfos(&r[0], &r[1], &r[2], &r[3]);
    EXPECT_EQ(r[0], 20.0f);
    EXPECT_EQ(r[1], 1000.0f);
    EXPECT_EQ(r[2], 40.0f);
    EXPECT_EQ(r[3], 600.0f);
    SetViewportScissor(v, 0, 512, 0, 384);
    // Calling again takes up the changed scissor, and a null camera is stored as it is.
    SetRenderInfos(v, nullptr);
    GetClipperInfos(&r[0], &r[1], &r[2], &r[3]);
    EXPECT_EQ(r[1], 1024.0f);
    EXPECT_EQ(r[3], 768.0f);
    EXPECT_EQ(CurrentCamera, nullptr);
    DeleteViewport(v);
}

}  // namespace
