// A fixture that runs the real exporter window over a small preview of its own: the window's services are
// replaced by a recording stand-in that builds the scenes, cameras, grids and key group the window reads, plays
// the group on the virtual clock, and records every frame, playback command, drawing and document it is asked for.
#pragma once

#include <control.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "animation/synchro_track.h"
#include "host_controllers.h"
#include "kiro_testing/desktop_test.h"
#include "plugin/plugin_fixture.h"
#include "preview/frame_buffer.h"
#include "resources/resource.h"
#include "scene/records.h"
#include "state/exporter_utility.h"
#include "ui/exporter_dialog.h"
#include "ui/exporter_dialog_services.h"
#include "ui/preferences.h"
#include "ui/toolbar.h"

namespace dialog_test {

// What the stand-in preview is built with and what it was asked.
struct FakePreview {
    // Built with.
    float totalSeconds = 2.0f;
    // Cameras made beside the preview's own. With none, the preview's own camera is the active
    // one; otherwise camera 1 is.
    int hostCameras = 0;
    std::vector<std::pair<TimeValue, float>> markers;  // synchro keys: ticks, value

    // Asked.
    std::vector<std::string> calls;  // "create", "release", "play N", "shape N", "frame-scene", "frame-mesh", ...
    struct Frame {
        int materialMode, bonesMode;
        uint32_t spinMask;
    };
    std::vector<Frame> frames;
    struct Drawing {
        HDC dc;
        RECT rect;
        HBITMAP bitmap;
        uint32_t rop;
    };
    std::vector<Drawing> drawings;
    // Bitmaps drawn straight into a window, kept without their position.
    std::vector<HBITMAP> windowDrawings;
    std::vector<std::string> documents;
    int exports = 0;
    int masksMade = 0;
    std::function<void()> onCreate;   // runs inside createPreview, after the preview is built
    std::function<void()> onRelease;  // runs inside releasePreview, before it tears down

