// Frames of the preview: the band of the render aspect, the orbit camera, playback, the quadrants'
// switch, the material preview and the camera and light markers.
#include <cmath>

#include "preview_fixture.h"

namespace preview_test {
namespace {

constexpr uint32_t kClear = 0x203040;

// Tests set SceneBuild() before Open(), because the stored function fills the scene while the
// preview opens. Pointers it assigns to captured locals are valid after Open() has returned.
class PreviewFramesTest : public PreviewTest {
protected:
    // A scene of one big square facing the camera, the box the export would have grown, and its clear colour.
    void BuildSquareScene() {
        // The square is far larger than the view, so it covers all that is drawn. A pixel that
        // still has the clear colour was therefore left out of the drawing, which the band tests
        // rely on.
        SceneBuild() = [] {
            AssignMeshToScene(theExportContext->mainScene, Square(5000.0f, 0.0f, 0xC02010), 0);
            SetSceneBox({-100, -100, -100}, {100, 100, 100});
            theExportContext->mainViewport->clearColor = kClear;
        };
    }

    // A record of the kind for an engine object, appended to the node table.
    NodeRecord *AddRecord(uint32_t kind, void *object, EngineMesh *marker = nullptr) {
        // The table receives the record's pointer, not a copy, so a test can go on changing the
        // returned record and SyncPreviewObjects sees the new values. No test here frees such a
        // record itself.
        auto *record = static_cast<NodeRecord *>(AllocateMemory(sizeof(NodeRecord)));
        record->kindFlags = kind | NODE_EXPORT;
        record->engineObject = object;
        record->previewMesh = marker;
        record->keyTrack[0] = record->keyTrack[1] = NO_KEY_TRACK;
        utility.nodes.Append(1, &record);
        return record;
    }

