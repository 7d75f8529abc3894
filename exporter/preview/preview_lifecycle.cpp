// The preview's creation and release: engine, render targets, "PCamera"s, scenes, grids, quadrants.
#include <cstring>

#include <maxapi.h>

#include "preview/frame_buffer.h"
#include "preview/live_preview.h"
#include "state/export_context.h"
#include "state/exporter_utility.h"
#include "state/preference_bits.h"

const char kPreviewCameraName[] = "PCamera";

namespace {

// First pixels of the four quadrants in the default frame buffer: top left, top right, bottom left,
// bottom right of the 512-pixel-wide buffer.
constexpr int32_t kQuadrantOffsets[4] = {0, 256, 98304, 98560};
// A quadrant is half of PREVIEW_WIDTH by half of PREVIEW_HEIGHT. The lower pair starts 192 rows of
// 512 pixels down, at 98304, and 256 pixels further, at 98560; another preview size needs new
// offsets as well.
constexpr int32_t kQuadrantWidth = 256;
constexpr int32_t kQuadrantHeight = 192;

// A render target describing pixels the preview owns; CreateViewport reads it once, so it lives on the
// caller's stack and nothing is left to free.
Texture RenderTarget(TrueColorPixel *pixels, int32_t width, int32_t height, int32_t pitch) {
    // Fields not set below stay zero. The pitch is passed separately from the width because a
    // quadrant's rows are shorter than the rows of the buffer it lies in.
    Texture target = {};
    target.pixels = pixels;
    target.imageWidth = width;
    target.imageHeight = height;
    target.width = width;
    target.height = height;
    target.pitch = pitch;
    return target;
}

Camera *NewPreviewCamera() {
    const Vector3 eye = {0.0f, 0.0f, -1000.0f};
    const Vector3 target = {0.0f, 0.0f, 0.0f};
    Camera *camera = CreateCamera(&eye, &target, 0.0f, 60.0f, 10.0f);
    if (camera != nullptr) SetCameraName(camera, kPreviewCameraName);
    return camera;
}

// A wire grid of the preview, a quarter turn about x so that it lies flat, locked against the window's
// mode commands; hidden unless shown.
EngineMesh *NewGrid(Scene *scene, uint32_t colour, bool shown) {
    const Vector3 scale = {1.0f, 1.0f, 1.0f};
    EngineMesh *grid = GridCreate(10000.0f, &scale, 50, 50, colour);
    if (grid == nullptr) return nullptr;
    SetRotationFromAngles(&grid->modelMatrix, 90.0f, 0.0f, 0.0f);
    SetMeshCullMode(grid, 8);
    SetMeshRenderMode(grid, 0x300040);
    SetMeshShadeMode(grid, 1);
    ActivateMesh(grid);
    EngineMesh *assigned = AssignMeshToScene(scene, grid, 0);
    // A grid the scene did not take still belongs to this function, so it is deleted here.
    if (assigned == nullptr) {
        DeleteMesh(grid);
        return nullptr;
    }
    // Hiding comes before locking, because the lock holds off mode changes. Later changes go
    // through ShowLockedMesh, which lifts the lock for the moment.
    if (!shown) HideMesh(grid);
    grid->flags |= MeshFlagLocked;
    return grid;
}

void SetUpDepthComplexityMaterial(Material *material) {
    // Only green is used, and it is added to what the pixel already holds, so a pixel grows
    // brighter with the number of surfaces drawn over it.
    SetMaterialColor(material, MaterialColorAmbient, 0.0f, 0.0f, 0.0f);
    SetMaterialColor(material, MaterialColorDiffuse, 0.0f, 16.0f, 0.0f);
    SetMaterialColor(material, MaterialColorEmissive, 0.0f, 32.0f, 0.0f);
    SetMaterialRenderMode(material, 0x700000);
    SetMaterialShadeMode(material, 1);
    SetMaterialCullMode(material, 0x20);
    SetMaterialAlphaMode(material, AlphaModeAdd);
}

void CreateQuadrant(ExportContext *context, int i) {
    MaterialPreviewView &view = context->materialViews[i];
    PreviewFrameBuffer *buffer = context->defaultFrameBuffer;
    // The quadrant owns no pixels: it renders straight into the default frame buffer. The pitch is
    // the whole buffer's row, 2048 bytes at 512 pixels, so that stepping one row down stays in the
    // same quadrant.
    Texture target =
        RenderTarget(buffer->pixels + kQuadrantOffsets[i], kQuadrantWidth, kQuadrantHeight, buffer->width * 4);
    const Vector3 eye = {-450.0f, 370.0f, -370.0f};
    const Vector3 origin = {0.0f, 0.0f, 0.0f};
    view.camera = CreateCamera(&eye, &origin, 0.0f, 60.0f, 10.0f);
    view.viewport = CreateViewport(&target, kQuadrantWidth, kQuadrantHeight, 0, 0);
    view.scene = CreateScene();
    if (view.viewport != nullptr) {
        SetViewportCamera(view.viewport, view.camera);
        view.viewport->flags |= VIEWPORT_DRAWABLE;
        // One pixel is left free on each side for the frame that DrawSelectionFrame puts around
        // the selected material.
        SetViewportScissor(view.viewport, 1.0f, 255.0f, 1.0f, 191.0f);
    }
    if (view.scene != nullptr) {
        SetSceneViewport(view.scene, view.viewport);
        if (view.camera != nullptr) {
            AssignCameraToScene(view.scene, view.camera);
            SetActiveSceneCamera(view.scene, view.camera);
        }
    }
    // The light stands on the line from the origin through the eye, twice as far out, so the side
    // of the sample facing the camera is the lit one.
    const Vector3 lightPosition = {-900.0f, 740.0f, -740.0f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 0.0f};  // the engine reads four components
    view.light = CreateOmniLight(&lightPosition, white, 1.0f, 2000.0f, 2500.0f, 0x80000002u);
    if (view.scene != nullptr && view.light != nullptr) AssignLightToScene(view.scene, view.light, 1);
}

// The host's render image aspect (width over height); the preview's own when there is no host.
float RenderImageAspect(int32_t width, int32_t height) {
    Interface *host = theExporterUtility.GetHostInterface();
    const float aspect = host != nullptr ? host->GetRendImageAspect() : 0.0f;
    // A host that reports zero or less is treated like no host, which also keeps the caller from
    // dividing by zero.
    return aspect > 0.0f ? aspect : static_cast<float>(width) / static_cast<float>(height);
}

// The recorded scene, built by the scene export in preview mode.
void BuildRecordedScene() { theExporterUtility.ExportScene(1); }

}  // namespace

