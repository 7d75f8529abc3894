// The Render Preview window: the main or bones scene at the host's render output size, supersampled when the
// preferences ask for it; while it is open the preview's frames go to it and the mouse moves the camera in it.
#include <cmath>

#include "preview/frame_buffer.h"
#include "preview/live_preview.h"
#include "state/exporter_utility.h"
#include "ui/exporter_dialog.h"
#include "ui/exporter_dialog_parts.h"
#include "ui/mouse_drag.h"
#include "ui/preview_windows.h"
#include "ui/preview_windows/preview_window_class.h"

LRESULT CALLBACK RenderPreviewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

bool theClassRegistered = false;
HWND theWindow = nullptr;
HICON theIcon = nullptr;
// The scenes' ready bits as they were when the window took the frames, given back when it closes: the engine
// sets the bit only once a scene's buffers are consistent, so the window never sets one the engine had not.
uint32_t theReadyBits[2] = {0, 0};

float ImageAspect(int width, int height) {
    Interface *host = theExporterUtility.GetHostInterface();
    if (host) return host->GetRendImageAspect();
    return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
}

void ParkScenes(ExportContext &context) {
    Scene *scenes[2] = {context.mainScene, context.bonesScene};
    for (int i = 0; i < 2; ++i) {
        if (!scenes[i]) continue;
        theReadyBits[i] = scenes[i]->flags & SceneFlagReady;
        scenes[i]->flags &= ~static_cast<uint32_t>(SceneFlagReady);
    }
}

void RestoreScenes(ExportContext &context) {
    Scene *scenes[2] = {context.mainScene, context.bonesScene};
    for (int i = 0; i < 2; ++i)
        if (scenes[i]) scenes[i]->flags |= theReadyBits[i];
}

void ShowScenesIn(ExportContext &context, Viewport *viewport) {
    if (!viewport) return;
    if (context.mainScene) SetSceneViewport(context.mainScene, viewport);
    if (context.bonesScene) SetSceneViewport(context.bonesScene, viewport);
    context.currentViewport = viewport;
}

// What closing does, by the close box or by the exporter window: the frames go back to the exporter window.
void GiveFramesBack() {
    DestroyPreviewWindow(theWindow, theIcon);
    theExporterDialog.renderPreviewOpen = 0;
    if (!theExportContext) return;
    ExportContext &context = *theExportContext;
    context.currentFrameBuffer = context.defaultFrameBuffer;
    ParkScenes(context);
    ShowScenesIn(context, context.mainViewport);
    RestoreScenes(context);
}

bool TakesMouse() {
    return theExportContext && (theExportContext->mouseCamera || theExporterDialog.currentTab == TAB_BONES);
}

void MoveCamera(LPARAM point) {
    ExportContext &context = *theExportContext;
    theMouseDrag.previous[0] = theMouseDrag.current[0];
    theMouseDrag.previous[1] = theMouseDrag.current[1];
    theMouseDrag.current[0] = GET_X_LPARAM(point);
    theMouseDrag.current[1] = GET_Y_LPARAM(point);
    const bool bones = theExporterDialog.currentTab == TAB_BONES;
    Scene *scene = bones ? context.bonesScene : GetPreviewScene();
    Camera *camera = scene ? SearchCameraByName(scene, kPreviewCameraName) : nullptr;
    if (!camera) return;
    DragPreviewCamera(camera, bones ? context.bonesOrbit : context.mainOrbit, theMouseDrag.buttons,
                      theMouseDrag.current[0] - theMouseDrag.previous[0],
                      theMouseDrag.current[1] - theMouseDrag.previous[1]);
}

}  // namespace

int RenderPreviewClientHeight(int width, int height, float aspect) {
    const double margin = (static_cast<double>(height) - static_cast<double>(width) / aspect) * 0.5;
    if (margin == 0.0) return height;
    return static_cast<int>(std::nearbyint(static_cast<double>(width) / aspect * static_cast<double>(1.3333334f)));
}

void OpenRenderPreview(int width, int height) {
    if (theWindow || !theExportContext) return;
    if (!RegisterPreviewClass("RenderPreview", RenderPreviewWndProc, theClassRegistered)) return;
    const int clientHeight = RenderPreviewClientHeight(width, height, ImageAspect(width, height));
    theWindow = CreatePreviewWindow("RenderPreview", "Render Preview", width, clientHeight, theIcon);
    if (!theWindow) return;
    ExportContext &context = *theExportContext;
    ParkScenes(context);
    CreatePreviewTarget(width, clientHeight, 0, 0, context.trueColor, 1, theWindow);
    if (context.renderFrameBuffer) context.renderFrameBuffer->window = theWindow;
    ShowScenesIn(context, context.renderViewport);
    RestoreScenes(context);
    if (context.renderFrameBuffer) context.currentFrameBuffer = context.renderFrameBuffer;
}

bool RenderPreviewIsOpen() { return theWindow != nullptr; }

void CloseRenderPreview() {
    if (!theWindow) return;
    GiveFramesBack();
}

LRESULT CALLBACK RenderPreviewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        if (window == theWindow) GiveFramesBack();
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (window == theWindow) FollowMouseButtons(window, message, wParam, lParam);
    if (window == theWindow && TakesMouse()) {
        switch (message) {
        case WM_LBUTTONDOWN: PressMouseButton(window, 1, lParam); break;
        case WM_RBUTTONDOWN: PressMouseButton(window, 2, lParam); break;
        case WM_MBUTTONDOWN: PressMouseButton(window, 4, lParam); break;
        case WM_MOUSEMOVE: MoveCamera(lParam); break;
        default: break;  // double clicks and the wheel move nothing
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
