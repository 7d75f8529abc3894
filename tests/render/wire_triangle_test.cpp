// Wire triangles: visible edges, colours and blends, near and far clipping in camera space, the
// depth of screen-clipped ends, and a wireframe cube drawn by DrawScene as golden images.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "common/png_io.h"
#include "draw_canvas.h"
#include "raster/render_state.h"
#include "raster/triangle_entries.h"
#include "render/lines/line_state.h"
#include "scenes/sample_scene.h"

namespace {

struct WireFace {
    MeshVertex vertices[3] = {};
    MeshPolygon polygon{};
    Material front = MakeMaterial(AlphaModeNone);
    Material back = MakeMaterial(AlphaModeNone);

    WireFace() {
        const float xs[3] = {3.0f, 25.0f, 6.0f};
        const float ys[3] = {2.0f, 8.0f, 17.0f};
        for (int k = 0; k < 3; ++k) {
            vertices[k].screenX = xs[k];
            vertices[k].screenY = ys[k];
            vertices[k].inverseZ = 0.25f;
            polygon.vertexIndex[k] = static_cast<uint32_t>(k);
        }
        polygon.flags = PolygonEdgeVisible01 | PolygonEdgeVisible12 | PolygonEdgeVisible20;
        polygon.frontMaterial = &front;
        polygon.backMaterial = &back;
        polygon.colors[0] = 0xFF0000;
        polygon.colors[1] = 0x00FF00;
        polygon.colors[2] = 0x0000FF;
    }
};

// The same edge drawn by DrawLine2D, for comparison.
void DrawEdge(DrawCanvas &canvas, const WireFace &face, int from, int to, uint32_t color) {
    const Vector3 a = {face.vertices[from].screenX, face.vertices[from].screenY, 0.0f};
    const Vector3 b = {face.vertices[to].screenX, face.vertices[to].screenY, 0.0f};
    DrawLine2D(&a, &b, color, canvas.viewport, 1, nullptr, 0);
}

class WireTriangles : public ::testing::Test {
protected:
    void SetUp() override { InitRenderTables(); }
};

TEST_F(WireTriangles, OnlyVisibleEdgesAreDrawn) {
    struct Case {
        uint32_t bits;
        int edges[3][2];
        int count;
    };
    const Case cases[] = {
        {PolygonEdgeVisible12, {{1, 2}}, 1},
        {PolygonEdgeVisible01 | PolygonEdgeVisible20, {{0, 1}, {2, 0}}, 2},
        {0, {}, 0},
    };
    for (const Case &c : cases) {
        WireFace face;
        face.polygon.flags = c.bits;
        DrawCanvas drawn(32, 20, 0), expected(32, 20, 0);
        SetRenderInfos(drawn.viewport, nullptr);
        FlatWireTriangle(&face.polygon, face.vertices);
        for (int e = 0; e < c.count; ++e) DrawEdge(expected, face, c.edges[e][0], c.edges[e][1], 0xFF0000);
        EXPECT_EQ(drawn.pixels, expected.pixels) << "bits " << c.bits;
    }
}

TEST_F(WireTriangles, BlendComesFromTheDrawnSide) {
    WireFace face;
    face.polygon.flags |= PolygonFlagBackSide;
    face.front = MakeMaterial(AlphaModeNone);
    face.back = MakeMaterial(AlphaModeAdd);
    DrawCanvas gouraud(32, 20, 0, 0x010101);
    SetRenderInfos(gouraud.viewport, nullptr);
    GouraudWireTriangle(&face.polygon, face.vertices);
    EXPECT_EQ(gouraud.At(3, 2), 0x010101u);  // additive: corner 0's edge 2-0 ends there, 0-1 leaves it out

    // The exported flat entry always takes the front material.
    DrawCanvas flat(32, 20, 0, 0x010101);
    SetRenderInfos(flat.viewport, nullptr);
    FlatWireTriangle(&face.polygon, face.vertices);
    EXPECT_EQ(flat.At(3, 2), 0xFF0000u);
    EXPECT_EQ(flat.At(25, 8), 0xFF0000u);
}

TEST_F(WireTriangles, GouraudEdgesRunFromCornerColorToCornerColor) {
    WireFace face;
    face.polygon.flags = PolygonEdgeVisible01;
    face.vertices[1].screenY = 2.0f;  // a horizontal edge from (3, 2) red to (25, 2) green
    DrawCanvas canvas(32, 20, 0);
    SetRenderInfos(canvas.viewport, nullptr);
    GouraudWireTriangle(&face.polygon, face.vertices);
    EXPECT_EQ(canvas.At(3, 2), 0xFF0000u);
    EXPECT_EQ(canvas.At(25, 2), 0x00FF00u);
    const uint32_t middle = canvas.At(14, 2);
    EXPECT_NEAR(static_cast<int>(middle >> 16), 128, 8);
    EXPECT_NEAR(static_cast<int>((middle >> 8) & 0xFF), 128, 8);
    EXPECT_EQ(middle & 0xFF, 0u);
}

TEST_F(WireTriangles, DepthTestedEdges) {
    struct Case {
        uint32_t mode;
        bool antialiased;
        float inverseZ;
        bool drawn, depthWritten;
    };
    const uint32_t stored = 0x10000000u;  // 1/z = 0.25 is 0x10000000
    const Case cases[] = {
        {AlphaModeNone, false, 0.25f, false, false},  // equal depth is not drawn
        {AlphaModeNone, false, 0.3f, true, true},
        {AlphaModeNone, false, 0.2f, false, false},
        {AlphaModeAdd, false, 0.3f, true, false},
        {AlphaModeNone, true, 0.3f, true, false},  // antialiased edges never write depth
    };
    for (const Case &c : cases) {
        WireFace face;
        face.polygon.flags =
            PolygonEdgeVisible01 | (c.antialiased ? static_cast<uint32_t>(MeshFlagAntialiasedWire) : 0u);
        face.vertices[1].screenY = 2.0f;
        for (MeshVertex &v : face.vertices) v.inverseZ = c.inverseZ;
        face.front = MakeMaterial(c.mode);
        DrawCanvas canvas(32, 20, 1);
        ClearViewportDepthBuffer(canvas.viewport, stored);
        SetRenderInfos(canvas.viewport, nullptr);
        ClipAndDrawFlatWireTriangleZ(&face.polygon, face.vertices);
        EXPECT_EQ(canvas.At(12, 2) != 0u, c.drawn) << c.mode << " " << c.inverseZ;
        const uint32_t depth = canvas.viewport->depthBuffer[2 * 32 + 12];
        EXPECT_EQ(depth != stored, c.depthWritten) << c.mode << " " << c.inverseZ;
        if (c.depthWritten) {
            EXPECT_NEAR(static_cast<double>(depth), 0.3 * 1073741824.0, 64.0);
        }
    }
}

// The clip rectangle stays the one the last call set up: here a 2D call's on a viewport a billion
// pixels wide without buffers. The edges are held inside the buffer they are drawn into, as with that
// buffer's own rectangle, instead of being walked pixel by pixel across the other one.
TEST_F(WireTriangles, EdgesAreHeldInsideTheirBufferWhateverClipRectangleIsLeft) {
    WireFace face;
    face.polygon.flags |= PolygonEdgeVisible01 | PolygonEdgeVisible12 | PolygonEdgeVisible20;
    const float xs[3] = {-1e9f, 1e9f, 16.0f};
    const float ys[3] = {3.0f, 15.0f, -1e9f};
    for (int k = 0; k < 3; ++k) {
        face.vertices[k].screenX = xs[k];
        face.vertices[k].screenY = ys[k];
    }
    DrawCanvas own(32, 20, 0);
    SetRenderInfos(own.viewport, nullptr);
    FlatWireTriangle(&face.polygon, face.vertices);
    ASSERT_GT(own.CountOther(0), 0);

    DrawCanvas left(32, 20, 0);
    Viewport *huge = CreateViewport(nullptr, 1 << 30, 1 << 30, 0, 0);
    ASSERT_NE(huge, nullptr);
    SetRenderInfos(left.viewport, nullptr);
    DrawTriangle2D(&face.polygon, face.vertices, huge);  // draws nothing; leaves huge's rectangle
    const auto start = std::chrono::steady_clock::now();
    FlatWireTriangle(&face.polygon, face.vertices);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(left.pixels, own.pixels);
    EXPECT_LT(seconds, 1.0);
    DeleteViewport(huge);
}

// A rectangle with no pixel in the buffer draws nothing: one left by a 2D call on another viewport
// that starts beyond this buffer's last column or row, and a scissor of the buffer's own whose first
// column or row lies after its last. Clipped to either, the ends swapped sides and the edge ran
// between them outside the rectangle, for the far one across a billion rows.
TEST_F(WireTriangles, EdgesDrawNothingInARectangleWithoutPixels) {
    WireFace face;
    const float xs[3] = {-std::numeric_limits<float>::infinity(), 5.0f, -0.95f};
    const float ys[3] = {0.8f, 2.25f, 2.9e10f};
    const float wide[3] = {-40.0f, 70.0f, 20.0f};
    const float tall[3] = {4.0f, 9.0f, -30.0f};
    struct Case {
        const char *what;
        bool otherViewport;
        float x0, x1, y0, y1;  // the scissor of the other viewport, or of the buffer's own
        const float *xs, *ys;
    };
    const Case cases[] = {
        {"other rectangle below the buffer", true, 0.0f, 853120.0f, 1.88e9f, 2.0e9f, xs, ys},
        {"other rectangle right of the buffer", true, 1.0e6f, 2.0e6f, 0.0f, 1.0e6f, wide, tall},
        {"own scissor with its columns swapped", false, 30.0f, 10.0f, 0.0f, 20.0f, wide, tall},
        {"own scissor with its rows swapped", false, 0.0f, 32.0f, 15.0f, 5.0f, wide, tall},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int k = 0; k < 3; ++k) {
            face.vertices[k].screenX = c.xs[k];
            face.vertices[k].screenY = c.ys[k];
        }
        DrawCanvas canvas(32, 20, 0);
        Viewport *other = CreateViewport(nullptr, INT32_MAX, INT32_MAX, 0, 0);
        ASSERT_NE(other, nullptr);
        SetViewportScissor(c.otherViewport ? other : canvas.viewport, c.x0, c.x1, c.y0, c.y1);
        SetRenderInfos(canvas.viewport, nullptr);
        if (c.otherViewport) DrawTriangle2D(&face.polygon, face.vertices, other);  // leaves other's rectangle
        const auto start = std::chrono::steady_clock::now();
        GouraudWireTriangle(&face.polygon, face.vertices);
        FlatWireTriangle(&face.polygon, face.vertices);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(canvas.CountOther(0), 0);
        EXPECT_LT(seconds, 1.0);
        DeleteViewport(other);
    }
}