PreviewSceneBuilder thePreviewSceneBuilder = BuildRecordedScene;

int32_t CreatePreviewTarget(int32_t width, int32_t height, int32_t x, int32_t y, int32_t trueColour,
                            int32_t forRenderWindow, HWND window) {
    (void)trueColour;  // the preview's pixels are always 32-bit
    ExportContext *context = theExportContext;
    if (forRenderWindow == 0 && context->ready) return 1;
    // The render window's buffer and viewport are made once and kept, so on a later call only the
    // antialiasing preference can have an effect.
    if (forRenderWindow == 1 && context->renderTargetMade) {
        SetViewportSuperSampleState(context->renderViewport, (context->preferences & PREF_ANTIALIASING) ? 2 : 0);
        return 1;
    }
    // The margin is half the height that the host's aspect leaves unused. At 512 x 384 and an
    // aspect of 16:9 the image is 288 rows high, so the margin is 48 and the scissor runs from row
    // 48 to 336. With the preview's own aspect it is 0.
    const float margin =
        (static_cast<float>(height) - static_cast<float>(width) / RenderImageAspect(width, height)) * 0.5f;
    PreviewFrameBuffer *buffer = CreatePreviewFrameBuffer(x, y, width, height, FRAME_BUFFER_32BIT, window);
    if (buffer == nullptr) return 0;
    Texture target = RenderTarget(buffer->pixels, width, height, buffer->pitch);
    Viewport *viewport = CreateViewport(&target, width, height, (context->preferences & PREF_DEPTH_BUFFER) ? 1 : 0, 0);
    if (viewport == nullptr) {
        // The buffer is not stored in the context yet, so nothing else could free it after this
        // return.
        FreePreviewFrameBuffer(buffer);
        return 0;
    }
    viewport->flags |= VIEWPORT_DRAWABLE;
    SetViewportScissor(viewport, 0.0f, static_cast<float>(width), margin, static_cast<float>(height) - margin);
    if (forRenderWindow == 1) {
        context->renderTargetMade = 1;
        context->renderFrameBuffer = buffer;
        context->renderViewport = viewport;
        // The render window takes over the main viewport's clear colour so that both show the same
        // background.
        if (context->mainViewport != nullptr) viewport->clearColor = context->mainViewport->clearColor;
        if (context->preferences & PREF_ANTIALIASING) SetViewportSuperSampleState(viewport, 2);
    } else {
        context->defaultFrameBuffer = buffer;
        context->mainViewport = viewport;
        // The flag is set here, before CreatePreview has built the scenes, because ControlPlayback
        // does nothing without it and CreatePreview calls it during the build.
        context->ready = 1;
    }
    return 1;
}

