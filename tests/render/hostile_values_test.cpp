// Frames after values that are not numbers, infinities or huge values reached the calls whose floats
// become pixel places, sizes or counts: the scissor, 2D triangles and lines. Each is drawn inside its
// target or not at all; the sanitizer build sees what the guard bands cannot (a freed depth buffer).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/guarded_target.h"
#include "hostile_floats.h"
#include "kiro/engine.h"
#include "scenes/sample_scene.h"

namespace {

constexpr int32_t kHostileWidth = 64;
constexpr int32_t kHostileHeight = 48;

// A cube in front of the camera and larger than the picture, drawn into a 64 x 48 target with guard
// bands around it.
struct CubeFrame {
    GuardedTarget target{kHostileWidth, kHostileHeight};
    Viewport *viewport = nullptr;
    Scene *scene = nullptr;
    Mesh *cube = nullptr;

    CubeFrame(int32_t depth, int32_t superSample) {
        InitEngine3D();
        viewport = CreateViewport(&target.texture, kHostileWidth, kHostileHeight, depth, superSample);
        scene = CreateScene();
        if (viewport == nullptr || scene == nullptr) return;
        viewport->flags |= VIEWPORT_DRAWABLE;
        SetSceneViewport(scene, viewport);
        SampleCamera(scene, 75.0f);  // near enough that the cube reaches past every side
        cube = SampleCubeHierarchy(scene, 0.0f, 0);
    }
    ~CubeFrame() {
        if (scene != nullptr) DeleteWholeScene(scene);
        if (viewport != nullptr) DeleteViewport(viewport);
        ReleaseEngine3D();
    }
    CubeFrame(const CubeFrame &) = delete;
    CubeFrame &operator=(const CubeFrame &) = delete;

    void Draw() {
        SampleClear(viewport);
        DrawScene(scene);
        if ((viewport->flags & VIEWPORT_SUPERSAMPLED) != 0) DownSampleAAViewport(viewport);
    }
};

TEST(HostileValues, ScissorsThatAreNotNumbersDrawInsideTheTarget) {
    struct Case {
        const char *name;
        int32_t depth, superSample;
        uint32_t renderMode;
        float scissor[4];
    };
    const Case cases[] = {
        {"bottom not a number", 0, 0, MeshRenderSolid, {0, kHostileWidth, 0, NaN}},
        {"right not a number, depth and supersampling", 1, 2, MeshRenderSolid, {0, NaN, 0, kHostileHeight}},
        {"left and top not numbers, depth", 1, 0, MeshRenderSolid, {NaN, kHostileWidth, NaN, kHostileHeight}},
        {"all four not numbers, supersampled", 0, 1, MeshRenderSolid, {NaN, NaN, NaN, NaN}},
        {"left and top minus infinity", 1, 0, MeshRenderSolid, {-Inf, kHostileWidth, -Inf, kHostileHeight}},
        // A wire face once walked its off-screen edge pixel by pixel, for half a minute.
        {"wire faces, left not a number", 0, 0, MeshRenderWire, {NaN, kHostileWidth, 0, kHostileHeight}},
        {"wire faces, bottom not a number, depth", 1, 0, MeshRenderWire, {0, kHostileWidth, 0, NaN}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CubeFrame frame(c.depth, c.superSample);
        ASSERT_NE(frame.cube, nullptr);
        SetMeshRenderMode(frame.cube, c.renderMode);
        SetViewportScissor(frame.viewport, c.scissor[0], c.scissor[1], c.scissor[2], c.scissor[3]);
        float kept[4];
        GetViewportScissor(frame.viewport, kept);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FALSE(std::isnan(kept[i])) << i;
            EXPECT_GE(kept[i], 0.0f) << i;
            EXPECT_LE(kept[i], i < 2 ? kHostileWidth : kHostileHeight) << i;
        }
        frame.Draw();
        EXPECT_EQ(frame.target.SpoiltGuards(), 0);
    }
}

}  // namespace