// A rasteriser that only keeps the DDA it was handed.
std::vector<LineDDA> recordedLines;
void RecordLine() { recordedLines.push_back(theLineState.dda); }

class LineClipping : public ::testing::Test {
protected:
    void SetUp() override {
        recordedLines.clear();
        SetRenderInfos(canvas.viewport, nullptr);
        SetLineTarget(canvas.viewport, true);  // as the set-ups do: the clip holds the ends inside its buffer
        theLineState.rasteriser = &RecordLine;
        theLineState.gouraud = false;
        theLineState.depthTested = true;
    }
    DrawCanvas canvas{64, 48, 1};
};

TEST_F(LineClipping, ScreenClippedEndKeepsItsDepthOnTheLine) {
    LineVertex a{}, b{};
    a.screenX = -10.0f;
    a.screenY = 5.0f;
    a.w = 0.5f;
    b.screenX = 30.0f;
    b.screenY = 5.0f;
    b.w = 0.1f;
    ClipLine2D(&a, &b);
    ASSERT_EQ(recordedLines.size(), 1u);
    const LineDDA &dda = recordedLines[0];
    // From the right end (1/z 0.1) to x = 0, where 1/z is 0.5 + (0.1 - 0.5) x 10 / 40 = 0.4.
    EXPECT_EQ(dda.majorEnd, 0);
    const double end = dda.depthStart + 30.0 * dda.depthStep;
    EXPECT_NEAR(end / 1073741824.0, 0.4, 1e-5);
    EXPECT_EQ(dda.depthStart, std::lrint(0.1f * 1073741824.0f));
}