int32_t CreatePreview(int32_t x, int32_t y, int32_t width, int32_t height, HWND window) {
    ExportContext *context = theExportContext;
    if (context->ready) return 1;
    // The engine has to be running before the target is made, and the failure path below releases
    // it again.
    InitEngine3D();
    context->trueColor = IsEngine3DTrueColor();
    if (!CreatePreviewTarget(width, height, x, y, context->trueColor, 0, window)) {
        ReleaseEngine3D();
        return 0;
    }
    context->currentFrameBuffer = context->defaultFrameBuffer;

    context->mainCamera = NewPreviewCamera();
    SetViewportCamera(context->mainViewport, context->mainCamera);
    context->bonesCamera = NewPreviewCamera();

    if (context->preferences & PREF_DEPTH_COMPLEXITY) SetUpDepthComplexityMaterial(&context->depthComplexityMaterial);

    context->mainScene = CreateScene();
    // The preview camera is the first one assigned to the scene; the choice of the active camera
    // further down relies on this.
    AssignCameraToScene(context->mainScene, context->mainCamera);
    SetSceneViewport(context->mainScene, context->mainViewport);
    context->bonesScene = CreateScene();
    AssignCameraToScene(context->bonesScene, context->bonesCamera);
    SetActiveSceneCamera(context->bonesScene, context->bonesCamera);

    KfGroup *group = KfGroupCreate();
    // ControlPlayback and ReleasePreview fetch the key group from the scene's clientData, so it
    // must be in place before either is called.
    context->mainScene->clientData = group;
    KfGroupSetLoop(group, 1);

    context->nodesGrid = NewGrid(context->mainScene, 0xFFFFFF, (context->preferences & PREF_NODES_GRID) != 0);
    context->bonesGrid = NewGrid(context->bonesScene, 0x4050A0, (context->preferences & PREF_BONES_GRID) != 0);

    thePreviewSceneBuilder();

    // The engine keeps the main scene's ready bit itself (it is set once the scene's render queue exists),
    // so the preview does not force it here.
    ControlPlayback(PLAYBACK_STOP, 0);

    Scene *scene = context->mainScene;
    // Index 0 is the preview's own camera, so a count above 1 means the build added others, and
    // index 1 is the first of them. That one becomes active; otherwise the preview's own camera
    // does.
    Camera *active = scene->cameras.count > 1 ? SearchCameraByIndex(scene, 1) : context->mainCamera;
    SetActiveSceneCamera(scene, active);
    // This reads the scene box as it stands after the build, so it cannot move ahead of the
    // builder call.
    FramePreviewScene();
    // The mouse may move only the preview's own camera. With a camera from the scene active the
    // flag is 0, and RenderPreviewFrame leaves the eye and target alone.
    context->mouseCamera = GetActiveSceneCamera(scene) == context->mainCamera ? 1 : 0;
    context->currentViewport = context->mainViewport;

    for (int i = 0; i < 4; ++i) CreateQuadrant(context, i);
    ControlPlayback(PLAYBACK_PLAY, 1);
    // The checker has the size of the preview because it is copied into the frame buffer as one
    // block, without regard to rows.
    context->backgroundTexture = CreateCheckerTexture(PREVIEW_WIDTH, PREVIEW_HEIGHT, 16, 0xB8B8B8, 0xA8A8A8);

    // The samples need the quadrants' scenes and lights. Their materials are looked up in the main
    // scene, so this also has to follow the scene build.
    SetMaterialPreviewShape(PREVIEW_SHAPE_BOX);
    ApplyMarkerMeshVisibility();
    return 1;
}