    // The built preview.
    KfGroup *group = nullptr;
    EngineMesh *box = nullptr;
    // Owned here because the node record made for each refers to it by a bare pointer.
    std::vector<std::unique_ptr<INode>> synchroNodes;
};

inline FakePreview *theFake = nullptr;

// Builds a real but small preview into the export context: engine, viewport, two scenes with
// cameras and grids, key group and one mesh. FakeReleasePreview takes the same things down, so an
// object added here needs its release there.
inline int FakeCreatePreview(int, int, int, int, HWND) {
    FakePreview &fake = *theFake;
    ExportContext &context = *theExportContext;
    fake.calls.push_back("create");
    InitEngine3D();
    const Vector3 eye{0.0f, 0.0f, -1000.0f}, target{0.0f, 0.0f, 0.0f}, unit{1.0f, 1.0f, 1.0f};
    context.mainViewport = CreateViewport(nullptr, 512, 384, 0, 0);
    context.currentViewport = context.mainViewport;
    context.mainScene = CreateScene();
    context.bonesScene = CreateScene();
    context.mainCamera = CreateCamera(&eye, &target, 0.0f, 60.0f, 10.0f);
    SetCameraName(context.mainCamera, "PCamera");
    SetViewportCamera(context.mainViewport, context.mainCamera);
    AssignCameraToScene(context.mainScene, context.mainCamera);
    context.bonesCamera = CreateCamera(&eye, &target, 0.0f, 60.0f, 10.0f);
    SetCameraName(context.bonesCamera, "PCamera");
    AssignCameraToScene(context.bonesScene, context.bonesCamera);
    SetActiveSceneCamera(context.bonesScene, context.bonesCamera);
    // The names run on from one, so i = 0 gives "Camera01".
    for (int i = 0; i < fake.hostCameras; ++i) {
        Camera *camera = CreateCamera(&eye, &target, 0.0f, 45.0f, 10.0f);
        SetCameraName(camera, ("Camera0" + std::to_string(i + 1)).c_str());
        AssignCameraToScene(context.mainScene, camera);
    }
    SetSceneViewport(context.mainScene, context.mainViewport);
    fake.group = KfGroupCreate();
    KfGroupSetRange(fake.group, 0.0f, fake.totalSeconds);
    KfGroupSetLoop(fake.group, 1);
    // The window's tests find the group through this pointer; see Group below.
    context.mainScene->clientData = fake.group;
    context.nodesGrid = CubeCreate(100.0f, &unit, 0xFFFFFF);
    ActivateMesh(context.nodesGrid);
    AssignMeshToScene(context.mainScene, context.nodesGrid, 0);
    context.bonesGrid = CubeCreate(100.0f, &unit, 0x4050A0);
    ActivateMesh(context.bonesGrid);
    AssignMeshToScene(context.bonesScene, context.bonesGrid, 0);
    // Both grids are always made and merely hidden when their preference is off, so switching one
    // on later finds a mesh to show.
    if (!(context.preferences & PREF_NODES_GRID)) context.nodesGrid->flags |= kMeshHiddenBit;
    if (!(context.preferences & PREF_BONES_GRID)) context.bonesGrid->flags |= kMeshHiddenBit;
    // The mesh kept in box is a sphere.
    fake.box = SphereCreate(50.0f, &unit, 8, 8, 0x808080);
    ActivateMesh(fake.box);
    AssignMeshToScene(context.mainScene, fake.box, 0);
    // Turns the markers into synchro keys in the way a scene would: a node with a visibility track
    // is recorded, then exported into the group. The record has to be added before the export,
    // which looks it up by its node.
    if (!fake.markers.empty()) {
        auto node = std::make_unique<INode>("SYNCHRO");
        node->SetVisController(host_controllers::SynchroTrack(fake.markers));
        theExporterUtility.AddNodeRecord(theExporterUtility.nodes, node.get(), NODE_DUMMY);
        ExportSynchroTrack(theExporterUtility.FindNodeRecord(node.get()), 0, 1, KeyEmitTarget{fake.group, nullptr});
        fake.synchroNodes.push_back(std::move(node));
    }
    // A count of 1 means there are no host cameras: camera 0 becomes active and mouseCamera is 1.
    // With hostCameras = 2 the count is 3, camera 1 becomes active and mouseCamera is 0.
    const bool ownCamera = GetSceneNumberOfCameras(context.mainScene) == 1;
    SetActiveSceneCamera(context.mainScene, SearchCameraByIndex(context.mainScene, ownCamera ? 0 : 1));
    context.mouseCamera = ownCamera ? 1 : 0;
    context.ready = 1;
    // Runs after ready is set, so the hook sees a finished preview and may still change it before
    // the window does.
    if (fake.onCreate) fake.onCreate();
    return 1;
}

// Nothing is rendered. The arguments are noted and the key system is flushed, so a frame request
// still moves the animation on.
inline void FakeRenderFrame(int materialMode, int bonesMode, uint32_t spinMask) {
    theFake->frames.push_back({materialMode, bonesMode, spinMask});
    KfFlush(1);
}

// Drives the real key group, so the time the window reads follows its commands: 0 stops, 1 pauses,
// 2 plays, 4 and 8 seek to the start and the end, and other values stop.
inline void FakeControlPlayback(int command, int materialPreview) {
    FakePreview &fake = *theFake;
    fake.calls.push_back("play " + std::to_string(command));
    ExportContext &context = *theExportContext;
    // A command for the material preview has been recorded by now but must leave the scene's
    // playback alone.
    if (materialPreview || !fake.group) return;
    switch (command) {
    case 0:
        if (context.playState != PLAY_STOPPED) KfGroupStop(fake.group);
        context.playState = PLAY_STOPPED;
        break;
    case 1:
        KfGroupPause(fake.group);
        context.playState = PLAY_PAUSED;
        break;
    case 2:
        // Only a paused group is resumed; from any other state it is played anew.
        if (context.playState == PLAY_PAUSED) KfGroupResume(fake.group);
        else KfGroupPlay(fake.group);
        context.playState = PLAY_PLAYING;
        break;
    // The two seeks leave playState as it was.
    case 4: KfGroupSeek(fake.group, 0.0f, KfSeekAbsolute); break;
    case 8: KfGroupSeek(fake.group, 0.0f, KfSeekFromEnd); break;
    default:
        KfGroupStop(fake.group);
        context.playState = PLAY_STOPPED;
        break;
    }
}

inline void FakeReleasePreview() {
    FakePreview &fake = *theFake;
    fake.calls.push_back("release");
    // The hook runs even when no preview is built, and before anything is torn down.
    if (fake.onRelease) fake.onRelease();
    ExportContext &context = *theExportContext;
    // A release without a preview, or a second one in a row, is recorded and ends here, so nothing
    // is freed twice.
    if (!context.ready) return;
    context.mouseCamera = 0;
    KfGroupFree(fake.group);
    // Cleared so that a later playback command does not reach the freed group.
    fake.group = nullptr;
    DeleteWholeScene(context.mainScene);
    DeleteWholeScene(context.bonesScene);
    DeleteViewport(context.mainViewport);
    // The Render Preview window makes its render target through the real preview.
    if (context.renderViewport) DeleteViewport(context.renderViewport);
    if (context.renderFrameBuffer) FreePreviewFrameBuffer(context.renderFrameBuffer);
    // Has to stand before renderFrameBuffer is cleared. The comparison would otherwise be with
    // null, and currentFrameBuffer would keep pointing at the freed buffer.
    if (context.currentFrameBuffer == context.renderFrameBuffer) context.currentFrameBuffer = nullptr;
    context.renderViewport = nullptr;
    context.renderFrameBuffer = nullptr;
    context.renderTargetMade = 0;
    ReleaseEngine3D();
    context.ready = 0;
}

// Starts from the real services and replaces those listed, so a service not named here keeps its
// real behaviour.
inline ExporterDialogServices FakeServices() {
    ExporterDialogServices services = DefaultExporterDialogServices();
    services.createPreview = FakeCreatePreview;
    services.renderPreviewFrame = FakeRenderFrame;
    services.controlPlayback = FakeControlPlayback;
    services.releasePreview = FakeReleasePreview;
    services.framePreviewScene = [] { theFake->calls.push_back("frame-scene"); };
    services.framePreviewMesh = [](EngineMesh *) { theFake->calls.push_back("frame-mesh"); };
    services.setMaterialPreviewShape = [](int shape) { theFake->calls.push_back("shape " + std::to_string(shape)); };
    services.applyMarkerMeshVisibility = [] { theFake->calls.push_back("markers"); };
    services.exportScene = [](int mode) {
        theFake->calls.push_back("export " + std::to_string(mode));
        return 1;
    };
    services.openDocument = [](HWND, const char *path) { theFake->documents.push_back(path); };
    services.drawBitmap = [](HDC dc, const RECT &rect, HBITMAP bitmap, uint32_t rop) {
        theFake->drawings.push_back({dc, rect, bitmap, rop});
    };
    services.drawBitmapInWindow = [](HWND, int, int, HBITMAP bitmap) { theFake->windowDrawings.push_back(bitmap); };
    // Bitmap pixels come back as the resource painted them: each bitmap a plain pattern the test knows.
    services.readBitmap = [](HBITMAP, uint32_t *pixels, size_t count) {
        // Pixels 0, 7, 14 and so on are yellow and the rest grey.
        for (size_t i = 0; i < count; ++i) pixels[i] = i % 7 == 0 ? 0x00FFFF00u : 0x00C0C0C0u;
        return 1;
    };
    // Reports success but keeps nothing, so a later read gives the same pattern again.
    services.writeBitmap = [](HBITMAP, const uint32_t *, size_t) { return 1; };
    services.createMask = [](int width, int height, const uint8_t *) {
        ++theFake->masksMade;
        // An invented handle, good only for comparison. The growing count keeps masks of one size
        // apart: the first of 24 by 24 is 0x7000 + 48 + 1 = 0x7031.
        return reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(0x7000 + width + height + theFake->masksMade));
    };
    return services;
}

