// The objects the preview makes when it opens, and what it leaves when it cannot open.
#include <cmath>

#include "preview_fixture.h"

namespace preview_test {
namespace {

// Opens the preview through the fixture and compares what it leaves in the shared exporter context
// with expected values written out as numbers. Preferences and the scene builder are set before
// the call that reads them, and the context is examined after it. SetUp resets that context, so no
// test depends on the one before it. TearDown releases the preview through Close, so a test may
// end with the preview open, and one that has released it already causes a further release there.
class PreviewObjectsTest : public PreviewTest {};

// Index 0 is the first element of the list, so membership is tested as non-negative, not as
// non-zero.
bool InScene(Scene *scene, Camera *camera) { return GetListElementIndex(&scene->cameras, camera) >= 0; }
bool InScene(Scene *scene, EngineMesh *mesh) { return GetListElementIndex(&scene->meshes, mesh) >= 0; }

// R = Rz Ry Rx of the Part's rule, in double precision, for comparing with the float rotation written.
void ExpectRotation(const Matrix3x4 &m, double x, double y, double z) {
    // Degrees to radians, rounded: 90 becomes 1.570797, a little past the right angle, so its
    // cosine is about -6.7e-7 instead of zero. That still lies inside the 1e-6 tolerance used
    // below.
    const double k = 0.0174533;
    const double cx = std::cos(x * k), sx = std::sin(x * k), cy = std::cos(y * k), sy = std::sin(y * k);
    const double cz = std::cos(z * k), sz = std::sin(z * k);
    // With y and z zero the rows reduce to {1, 0, 0}, {0, cx, -sx}, {0, sx, cx}. For the grids' x
    // of 90 that is nearly {1, 0, 0}, {0, 0, -1}, {0, 1, 0}.
    const double r[3][3] = {{cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
                            {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
                            {-sy, cy * sx, cy * cx}};
    // Only the three rotation columns are compared; the fourth column of the 3x4 matrix takes no
    // part.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.m[i][j], r[i][j], 1e-6) << "row " << i << " column " << j;
}

// No scene builder is set here, so BuildTestScene adds nothing and the main scene gets no host
// camera.
TEST_F(PreviewObjectsTest, ThePreviewOpensWithItsTargetCamerasGroupAndGrids) {
    ASSERT_EQ(Open(), 1);
    ExportContext &c = utility.context;
    EXPECT_EQ(c.ready, 1);
    EXPECT_EQ(c.trueColor, 1);

    PreviewFrameBuffer *buffer = c.defaultFrameBuffer;
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(c.currentFrameBuffer, buffer);
    // Written out instead of using PREVIEW_X and its companions, which Open passes, so a change to
    // those constants shows up here. The area ends at 263 + 512 = 775 and 38 + 384 = 422, inside
    // the fixture's 800 by 460 window.
    EXPECT_EQ(buffer->x, 263);
    EXPECT_EQ(buffer->y, 38);
    EXPECT_EQ(buffer->width, 512);
    EXPECT_EQ(buffer->height, 384);
    EXPECT_EQ(buffer->flags, 2u);
    EXPECT_EQ(buffer->window, window);

    Viewport *viewport = c.mainViewport;
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(c.currentViewport, viewport);
    // The viewport draws straight into the buffer's memory, so its pitch is the buffer's row
    // length, counted in pixels and not in bytes.
    EXPECT_EQ(viewport->frameBuffer, buffer->pixels);
    EXPECT_EQ(viewport->pitch, 512u);
    EXPECT_EQ(viewport->width, 512.0f);
    EXPECT_EQ(viewport->height, 384.0f);
    EXPECT_NE(viewport->flags & VIEWPORT_DRAWABLE, 0u);
    EXPECT_EQ(viewport->flags & VIEWPORT_SUPERSAMPLED, 0u) << "the window's own viewport is never supersampled";
    EXPECT_NE(viewport->depthBuffer, nullptr) << "the default preferences ask for a depth buffer";

    for (Camera *camera : {c.mainCamera, c.bonesCamera}) {
        ASSERT_NE(camera, nullptr);
        EXPECT_STREQ(camera->name, "PCamera");
        EXPECT_EQ(camera->fov, 60.0f);
        EXPECT_EQ(camera->nearPlane, 10.0f);
        EXPECT_EQ(camera->roll, 0.0f);
    }
    // Both cameras carry the same name, so only their pointers tell them apart.
    EXPECT_NE(c.mainCamera, c.bonesCamera);
    EXPECT_EQ(viewport->camera, c.mainCamera);
    EXPECT_TRUE(InScene(c.mainScene, c.mainCamera));
    EXPECT_EQ(c.mainScene->viewport, viewport);
    EXPECT_EQ(GetActiveSceneCamera(c.mainScene), c.mainCamera) << "no host camera: the PCamera is active";
    // SetUp cleared this to 0, so the 1 comes from the opening.
    EXPECT_EQ(c.mouseCamera, 1);
    EXPECT_TRUE(InScene(c.bonesScene, c.bonesCamera));
    EXPECT_EQ(GetActiveSceneCamera(c.bonesScene), c.bonesCamera);

    // The cast back from clientData is unchecked, so KfCheckGroup has to accept the pointer before
    // the group is read.
    auto *group = static_cast<KfGroup *>(c.mainScene->clientData);
    ASSERT_NE(KfCheckGroup(group), nullptr);
    EXPECT_EQ(KfGroupGetLoop(group), 1);
    EXPECT_EQ(c.playState, PLAY_STOPPED);

    struct Grid {
        const char *name;
        EngineMesh *mesh;
        Scene *scene;
        float red, green, blue;
    };
    // Diffuse is held as floats on a scale up to 255, so the bones colour reads back as 64, 80,
    // 160.
    for (const Grid &g : {Grid{"nodes", c.nodesGrid, c.mainScene, 255, 255, 255},
                          Grid{"bones", c.bonesGrid, c.bonesScene, 0x40, 0x50, 0xA0}}) {
        SCOPED_TRACE(g.name);
        ASSERT_NE(g.mesh, nullptr);
        EXPECT_TRUE(InScene(g.scene, g.mesh));
        // 50 cells in a row need 51 vertices, and neighbouring cells share theirs: 51 * 51 = 2601.
        EXPECT_EQ(g.mesh->vertexCount, 51 * 51) << "50 by 50 cells";
        // The extent is measured from the centre, so it is half the width; each of the 50 cells is
        // 200 units wide.
        EXPECT_EQ(g.mesh->extentMax.x, 5000.0f) << "10000 units across";
        EXPECT_EQ(g.mesh->defaultMaterial.diffuse[0], g.red);
        EXPECT_EQ(g.mesh->defaultMaterial.diffuse[1], g.green);
        EXPECT_EQ(g.mesh->defaultMaterial.diffuse[2], g.blue);
        EXPECT_EQ(g.mesh->flags & MeshCullMask, 8u);
        EXPECT_EQ(g.mesh->flags & (MeshRenderModeMask | MeshFlagAntialiasedWire), 0x300040u);
        EXPECT_EQ(g.mesh->flags & MeshShadeMask, 1u);
        EXPECT_NE(g.mesh->flags & MeshFlagLocked, 0u);
        EXPECT_EQ(IsHiddenMesh(g.mesh), 0u) << "the default preferences show both grids";
        ExpectRotation(g.mesh->modelMatrix, 90, 0, 0);
        // Locked: the window's mode commands leave the grid alone.
        SetMeshShadeMode(g.mesh, 7);
        HideMesh(g.mesh);
        // Shade mode 7 and hiding were both requested just above, yet mode 1 and visibility must
        // remain.
        EXPECT_EQ(g.mesh->flags & MeshShadeMask, 1u);
        EXPECT_EQ(IsHiddenMesh(g.mesh), 0u);
    }
}

TEST_F(PreviewObjectsTest, GridsAreHiddenWithoutTheirPreferencesAndTheDepthBufferFollowsItsPreference) {
    // Clears three bits and keeps the other defaults. It has to come before Open, which makes the
    // grids and the depth buffer.
    utility.context.preferences = kDefaultPreferences & ~(PREF_NODES_GRID | PREF_BONES_GRID | PREF_DEPTH_BUFFER);
    ASSERT_EQ(Open(), 1);
    EXPECT_NE(IsHiddenMesh(utility.context.nodesGrid), 0u);
    EXPECT_NE(IsHiddenMesh(utility.context.bonesGrid), 0u);
    EXPECT_EQ(utility.context.mainViewport->depthBuffer, nullptr);
    // The frame still runs without a depth buffer to clear.
    RenderPreviewFrame(0, 0, 0);
    EXPECT_EQ(kiro::testing::WindowFrameCount(), 1u);
}

TEST_F(PreviewObjectsTest, TheFourQuadrantsRenderStraightIntoTheirQuartersOfTheBuffer) {
    ASSERT_EQ(Open(), 1);
    const ExportContext &c = utility.context;
    const TrueColorPixel *pixels = c.defaultFrameBuffer->pixels;
    // Start of each quadrant in a buffer 512 pixels wide: 0, 256, 192 * 512 = 98304 and 98304 +
    // 256 = 98560.
    const TrueColorPixel *firsts[4] = {pixels, pixels + 256, pixels + 192 * 512, pixels + 192 * 512 + 256};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const MaterialPreviewView &view = c.materialViews[i];
        ASSERT_NE(view.viewport, nullptr);
        EXPECT_EQ(view.viewport->frameBuffer, firsts[i]);
        // The pitch stays that of the whole buffer although a quadrant is 256 wide. Stepping by
        // 256 would put every second row into the neighbouring quadrant.
        EXPECT_EQ(view.viewport->pitch, 512u);
        EXPECT_EQ(view.viewport->width, 256.0f);
        EXPECT_EQ(view.viewport->height, 192.0f);
        // The quadrants have no depth buffer even though the default preferences give the main
        // viewport one.
        EXPECT_EQ(view.viewport->depthBuffer, nullptr);
        EXPECT_NE(view.viewport->flags & VIEWPORT_DRAWABLE, 0u);
        float scissor[4];
        GetViewportScissor(view.viewport, scissor);
        // The order is x minimum, x maximum, y minimum, y maximum, each one pixel in from the
        // edges of the 256 by 192 quadrant.
        EXPECT_EQ(scissor[0], 1.0f);
        EXPECT_EQ(scissor[1], 255.0f);
        EXPECT_EQ(scissor[2], 1.0f);
        EXPECT_EQ(scissor[3], 191.0f);

        ASSERT_NE(view.camera, nullptr);
        EXPECT_EQ(view.camera->eye.x, -450.0f);
        EXPECT_EQ(view.camera->eye.y, 370.0f);
        EXPECT_EQ(view.camera->eye.z, -370.0f);
        EXPECT_EQ(view.camera->target.x, 0.0f);
        EXPECT_EQ(view.camera->fov, 60.0f);
        EXPECT_EQ(view.camera->nearPlane, 10.0f);
        EXPECT_EQ(view.viewport->camera, view.camera);
        EXPECT_EQ(view.scene->viewport, view.viewport);
        EXPECT_EQ(GetActiveSceneCamera(view.scene), view.camera);

        ASSERT_NE(view.light, nullptr);
        // Exactly twice the camera's eye position, so the light lies on the same line from the
        // origin, farther out.
        EXPECT_EQ(view.light->position.x, -900.0f);
        EXPECT_EQ(view.light->position.y, 740.0f);
        EXPECT_EQ(view.light->position.z, -740.0f);
        EXPECT_EQ(view.light->color[0], 1.0f);
        EXPECT_EQ(view.light->color[1], 1.0f);
        EXPECT_EQ(view.light->color[2], 1.0f);
        EXPECT_EQ(view.light->intensity, 1.0f);
        // The light is about 1380 units from the origin, and even a box corner, some 303 units
        // out, stays nearer than 2000.
        EXPECT_EQ(view.light->nearAttenuation, 2000.0f);
        EXPECT_EQ(view.light->farAttenuation, 2500.0f);
        EXPECT_EQ(view.light->flags & (LightFlagOn | LightTypeMask), 0x80000002u) << "a switched-on omni light";
        EXPECT_EQ(GetSceneNumberOfLights(view.scene), 1);

        ASSERT_NE(view.sample, nullptr);
        EXPECT_EQ(view.sample->extentMax.x, 175.0f) << "a box of size 350";
        EXPECT_EQ(view.sample->flags & MeshRenderMask, 0x7F00000u);
        EXPECT_EQ(view.sample->flags & MeshShadeMask, 7u);
        EXPECT_EQ(view.sample->defaultMaterial.diffuse[0], 255.0f);
        ASSERT_NE(GetMeshLightList(view.sample), nullptr);
        EXPECT_EQ(GetMeshLightList(view.sample)[0], view.light);
        EXPECT_NE(view.scene->flags & SceneFlagReady, 0u) << "switched on for drawing";
    }
}

TEST_F(PreviewObjectsTest, TheSampleShapesHaveTheirSizes) {
    ASSERT_EQ(Open(), 1);
    struct Case {
        int32_t shape;
        float extentX, extentY;
    };
    // Extents are half sizes: the cylinder has radius 160 and height 350. The preview opens with
    // the box, so starting with the sphere makes each step a real change, and the last one returns
    // to the box.
    for (const Case &c : {Case{PREVIEW_SHAPE_SPHERE, 200, 200}, Case{PREVIEW_SHAPE_CYLINDER, 160, 175},
                          Case{PREVIEW_SHAPE_BOX, 175, 175}}) {
        SCOPED_TRACE(c.shape);
        SetMaterialPreviewShape(c.shape);
        // The sample is read again after each change, because the call replaces the mesh and an
        // earlier pointer would be stale.
        const MaterialPreviewView &view = utility.context.materialViews[2];
        ASSERT_NE(view.sample, nullptr);
        EXPECT_EQ(GetSceneNumberOfMeshes(view.scene), 1) << "the old sample is gone";
        EXPECT_NEAR(view.sample->extentMax.x, c.extentX, 1e-3);
        EXPECT_NEAR(view.sample->extentMax.y, c.extentY, 1e-3);
        EXPECT_EQ(GetMeshLightList(view.sample)[0], view.light);
    }
}

TEST_F(PreviewObjectsTest, TheCheckerAndTheDepthComplexityMaterialHaveTheirValues) {
    utility.context.preferences = kDefaultPreferences | PREF_DEPTH_COMPLEXITY;
    ASSERT_EQ(Open(), 1);
    const Texture *checker = utility.context.backgroundTexture;
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker->width, 512);
    EXPECT_EQ(checker->height, 384);
    // 16 squares across and down: 32 by 24 pixels each, in the two greys.
    const uint32_t first = checker->pixels[0];
    // Either grey may come first, so the checks below are relative to the first pixel.
    EXPECT_TRUE(first == 0xB8B8B8 || first == 0xA8A8A8);
    EXPECT_EQ(checker->pixels[31], first);
    EXPECT_EQ(checker->pixels[32], first == 0xB8B8B8 ? 0xA8A8A8u : 0xB8B8B8u);
    // Row 23 is the last of the first square; row 24 begins the next one down and must show the
    // other grey, already established at pixel 32.
    EXPECT_EQ(checker->pixels[23 * 512], first);
    EXPECT_EQ(checker->pixels[24 * 512], checker->pixels[32]);

    const Material &m = utility.context.depthComplexityMaterial;
    const float expected[3][3] = {{0, 0, 0}, {0, 16, 0}, {0, 32, 0}};
    // Same order as the rows of expected: black ambient, green 16 diffuse, green 32 emissive.
    const float *colours[3] = {m.ambient, m.diffuse, m.emissive};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(colours[i][j], expected[i][j]) << i << ", " << j;
    EXPECT_EQ(GetMaterialRenderMode(const_cast<Material *>(&m)), 0x700000u);
    EXPECT_EQ(GetMaterialShadeMode(const_cast<Material *>(&m)), 1u);
    EXPECT_EQ(GetMaterialCullMode(const_cast<Material *>(&m)), 0x20u);
    EXPECT_EQ(GetMaterialAlphaMode(const_cast<Material *>(&m)), static_cast<uint32_t>(AlphaModeAdd));
}

TEST_F(PreviewObjectsTest, AHostCameraOpensThePreviewThroughItWithTheMouseCameraOff) {
    Camera *host = nullptr;
    // The builder runs inside Open and writes to host by reference, so it may run only while this
    // test body is alive. TearDown drops it.
    SceneBuild() = [&] {
        const Vector3 eye = {0, 0, -50}, target = {0, 0, 0};
        host = CreateCamera(&eye, &target, 0, 45, 10);
        // This needs the main scene to exist already when Open calls the builder.
        AssignCameraToScene(theExportContext->mainScene, host);
    };
    ASSERT_EQ(Open(), 1);
    EXPECT_EQ(GetActiveSceneCamera(utility.context.mainScene), host);
    EXPECT_EQ(utility.context.mouseCamera, 0);
    // Opening again changes nothing.
    EXPECT_EQ(Open(), 1);
    EXPECT_EQ(GetActiveSceneCamera(utility.context.mainScene), host);
}

TEST_F(PreviewObjectsTest, APreviewThatCannotBeMadeLeavesNothingThatLaterCallsWouldRead) {
    // Only the width is invalid, so the failure comes from that zero alone.
    EXPECT_EQ(CreatePreview(PREVIEW_X, PREVIEW_Y, 0, PREVIEW_HEIGHT, window), 0);
    const ExportContext &c = utility.context;
    EXPECT_EQ(c.ready, 0);
    EXPECT_EQ(c.mainScene, nullptr);
    EXPECT_EQ(c.defaultFrameBuffer, nullptr);
    EXPECT_EQ(c.mainViewport, nullptr);
    // The window's timer, buttons and close still run.
    RenderPreviewFrame(0, 0, 0);
    RenderPreviewFrame(1, 0, 0xF);
    ControlPlayback(PLAYBACK_PLAY, 0);
    ControlPlayback(PLAYBACK_PLAY, 1);
    SyncPreviewObjects();
    ReleasePreview();
    EXPECT_EQ(c.playState, PLAY_STOPPED);
    // Two frames were requested above, and neither may reach the window without a preview.
    EXPECT_EQ(kiro::testing::WindowFrameCount(), 0u);
    // And a later preview opens normally.
    EXPECT_EQ(Open(), 1);
}

TEST_F(PreviewObjectsTest, TheRenderWindowsTargetIsMadeOnceAndFreedAtTheFirstCloseOnly) {
    ASSERT_EQ(Open(), 1);
    ExportContext &c = utility.context;
    c.preferences |= PREF_ANTIALIASING;
    HWND render = CreateWindowExA(0, "STATIC", "Render Preview", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                  nullptr, nullptr, nullptr);
    // A distinctive colour set before the target is made, so finding it on the render viewport
    // shows that it was taken from the main one.
    c.mainViewport->clearColor = 0x102030;
    ASSERT_EQ(CreatePreviewTarget(640, 480, 0, 0, 1, 1, render), 1);
    EXPECT_EQ(c.renderTargetMade, 1);
    ASSERT_NE(c.renderViewport, nullptr);
    EXPECT_EQ(c.renderViewport->clearColor, 0x102030u);
    EXPECT_NE(c.renderViewport->flags & VIEWPORT_SUPERSAMPLE_BOX, 0u);
    PreviewFrameBuffer *first = c.renderFrameBuffer;
    // The second call must keep the buffer and still apply the changed preference to the viewport.
    c.preferences &= ~PREF_ANTIALIASING;
    ASSERT_EQ(CreatePreviewTarget(640, 480, 0, 0, 1, 1, render), 1);
    EXPECT_EQ(c.renderFrameBuffer, first) << "reopening keeps the buffer";
    EXPECT_EQ(c.renderViewport->flags & VIEWPORT_SUPERSAMPLED, 0u);
    // The release alone, before the window clears what it leaves: the render pair is forgotten already.
    ReleasePreview();
    // Close sets both pointers to null itself, so going through it would hide a pointer that the
    // release had kept.
    EXPECT_EQ(c.renderViewport, nullptr);
    EXPECT_EQ(c.renderFrameBuffer, nullptr);
    // TearDown destroys only the fixture's window, so this one goes here, after the buffer made
    // for it is released.
    DestroyWindow(render);
    // The second run never opens the Render Preview window; closing it frees nothing twice (ASan watches).
    ASSERT_EQ(Open(), 1);
    EXPECT_EQ(c.renderTargetMade, 0);
    EXPECT_EQ(c.renderViewport, nullptr);
    ReleasePreview();
    EXPECT_EQ(c.ready, 0);
}

}  // namespace
}  // namespace preview_test