TEST_F(LineClipping, NearAndFarPlanes) {
    const Vector3 eye = {0.0f, 0.0f, 0.0f}, target = {0.0f, 0.0f, 1.0f};
    Camera *camera = CreateCamera(&eye, &target, 0.0f, 60.0f, 20.0f);
    ASSERT_NE(camera, nullptr);
    camera->focal = 50.0f;
    camera->farPlane = 500.0f;
    SetRenderInfos(canvas.viewport, camera);
    const Viewport &vp = *canvas.viewport;
    auto project = [&](float x, float y, float z, uint32_t word) {
        LineVertex v{};
        v.cameraX = x;
        v.cameraY = y;
        v.cameraZ = z;
        v.screenX = vp.centreX + x * camera->focal / z;
        v.screenY = vp.centreY + y * camera->focal / z * vp.ySign;
        v.w = 1.0f / z;
        v.word = word;
        return v;
    };
    // Far end beyond the far plane: the kept edge ends where z = far, with 1/z = 1/far.
    const LineVertex nearEnd = project(-40.0f, 0.0f, 100.0f, 0);
    const LineVertex farEnd = project(400.0f, 0.0f, 1000.0f, ClipOutcodeFar);
    ClipLine3D(&nearEnd, &farEnd);
    ASSERT_EQ(recordedLines.size(), 1u);
    EXPECT_EQ(recordedLines[0].depthStart, std::lrint((1.0f / 500.0f) * 1073741824.0f));  // the cut is the right end
    const float t = (500.0f - 100.0f) / 900.0f;
    const float cutX = vp.centreX + (-40.0f + 440.0f * t) * 50.0f / 500.0f;
    EXPECT_NEAR(static_cast<double>(recordedLines[0].majorStart) / 1048576.0, cutX, 1e-4);

    // Both ends beyond the same plane: nothing; near and far at once: from the near to the far point.
    recordedLines.clear();
    const LineVertex tooNear = project(-1.0f, 0.0f, 5.0f, ClipOutcodeNear);
    const LineVertex alsoNear = project(1.0f, 0.0f, 8.0f, ClipOutcodeNear);
    ClipLine3D(&tooNear, &alsoNear);
    EXPECT_TRUE(recordedLines.empty());
    ClipLine3D(&tooNear, &farEnd);
    ASSERT_EQ(recordedLines.size(), 1u);
    const double startW = recordedLines[0].depthStart / 1073741824.0;
    EXPECT_NEAR(startW, 1.0 / 500.0, 1e-6);  // the far point lies to the right
    DeleteCamera(camera);
}