// A test sets up the scene and the fields of fake, then calls Run with a script that acts on the
// open window, and afterwards reads what fake has recorded.
class ExporterDialogTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        theFake = &fake;
        theExporterDialogServices = FakeServices();
        SetTicksPerFrame(160);
    }
    void TearDown() override {
        if (rollup) CloseUtility();
        theExporterDialogServices = DefaultExporterDialogServices();
        theFake = nullptr;
        PluginTest::TearDown();
    }

    // Opens the utility on the scene built so far, presses "Run" and lets script drive the window; the window is
    // closed afterwards when the script left it open.
    void Run(const std::function<void(kiro::testing::ModalDialog &)> &script) {
        // Opened once and kept, so a test may call Run again or open the panel beforehand.
        if (!rollup) rollup = OpenUtility();
        // Registered before the click, because the window opens inside the click and the script
        // must be waiting for it.
        kiro::testing::OnDialog(IDD_EXPORTER, [script](kiro::testing::ModalDialog &dialog) {
            script(dialog);
            if (!dialog.Ended()) dialog.Close();
        });
        kiro::testing::ClickButton(kiro::testing::FindControl(rollup, IDC_RUN));
    }

    static HWND Toolbar() { return theExporterDialog.toolbar; }
    static bool Checked(int command) { return SendMessageA(Toolbar(), TB_ISBUTTONCHECKED, command, 0) != 0; }
    static bool Enabled(int command) { return SendMessageA(Toolbar(), TB_ISBUTTONENABLED, command, 0) != 0; }
    // Valid only while a preview is built, as the release deletes the main scene.
    static KfGroup *Group() { return static_cast<KfGroup *>(theExportContext->mainScene->clientData); }

    FakePreview fake;
    HWND rollup = nullptr;
};

}  // namespace dialog_test