    // A locked marker-like mesh of the main scene with the name.
    static EngineMesh *Marker(const char *name) {
        // The mesh goes into the main scene of the current export context, so this is called from
        // within the scene build. The lock is set last, after the name and the scene have been
        // given.
        EngineMesh *mesh = Square(10.0f, 0.0f, 0xFFFFFF);
        SetMeshName(mesh, name);
        AssignMeshToScene(theExportContext->mainScene, mesh, 0);
        mesh->flags |= MeshFlagLocked;
        return mesh;
    }
};

TEST_F(PreviewFramesTest, OnlyTheBandOfTheHostsRenderAspectIsDrawn) {
    struct Case {
        const char *name;
        float aspect;
        int firstRow, endRow;
    };
    // The band's height is the preview's width divided by the aspect, centred in 384 rows. For
    // 16:9 that is 512 / (16 / 9) = 288, leaving 96 rows, 48 above and 48 below, so the rows 48 to
    // 335 are drawn.
    const Case cases[] = {
        {"16:9 gives a margin of 48", 16.0f / 9.0f, 48, 336},
        {"the preview's own 4:3 covers the whole height", 512.0f / 384.0f, 0, 384},
        {"2:1 gives a margin of 64", 2.0f, 64, 320},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The output size stays 640 x 480 in all cases while the aspect changes, so the band has
        // to follow the aspect value and not the ratio of the size.
        host.Host().SetRendOutput(640, 480, c.aspect);
        BuildSquareScene();
        ASSERT_EQ(Open(), 1);
        RenderPreviewFrame(0, 0, 0);
        kiro::testing::SurfaceImage area = PreviewArea();
        for (int y = 0; y < PREVIEW_HEIGHT; ++y) {
            const bool band = y >= c.firstRow && y < c.endRow;
            for (int x = 0; x < PREVIEW_WIDTH; ++x) {
                if (band) ASSERT_NE(area.At(x, y), kClear) << "undrawn at " << x << ", " << y;
                else ASSERT_EQ(area.At(x, y), kClear) << "drawn at " << x << ", " << y;
            }
        }
        // Each case opens a new preview, since the host's aspect is set before the window opens.
        Close();
    }
}

TEST_F(PreviewFramesTest, WhileTheRenderWindowIsOpenItsSupersampledFramesGoToIt) {
    BuildSquareScene();
    utility.context.preferences |= PREF_ANTIALIASING;
    ASSERT_EQ(Open(), 1);
    ExportContext &c = utility.context;
    HWND render = CreateWindowExA(0, "STATIC", "Render Preview", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                                  nullptr, nullptr, nullptr);
    kiro::testing::FillWindowSurface(render, kBackdrop);
    ASSERT_EQ(CreatePreviewTarget(320, 240, 0, 0, 1, 1, render), 1);
    // What the Render Preview window does when it opens.
    SetSceneViewport(c.mainScene, c.renderViewport);
    c.currentViewport = c.renderViewport;
    c.currentFrameBuffer = c.renderFrameBuffer;
    RenderPreviewFrame(0, 0, 0);
    RenderPreviewFrame(0, 0, 0);
    kiro::testing::SurfaceImage shown = kiro::testing::WindowSurface(render);
    // The whole 4:3 window is the band: the square fills it, the clear colour shows nowhere.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_NE(shown.At(x, y), kClear) << x << ", " << y;
    EXPECT_NE(shown.At(160, 120), kBackdrop);
    // The exporter window's surface still has the backdrop it was filled with, which shows that
    // neither of the two frames was copied there.
    EXPECT_EQ(PreviewArea().At(256, 192), kBackdrop) << "the exporter window gets no frame meanwhile";
    // Closing it: frames go back to the exporter window.
    SetSceneViewport(c.mainScene, c.mainViewport);
    // The context is pointed back at the exporter's own viewport and buffer before the render
    // window is destroyed, so the next frame doesn't go to a window that is gone.
    c.currentViewport = c.mainViewport;
    c.currentFrameBuffer = c.defaultFrameBuffer;
    DestroyWindow(render);
    RenderPreviewFrame(0, 0, 0);
    EXPECT_NE(PreviewArea().At(256, 192), kBackdrop);
}

TEST_F(PreviewFramesTest, TheMouseCameraIsPlacedOnItsOrbitTurnedByItsAngles) {
    BuildSquareScene();
    ASSERT_EQ(Open(), 1);
    ExportContext &c = utility.context;
    Camera *camera = c.mainCamera;
    ASSERT_EQ(c.mouseCamera, 1);
    // The orbit's eye gives a direction and no distance: eye minus target is (9, 18, -33), about
    // 38.7 long, while the camera has to end up 200 units from the target.
    c.mainOrbit.eye = {10, 20, -30};
    c.mainOrbit.target = {1, 2, 3};
    c.mainOrbit.distance = 200.0f;
    camera->clientAngleX = 30.0f;
    camera->clientAngleY = -45.0f;
    camera->roll = 10.0f;
    RenderPreviewFrame(0, 0, 0);

    // Oracle: the Part's rotation in double precision applied to the normalised eye direction.
    const double k = 0.0174533;
    const double cx = std::cos(30 * k), sx = std::sin(30 * k), cy = std::cos(-45 * k), sy = std::sin(-45 * k);
    const double cz = std::cos(10 * k), sz = std::sin(10 * k);
    // The matrix is the product Rz * Ry * Rx applied to a column vector: the turn about x comes
    // first, then the one about y, and the roll about z last. Another order gives another eye
    // position when more than one angle is set.
    const double r[3][3] = {{cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
                            {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
                            {-sy, cy * sx, cy * cx}};
    double d[3] = {9, 18, -33};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (double &v : d) v /= length;
    const double target[3] = {1, 2, 3};
    // The three floats of the eye are read as an array, which relies on x, y and z lying next to
    // each other in Vector3.
    const float *eye = &camera->eye.x;
    for (int i = 0; i < 3; ++i) {
        const double turned = r[i][0] * d[0] + r[i][1] * d[1] + r[i][2] * d[2];
        EXPECT_NEAR(eye[i], target[i] + turned * 200.0, 1e-3) << i;
    }
    EXPECT_EQ(camera->target.x, 1.0f);
    EXPECT_EQ(camera->target.z, 3.0f);

    // An orbit of no length looks along (1, 1, 1) as it stands.
    camera->clientAngleX = camera->clientAngleY = camera->roll = 0.0f;
    // With eye and target equal there is no direction to normalise. The fallback (1, 1, 1) is used
    // unnormalised, so a distance of 2 from (1, 2, 3) gives (3, 4, 5).
    c.mainOrbit.eye = c.mainOrbit.target;
    c.mainOrbit.distance = 2.0f;
    RenderPreviewFrame(0, 0, 0);
    EXPECT_FLOAT_EQ(camera->eye.x, 3.0f);
    EXPECT_FLOAT_EQ(camera->eye.y, 4.0f);
    EXPECT_FLOAT_EQ(camera->eye.z, 5.0f);

    // With the mouse camera off the PCamera stays where it is.
    c.mouseCamera = 0;
    // The target is moved far away first. An eye that stays at 3 then shows that the orbit was not
    // applied, not merely that it gave the same place again.
    c.mainOrbit.target = {100, 100, 100};
    RenderPreviewFrame(0, 0, 0);
    EXPECT_FLOAT_EQ(camera->eye.x, 3.0f);
}

TEST_F(PreviewFramesTest, AHostCameraCalledPCameraIsNeverMovedByTheMouse) {
    Camera *host = nullptr;
    SceneBuild() = [&] {
        const Vector3 eye = {0, 0, -50}, target = {0, 0, 0};
        host = CreateCamera(&eye, &target, 0, 45, 10);
        // The host's camera gets the same name as the preview's own, so code that looked the
        // camera up by name could move the wrong one. The context's mainCamera pointer tells the
        // two apart.
        SetCameraName(host, "PCamera");
        AssignCameraToScene(theExportContext->mainScene, host);
    };
    ASSERT_EQ(Open(), 1);
    ExportContext &c = utility.context;
    // The window's camera button: the PCamera active again, the mouse camera on.
    SetActiveSceneCamera(c.mainScene, c.mainCamera);
    c.mouseCamera = 1;
    c.mainOrbit.eye = {0, 0, -10};
    c.mainOrbit.target = {7, 7, 7};
    c.mainOrbit.distance = 10.0f;
    RenderPreviewFrame(0, 0, 0);
    EXPECT_EQ(c.mainCamera->target.x, 7.0f);
    EXPECT_EQ(host->eye.z, -50.0f);
    EXPECT_EQ(host->target.x, 0.0f);
}

TEST_F(PreviewFramesTest, TheBonesSceneIsDrawnThroughItsOwnCameraOnItsOwnOrbit) {
    ASSERT_EQ(Open(), 1);
    ExportContext &c = utility.context;
    SetSceneViewport(c.bonesScene, c.mainViewport);  // as the Bones page does
    // The mouse camera is switched off, yet the bones camera is still expected on its orbit: the
    // switch holds back the main scene's camera and not this one.
    c.mouseCamera = 0;
    c.bonesOrbit.eye = {0, 0, -10};
    c.bonesOrbit.target = {0, 5, 0};
    c.bonesOrbit.distance = 100.0f;
    const Vector3 mainEye = c.mainCamera->eye;
    RenderPreviewFrame(0, 1, 0);
    EXPECT_EQ(c.bonesCamera->target.y, 5.0f);
    // Eye = target + 100 x the unit direction from target to orbit eye, (0, -5, -10) / sqrt(125).
    EXPECT_FLOAT_EQ(c.bonesCamera->eye.y, 5.0f - 500.0f / std::sqrt(125.0f));
    EXPECT_FLOAT_EQ(c.bonesCamera->eye.z, -1000.0f / std::sqrt(125.0f));
    EXPECT_EQ(c.mainCamera->eye.x, mainEye.x);
    EXPECT_EQ(kiro::testing::WindowFrameCount(), 1u);
}

TEST_F(PreviewFramesTest, PlaybackCommandsDriveTheKeyGroupAndThePlayState) {
    ASSERT_EQ(Open(), 1);
    ExportContext &c = utility.context;
    // The key group hangs on the main scene's clientData. Its range is set to two seconds so that
    // the jump to the end has a known time to land on.
    auto *group = static_cast<KfGroup *>(c.mainScene->clientData);
    KfGroupSetRange(group, 0.0f, 2.0f);
    struct Step {
        int32_t command;
        int32_t playState;
        uint32_t groupBit;  // the group's state bit after it: playing 1, paused 2, stopped 4
    };
    // The steps run on one group, so each starts from the state the previous one left. Stopping
    // twice keeps the stopped state, the two jumps leave playback running, and the commands 3 and
    // 16 stop it, once from playing and once from paused.
    const Step steps[] = {
        {PLAYBACK_PLAY, PLAY_PLAYING, 1},
        {PLAYBACK_PAUSE, PLAY_PAUSED, 2},
        {PLAYBACK_PLAY, PLAY_PLAYING, 1},
        {PLAYBACK_TO_END, PLAY_PLAYING, 1},
        {PLAYBACK_TO_START, PLAY_PLAYING, 1},
        {PLAYBACK_STOP, PLAY_STOPPED, 4},
        {PLAYBACK_STOP, PLAY_STOPPED, 4},
        {PLAYBACK_PLAY, PLAY_PLAYING, 1},
        {3, PLAY_STOPPED, 4},
        {PLAYBACK_PAUSE, PLAY_PAUSED, 2},
        {16, PLAY_STOPPED, 4},
    };
    int index = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(::testing::Message() << "step " << index++ << ", command " << s.command);
        ControlPlayback(s.command, 0);
        EXPECT_EQ(c.playState, s.playState);
        const uint32_t state = KfGroupGetState(group);
        EXPECT_NE(state & s.groupBit, 0u) << state;
        // The mask 6 is the paused bit 2 together with the stopped bit 4. Playing has to clear
        // both, not just set its own bit.
        if (s.groupBit == 1) {
            EXPECT_EQ(state & 6u, 0u) << "playing, neither paused nor stopped: " << state;
        }
        if (s.command == PLAYBACK_TO_END) {
            EXPECT_FLOAT_EQ(KfGroupGetCurrentTime(group), 2.0f);
        }
        if (s.command == PLAYBACK_TO_START) {
            EXPECT_FLOAT_EQ(KfGroupGetCurrentTime(group), 0.0f);
        }
    }
}

TEST_F(PreviewFramesTest, SwitchingTheQuadrantsOnRestoresOnlyAReadyBitTheEngineHadSet) {
    ASSERT_EQ(Open(), 1);
    ExportContext &c = utility.context;
    // All the quadrant scenes have to be ready after opening. Without this check the tests for a
    // cleared bit below would also pass if the bit had never been set.
    for (const MaterialPreviewView &view : c.materialViews) ASSERT_NE(view.scene->flags & SceneFlagReady, 0u);
    ControlPlayback(PLAYBACK_STOP, 1);
    for (const MaterialPreviewView &view : c.materialViews) EXPECT_EQ(view.scene->flags & SceneFlagReady, 0u);
    EXPECT_EQ(c.playState, PLAY_STOPPED) << "the key group is not touched";
    ControlPlayback(PLAYBACK_PLAY, 1);
    for (const MaterialPreviewView &view : c.materialViews) EXPECT_NE(view.scene->flags & SceneFlagReady, 0u);

    // A scene the engine has not made ready (no render queue) is not switched on.
    Scene *empty = c.materialViews[3].scene;
    // The bit is cleared by hand while the quadrants are on. The pause that follows finds it
    // already clear, so the next play has nothing to restore for this scene.
    empty->flags &= ~static_cast<uint32_t>(SceneFlagReady);
    ControlPlayback(PLAYBACK_PAUSE, 1);
    ControlPlayback(PLAYBACK_PLAY, 1);
    EXPECT_EQ(empty->flags & SceneFlagReady, 0u);
    EXPECT_NE(c.materialViews[0].scene->flags & SceneFlagReady, 0u);
    RenderPreviewFrame(1, 0, 0);  // draws the three others, and nothing of the fourth
}

TEST_F(PreviewFramesTest, TheMaterialPreviewShowsTheCheckerTheSamplesAndTheSelectionFrame) {
    ASSERT_EQ(Open(), 1);
    ExportContext &c = utility.context;
    RenderPreviewFrame(1, 0, 0);
    kiro::testing::SurfaceImage area = PreviewArea();
    const uint32_t *checker = c.backgroundTexture->pixels;
    // Corners of the quadrants show the checker; their centres the lit white samples.
    for (int q = 0; q < 4; ++q) {
        // Quadrants are numbered row by row, each 256 x 192. The checker is as wide as the whole
        // preview, so its index uses window coordinates: quadrant 3 starts at 256, 192, and its
        // test point 258, 194 is texel 194 * 512 + 258 = 99586.
        const int x0 = (q % 2) * 256, y0 = (q / 2) * 192;
        EXPECT_EQ(area.At(x0 + 2, y0 + 2), checker[(y0 + 2) * 512 + x0 + 2]) << q;
        EXPECT_NE(area.At(x0 + 128, y0 + 96), checker[(y0 + 96) * 512 + x0 + 128]) << q;
        EXPECT_NE(area.At(x0, y0), 0xFFFFFFu) << "no frame without a material";
    }

    // A recorded material shown in quadrant 1 and selected: a white frame around that quadrant only.
    auto *record = static_cast<MaterialRecord *>(AllocateMemory(sizeof(MaterialRecord)));
    record->engineMaterial = CreateMaterial(nullptr);
    utility.materials.Append(1, &record);
    // Selecting the record is not enough on its own here: its engine material is also put on the
    // sample of quadrant 1 and into that quadrant's scene, which ties the selection to a place on
    // the screen.
    SetMaterial(c.materialViews[1].sample, record->engineMaterial, 2, 1);
    AssignMaterialToScene(c.materialViews[1].scene, record->engineMaterial);
    c.selectedMaterial = record;
    RenderPreviewFrame(1, 0, 0);
    area = PreviewArea();
    for (int x = 256; x < 512; ++x) {
        EXPECT_EQ(area.At(x, 0), 0xFFFFFFu) << x;
        EXPECT_EQ(area.At(x, 191), 0xFFFFFFu) << x;
    }
    // Both side columns are checked over the full height. Together with the rows 0 and 191 this
    // pins the frame to the outermost pixels inside the quadrant, x from 256 to 511.
    for (int y = 0; y < 192; ++y) {
        EXPECT_EQ(area.At(256, y), 0xFFFFFFu) << y;
        EXPECT_EQ(area.At(511, y), 0xFFFFFFu) << y;
    }
    EXPECT_EQ(area.At(0, 0), checker[0]) << "the other quadrants have no frame";
    EXPECT_EQ(area.At(255, 383), checker[383 * 512 + 255]);
}

TEST_F(PreviewFramesTest, SpinningAddsOneDegreePerFrameToTheQuadrantsAngles) {
    ASSERT_EQ(Open(), 1);
    ExportContext &c = utility.context;
    // The last argument has one bit for each quadrant: 0x5 is bits 0 and 2, so quadrants 0 and 2
    // turn. Three frames of one degree give 3 on each axis.
    for (int frame = 0; frame < 3; ++frame) RenderPreviewFrame(1, 0, 0x5);
    // The same mask is passed while the material page is not drawn. If the angles still advanced,
    // the values below would be 4 and not 3.
    RenderPreviewFrame(0, 0, 0x5);  // another page: nothing turns
    for (int q = 0; q < 4; ++q) {
        const float expected = (q == 0 || q == 2) ? 3.0f : 0.0f;
        EXPECT_EQ(c.materialViews[q].angles.x, expected) << q;
        EXPECT_EQ(c.materialViews[q].angles.y, expected) << q;
        EXPECT_EQ(c.materialViews[q].angles.z, expected) << q;
    }
    // The expected rotation is built by the engine's own routine from whole degrees, so the
    // entries can be compared exactly. Only the 3 x 3 part is looked at.
    Matrix3x4 expected = {};
    SetRotationFromAngles(&expected, 3, 3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(c.materialViews[0].sample->animationMatrix.m[i][j], expected.m[i][j]);
}

TEST_F(PreviewFramesTest, MarkerMeshesFollowTheirPreferencesAndStayLocked) {
    EngineMesh *camera = nullptr, *light = nullptr, *other = nullptr;
    SceneBuild() = [&] {
        // The names probe the match: the light's differs from the usual spelling in letter case
        // and still counts as a marker, while the one with an extra 2 at the end doesn't.
        camera = Marker("CameraMeshPreview");
        light = Marker("lightMESHpreview");
        other = Marker("CameraMeshPreview2");
    };
    struct Case {
        uint32_t preferences;
        bool cameraShown, lightShown;
    };
    const Case cases[] = {{PREF_SHOW_CAMERAS | PREF_SHOW_LIGHTS, true, true},
                          {PREF_SHOW_CAMERAS, true, false},
                          {PREF_SHOW_LIGHTS, false, true},
                          {0, false, false}};
    ASSERT_EQ(Open(), 1);
    // Hiding is requested while this mesh is locked, and the loop expects it to be still visible.
    // The real markers are locked too, yet their visibility has to change and the lock has to be
    // there again afterwards.
    HideMesh(other);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.preferences);
        utility.context.preferences = c.preferences;
        ApplyMarkerMeshVisibility();
        EXPECT_EQ(IsHiddenMesh(camera) == 0, c.cameraShown);
        EXPECT_EQ(IsHiddenMesh(light) == 0, c.lightShown);
        EXPECT_NE(camera->flags & MeshFlagLocked, 0u);
        EXPECT_NE(light->flags & MeshFlagLocked, 0u);
        EXPECT_EQ(IsHiddenMesh(other), 0u) << "locked and not a marker: untouched";
    }
}

TEST_F(PreviewFramesTest, ACamerasMarkerShowsUnlessTheSceneIsSeenThroughThatCamera) {
    Camera *host = nullptr;
    EngineMesh *marker = nullptr;
    SceneBuild() = [&] {
        const Vector3 eye = {0, 0, -50}, target = {0, 0, 0};
        host = CreateCamera(&eye, &target, 0, 45, 10);
        AssignCameraToScene(theExportContext->mainScene, host);
        marker = Marker("CameraMeshPreview");
    };
    ASSERT_EQ(Open(), 1);
    ExportContext &c = utility.context;
    NodeRecord *record = AddRecord(NODE_CAMERA, host, marker);
    record->nodeSequence = KfSequenceCreate();
    // These values differ from those the camera was created with, so finding them on the engine
    // camera at the end proves that they came from the record.
    record->position = {30, 40, -120};
    record->cameraFov = 50.0f;
    record->cameraRoll = 5.0f;
    struct Case {
        uint32_t preferences;
        int32_t mouseCamera;
        bool throughHost;
        bool shown;
    };
    // The marker is hidden when the view is really the host camera's, which takes both that camera
    // being active and the mouse camera being off. The second row has the host camera active with
    // the mouse on and still shows it; the last row shows that the preference overrides the rest.
    const Case cases[] = {
        {PREF_SHOW_CAMERAS, 0, true, false},
        {PREF_SHOW_CAMERAS, 1, true, true},
        {PREF_SHOW_CAMERAS, 0, false, true},
        {0, 1, false, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(::testing::Message() << k.preferences << " mouse " << k.mouseCamera << " host " << k.throughHost);
        c.preferences = k.preferences;
        c.mouseCamera = k.mouseCamera;
        SetActiveSceneCamera(c.mainScene, k.throughHost ? host : c.mainCamera);
        SyncPreviewObjects();
        EXPECT_EQ(IsHiddenMesh(marker) == 0, k.shown);
        EXPECT_NE(marker->flags & MeshFlagLocked, 0u);
    }
    EXPECT_EQ(host->eye.x, 30.0f);
    EXPECT_EQ(host->fov, 50.0f);
    EXPECT_EQ(host->roll, 5.0f);
    // Shown, the marker stands at the camera's eye.
    EXPECT_EQ(marker->animationMatrix.m[0][3], 30.0f);
    EXPECT_EQ(marker->animationMatrix.m[1][3], 40.0f);
    EXPECT_EQ(marker->animationMatrix.m[2][3], -120.0f);
}

TEST_F(PreviewFramesTest, SelectingACameraFindsItThroughItsRecordNotItsCutName) {
    Camera *first = nullptr, *second = nullptr;
    SceneBuild() = [&] {
        const Vector3 eye = {0, 0, -50}, target = {0, 0, 0};
        first = CreateCamera(&eye, &target, 0, 45, 10);
        second = CreateCamera(&eye, &target, 0, 45, 10);
        // Two names alike in their first 31 characters.
        SetCameraName(first, "A camera with a very long name, number one");
        // The cut names are equal and the first camera was added earlier, so a search by name
        // would stop at the wrong one. Selecting the second has to go through the record's
        // engineObject.
        SetCameraName(second, "A camera with a very long name, number two");
        AssignCameraToScene(theExportContext->mainScene, first);
        AssignCameraToScene(theExportContext->mainScene, second);
    };
    ASSERT_EQ(Open(), 1);
    NodeRecord *record = AddRecord(NODE_CAMERA, second);
    std::strcpy(record->name, "A camera with a very long name, number two");
    SelectPreviewCamera(record);
    EXPECT_EQ(GetActiveSceneCamera(utility.context.mainScene), second);
    // A record whose camera is not in the scene changes nothing.
    NodeRecord *stray = AddRecord(NODE_CAMERA, utility.context.materialViews[0].camera);
    SelectPreviewCamera(stray);
    EXPECT_EQ(GetActiveSceneCamera(utility.context.mainScene), second);
}

TEST_F(PreviewFramesTest, FramingPlacesTheCameraBeforeTheBoxAndKeepsTheZoomStepAtLeastOne) {
    struct Case {
        Vector3 min, max;
        float zoomStep;
    };
    // The first box is 20 wide and gets the smallest zoom step, 1; the second is 1000 wide and
    // gets 30. For the second the distance is 1.5 * 1000 = 1500, so the eye stands at z = 50 -
    // 1500 = -1450.
    const Case cases[] = {{{-10, -5, -5}, {10, 5, 5}, 1.0f}, {{0, 0, 0}, {1000, 200, 100}, 30.0f}};
    for (const Case &k : cases) {
        // The function refers to the loop's current case, which is sound because the preview is
        // opened and closed within the same pass.
        SceneBuild() = [&] { SetSceneBox(k.min, k.max); };
        ASSERT_EQ(Open(), 1);
        ExportContext &c = utility.context;
        const float e = std::max({k.max.x - k.min.x, k.max.y - k.min.y, k.max.z - k.min.z});
        const Vector3 centre = {(k.min.x + k.max.x) / 2, (k.min.y + k.max.y) / 2, (k.min.z + k.max.z) / 2};
        // Both cameras are framed on the same box, so the bones page starts with the same view as
        // the main scene.
        for (Camera *camera : {c.mainCamera, c.bonesCamera}) {
            EXPECT_FLOAT_EQ(camera->eye.x, centre.x);
            EXPECT_FLOAT_EQ(camera->eye.z, centre.z - 1.5f * e);
            EXPECT_FLOAT_EQ(camera->target.y, centre.y);
        }
        EXPECT_FLOAT_EQ(c.mainOrbit.distance, 1.5f * e);
        EXPECT_FLOAT_EQ(c.bonesOrbit.distance, 1.5f * e);
        EXPECT_FLOAT_EQ(c.zoomStep, k.zoomStep);
        Close();
    }
}

TEST_F(PreviewFramesTest, AMeshBeyond5000UnitsIsFramedOnABoxReachingBackTo5000) {
    ASSERT_EQ(Open(), 1);
    ExportContext &c = utility.context;
    EngineMesh *mesh = Square(100.0f, 0.0f, 0xFFFFFF);
    SetMeshModelPosition(mesh, 6000.0f, 0.0f, 0.0f);  // x from 5900 to 6100
    c.zoomStep = 7.0f;
    FramePreviewMesh(mesh);
    // The mesh itself begins at 5900, but the box is stretched back to 5000. Its x extent becomes
    // 1100 and its centre 5550, and the camera distance is 1.5 * 1100 = 1650.
    EXPECT_EQ(c.meshBoxMin.x, 5000.0f);
    EXPECT_EQ(c.meshBoxMax.x, 6100.0f);
    EXPECT_EQ(c.meshBoxMin.y, -100.0f);
    EXPECT_EQ(c.meshBoxMax.z, 0.0f);
    EXPECT_FLOAT_EQ(c.mainCamera->target.x, 5550.0f);
    EXPECT_FLOAT_EQ(c.mainCamera->eye.z, -1.5f * 1100.0f) << "the largest extent is the stretched x";
    EXPECT_EQ(c.zoomStep, 7.0f) << "framing a mesh keeps the zoom step";
    // The mesh was never assigned to a scene, so the test deletes it itself.
    DeleteMesh(mesh);
}

class PreviewSyncTest : public PreviewTest {};

TEST_F(PreviewSyncTest, AnAnimatedMaterialTakesItsValuesAndItsBlendFromTheOpacity) {
    ASSERT_EQ(Open(), 1);
    struct Case {
        const char *name;
        uint32_t modeBefore;
        float opacity;
        uint32_t modeAfter;
    };
    // Opacity chooses between no blending at 255 and blending below it, whichever of the two was
    // set before. Additive and subtractive modes are kept at any of the opacities tried, even at
    // 255.
    const Case cases[] = {
        {"opaque", AlphaModeBlend, 255.0f, AlphaModeNone},
        {"half transparent", AlphaModeNone, 127.6f, AlphaModeBlend},
        {"additive stays additive", AlphaModeAdd, 100.0f, AlphaModeAdd},
        {"subtractive stays subtractive", AlphaModeSub, 255.0f, AlphaModeSub},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *record = static_cast<MaterialRecord *>(AllocateMemory(sizeof(MaterialRecord)));
        record->engineMaterial = CreateMaterial(nullptr);
        AssignMaterialToScene(utility.context.mainScene, record->engineMaterial);
        SetMaterialAlphaMode(record->engineMaterial, c.modeBefore);
        // The sequence is what marks the material as animated. The record at the end of the test
        // has none, and its values are not carried over.
        record->sequence = KfSequenceCreate();
        const float diffuse[4] = {10, 20, 30, 0}, ambient[4] = {1, 2, 3, 0}, specular[4] = {40, 50, 60, 0},
                    self[4] = {7, 8, 9, 0};
        std::memcpy(record->diffuse, diffuse, sizeof diffuse);
        std::memcpy(record->ambient, ambient, sizeof ambient);
        std::memcpy(record->specular, specular, sizeof specular);
        std::memcpy(record->selfIllumination, self, sizeof self);
        record->opacity = c.opacity;
        record->shininess = 30.0f;
        record->specularLevel = 70.0f;
        utility.materials.Append(1, &record);
        SyncPreviewObjects();
        const Material *m = record->engineMaterial;
        EXPECT_EQ(m->alphaMode, c.modeAfter);
        // The level is the opacity rounded to the nearest whole number and not cut off: 127.6
        // becomes 128.
        EXPECT_EQ(m->alphaLevel, static_cast<uint16_t>(std::lround(c.opacity)));
        // Material colours pass through on the scale they have in the record, without the division
        // by 255 that a light's colour gets.
        EXPECT_EQ(m->diffuse[1], 20.0f);
        EXPECT_EQ(m->ambient[2], 3.0f);
        EXPECT_EQ(m->specular[0], 40.0f);
        EXPECT_EQ(m->emissive[1], 8.0f);
        EXPECT_EQ(m->shininess, 30.0f);
        EXPECT_EQ(m->specularLevel, 70.0f);
    }
    // A material without a sequence keeps what it has.
    auto *still = static_cast<MaterialRecord *>(AllocateMemory(sizeof(MaterialRecord)));
    still->engineMaterial = CreateMaterial(nullptr);
    AssignMaterialToScene(utility.context.mainScene, still->engineMaterial);
    // Blending is set on purpose before the sync, so a change of mode made without a sequence
    // would be seen.
    SetMaterialAlphaMode(still->engineMaterial, AlphaModeBlend);
    utility.materials.Append(1, &still);
    SyncPreviewObjects();
    EXPECT_EQ(still->engineMaterial->alphaMode, static_cast<uint32_t>(AlphaModeBlend));
}

TEST_F(PreviewSyncTest, ALightsMarkerShowsWhileTheLightIsOnAndStandsAtItsPosition) {
    Light *light = nullptr;
    EngineMesh *marker = nullptr;
    SceneBuild() = [&] {
        const Vector3 at = {0, 0, 0};
        const float white[4] = {1, 1, 1, 0};
        light = CreateOmniLight(&at, white, 1.0f, 10.0f, 100.0f, 0x80000002u);
        AssignLightToScene(theExportContext->mainScene, light, 0);
        EngineMesh *mesh = Square(10.0f, 0.0f, 0xFFFFFF);
        SetMeshName(mesh, "LightMeshPreview");
        AssignMeshToScene(theExportContext->mainScene, mesh, 0);
        mesh->flags |= MeshFlagLocked;
        marker = mesh;
    };
    ASSERT_EQ(Open(), 1);
    auto *record = static_cast<NodeRecord *>(AllocateMemory(sizeof(NodeRecord)));
    record->kindFlags = NODE_LIGHT | NODE_EXPORT;
    record->engineObject = light;
    record->previewMesh = marker;
    record->nodeSequence = KfSequenceCreate();
    // The light and its marker were both built at the origin, so the position found on them
    // afterwards can't be left over from their creation.
    record->position = {5, 6, 7};
    const float colour[4] = {255, 128, 0, 0};
    std::memcpy(record->lightColor, colour, sizeof colour);
    record->lightMultiplier = 0.5f;
    record->attenuationNear = 20.0f;
    record->attenuationFar = 200.0f;
    utility.nodes.Append(1, &record);
    struct Case {
        uint32_t preferences;
        bool on;
        bool shown;
    };
    for (const Case &c :
         {Case{PREF_SHOW_LIGHTS, true, true}, Case{PREF_SHOW_LIGHTS, false, false}, Case{0, true, false}}) {
        SCOPED_TRACE(::testing::Message() << c.preferences << " on " << c.on);
        utility.context.preferences = c.preferences;
        // The light's own flag is changed before each sync because the marker's visibility is
        // worked out from it together with the preference: either one missing hides the marker.
        if (c.on) light->flags |= LightFlagOn;
        else light->flags &= ~LightFlagOn;
        SyncPreviewObjects();
        EXPECT_EQ(IsHiddenMesh(marker) == 0, c.shown);
        EXPECT_NE(marker->flags & MeshFlagLocked, 0u);
    }
    EXPECT_EQ(light->position.y, 6.0f);
    // Record colours run from 0 to 255 and engine light colours from 0 to 1, so 128 becomes about
    // 0.502. The multiplier 0.5 goes to the intensity and is not folded into the colour.
    EXPECT_FLOAT_EQ(light->color[1], 128.0f / 255.0f);
    EXPECT_EQ(light->intensity, 0.5f);
    EXPECT_EQ(light->nearAttenuation, 20.0f);
    EXPECT_EQ(light->farAttenuation, 200.0f);
    EXPECT_EQ(marker->animationMatrix.m[0][3], 5.0f);
    EXPECT_EQ(marker->animationMatrix.m[2][3], 7.0f);
}

}  // namespace
}  // namespace preview_test