// A wireframe cube through DrawScene, drawn in both depth modes and antialiased.
struct WireCase {
    const char *name;
    int32_t depth;
    uint32_t mode;
};

class WireCubeGolden : public ::testing::TestWithParam<WireCase> {};

TEST_P(WireCubeGolden, MatchesTheFixture) {
    const WireCase &c = GetParam();
    InitEngine3D();
    SampleTarget target{};
    ASSERT_TRUE(SampleTargetInit(&target, 64, 48));
    Viewport *viewport = SampleViewport(&target, c.depth);
    Scene *scene = CreateScene();
    ASSERT_NE(viewport, nullptr);
    ASSERT_NE(scene, nullptr);
    SetSceneViewport(scene, viewport);
    ASSERT_NE(SampleCamera(scene, 180.0f), nullptr);
    Mesh *cube = SampleCubeHierarchy(scene, 0.0f, 0);
    ASSERT_NE(cube, nullptr);
    SetMeshRenderMode(cube, c.mode);
    SetMeshCullMode(cube, MeshCullBoth);  // hidden edges too: the depth buffer then decides
    SampleClear(viewport);
    DrawScene(scene);
    const std::string problem = CompareWithGolden(c.name, target.pixels, 64, 48);
    EXPECT_TRUE(problem.empty()) << problem;
    DeleteWholeScene(scene);
    DeleteViewport(viewport);
    SampleTargetRelease(&target);
    ReleaseEngine3D();
}

INSTANTIATE_TEST_SUITE_P(Frames, WireCubeGolden,
                         ::testing::Values(WireCase{"wire_cube_sorted", 0, MeshRenderWire},
                                           WireCase{"wire_cube_buffered", 1, MeshRenderWire},
                                           WireCase{"wire_cube_antialiased", 0,
                                                    MeshRenderWire | MeshFlagAntialiasedWire}),
                         [](const ::testing::TestParamInfo<WireCase> &info) { return std::string(info.param.name); });

}  // namespace
