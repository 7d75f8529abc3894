// Shared set-up of the live preview tests: an exporter context over a host scene, a plain window for the
// preview to show in, a replaceable scene builder, and the checks that nothing is left behind.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <maxapi.h>

#include "animation/key_track.h"
#include "kiro_testing/desktop_test.h"
#include "kiro_testing/host_scene.h"
#include "preview/frame_buffer.h"
#include "preview/live_preview.h"
#include "state/exporter_utility.h"
#include "ui/preferences.h"

namespace preview_test {

// The scene the test builds while the preview is created, in place of the recorded scene.
inline std::function<void()> &SceneBuild() {
    static std::function<void()> build;
    return build;
}
inline void BuildTestScene() {
    if (SceneBuild()) SceneBuild()();
}

class PreviewTest : public kiro::testing::ScriptedDesktopTest {
protected:
    void SetUp() override {
        ScriptedDesktopTest::SetUp();
        utility.ResetExporter(nullptr);
        ExportContext &c = utility.context;
        c.ready = 0;
        c.renderTargetMade = 0;
        c.mouseCamera = 0;
        c.parkedQuadrants = 0;
        c.depthComplexityMaterial = Material{};
        c.sceneMin = Vector3{0.0f, 0.0f, 0.0f};
        c.sceneMax = Vector3{0.0f, 0.0f, 0.0f};
        c.preferences = kDefaultPreferences;
        utility.ip = &host.Host();
        ASSERT_EQ(KfInit(), 1);
        window = CreateWindowExA(0, "STATIC", "Kiro", WS_POPUP | WS_VISIBLE, 0, 0, 800, 460, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_NE(window, nullptr);
        kiro::testing::FillWindowSurface(window, kBackdrop);
        sceneExport = thePreviewSceneBuilder;
        thePreviewSceneBuilder = BuildTestScene;
        SceneBuild() = nullptr;
    }
    void TearDown() override {
        Close();
        thePreviewSceneBuilder = sceneExport;
        SceneBuild() = nullptr;
        FreeKeyTracks(utility.nodeTracks);
        utility.FreeAllRecords();
        KfRelease();
        utility.ip = nullptr;
        EXPECT_EQ(kiro::testing::LiveDeviceContextCount(), 0u) << "a device context leaked";
        DestroyWindow(window);
        ScriptedDesktopTest::TearDown();
    }

    // The exporter window's opening of the preview.
    int32_t Open() { return CreatePreview(PREVIEW_X, PREVIEW_Y, PREVIEW_WIDTH, PREVIEW_HEIGHT, window); }
    // The exporter window's close: the preview released, then the references it leaves cleared.
    void Close() {
        ReleasePreview();
        ExportContext &c = utility.context;
        c.mainScene = c.bonesScene = nullptr;
        c.defaultFrameBuffer = c.renderFrameBuffer = c.currentFrameBuffer = nullptr;
        c.mainViewport = c.renderViewport = c.currentViewport = nullptr;
    }

    // A flat square of side 2 x half in the plane z, facing -z, unlit, solid, both sides drawn.
    static EngineMesh *Square(float half, float z, uint32_t colour) {
        EngineMesh *mesh = CreateMesh(4, 2, colour);
        SetMeshVertex(mesh, 0, -half, -half, z);
        SetMeshVertex(mesh, 1, -half, half, z);
        SetMeshVertex(mesh, 2, half, half, z);
        SetMeshVertex(mesh, 3, half, -half, z);
        SetMeshQuadPolygon(mesh, 0, 0, 1, 2, 3, colour, 0);
        mesh = ValidateMesh(mesh);
        SetMeshRenderMode(mesh, MeshRenderSolid);
        SetMeshShadeMode(mesh, MeshShadeUnlit);
        SetMeshCullMode(mesh, MeshCullBoth);
        return mesh;
    }

    // The scene box the scene export would have grown.
    static void SetSceneBox(Vector3 min, Vector3 max) {
        theExportContext->sceneMin = min;
        theExportContext->sceneMax = max;
    }

    // The preview area of the window as last blitted.
    kiro::testing::SurfaceImage PreviewArea() const {
        kiro::testing::SurfaceImage whole = kiro::testing::WindowSurface(window);
        kiro::testing::SurfaceImage area;
        area.width = PREVIEW_WIDTH;
        area.height = PREVIEW_HEIGHT;
        for (int y = 0; y < PREVIEW_HEIGHT; ++y)
            for (int x = 0; x < PREVIEW_WIDTH; ++x) area.pixels.push_back(whole.At(PREVIEW_X + x, PREVIEW_Y + y));
        return area;
    }

    static constexpr uint32_t kBackdrop = 0x5A5A5A;
    ExporterUtility &utility = theExporterUtility;
    kiro::testing::HostScene host;
    HWND window = nullptr;
    // The builder the preview has outside the tests: the scene export in preview mode.
    PreviewSceneBuilder sceneExport = nullptr;
};

}  // namespace preview_test