void ReleasePreview() {
    ExportContext *context = theExportContext;
    if (context == nullptr || !context->ready) return;
    context->mouseCamera = 0;
    ControlPlayback(PLAYBACK_STOP, 0);
    // The group is freed while the scene that points to it still exists, and the pointer is
    // cleared so that deleting the scene meets no freed group.
    KfGroupFree(static_cast<KfGroup *>(context->mainScene->clientData));
    context->mainScene->clientData = nullptr;
    DeleteWholeScene(context->mainScene);
    DeleteWholeScene(context->bonesScene);
    // The render viewport exists only if the Render Preview window was opened, while the main one
    // is present whenever the preview is ready.
    if (context->renderViewport != nullptr) DeleteViewport(context->renderViewport);
    DeleteViewport(context->mainViewport);
    for (MaterialPreviewView &view : context->materialViews) {
        if (view.scene != nullptr) DeleteWholeScene(view.scene);
        DeleteViewport(view.viewport);
        // Sample, light and camera are cleared rather than deleted one by one, since they were
        // assigned to the scene deleted above.
        view.sample = nullptr;
        view.scene = nullptr;
        view.viewport = nullptr;
        view.light = nullptr;
        view.camera = nullptr;
    }
    // The parked bits refer to the deleted scenes. Left set, they would make the next
    // CreatePreview mark new quadrant scenes as ready before the engine does.
    context->parkedQuadrants = 0;
    if (context->renderFrameBuffer != nullptr) FreePreviewFrameBuffer(context->renderFrameBuffer);
    // The buffers go after the viewports, which render into their pixels.
    FreePreviewFrameBuffer(context->defaultFrameBuffer);
    // The render pair is made only when the Render Preview window first opens, so nothing else replaces
    // these two references: left set, a later preview that never opens the window would free them again.
    if (context->currentFrameBuffer == context->renderFrameBuffer) context->currentFrameBuffer = nullptr;
    // Both comparisons need the old render references, so they come before the lines that clear
    // them.
    if (context->currentViewport == context->renderViewport) context->currentViewport = nullptr;
    context->renderFrameBuffer = nullptr;
    context->renderViewport = nullptr;
    ReleaseEngine3D();
    // From here on CreatePreview builds everything anew instead of returning early. Clearing the
    // flag sooner would have made the ControlPlayback call above do nothing.
    context->ready = 0;
    context->renderTargetMade = 0;
    if (context->backgroundTexture != nullptr) {
        // The texture record holds the only pointer to its pixels, so the pixels are freed first.
        FreeMemory(context->backgroundTexture->pixels);
        FreeMemory(context->backgroundTexture);
        context->backgroundTexture = nullptr;
    }
}

// ReleasePreview leaves mainScene set, so a caller should rely on this pointer only while the
// preview is ready.
Scene *GetPreviewScene() { return theExportContext->mainScene; }
