// The exporter window's mouse: buttons capture and release, moves drag the preview camera.
#include "state/exporter_utility.h"
#include "ui/exporter_dialog.h"
#include "ui/exporter_dialog_parts.h"
#include "ui/mouse_drag.h"

namespace {

// The mouse moves a camera only with the Render Preview window closed, and on the Bones tab or while the mouse
// camera is on outside the Materials tab.
bool TakesMouse(const ExportContext &context) {
    if (theExporterDialog.renderPreviewOpen) return false;
    if (theExporterDialog.currentTab == TAB_BONES) return true;
    return context.mouseCamera && theExporterDialog.currentTab != TAB_MATERIALS;
}

// The buttons' bits by the key-state flags of a mouse message.
constexpr struct {
    uint32_t bit;
    WPARAM key;
} kButtonKeys[] = {{1, MK_LBUTTON}, {2, MK_RBUTTON}, {4, MK_MBUTTON}};

void Release(HWND window, uint32_t bit) {
    theMouseDrag.buttons &= ~bit;
    // Another button still held keeps the drag and its capture; the last one gives the capture back.
    if (theMouseDrag.buttons == 0 && GetCapture() == window) ReleaseCapture();
}

void Move(ExportContext &context, LPARAM point) {
    theMouseDrag.previous[0] = theMouseDrag.current[0];
    theMouseDrag.previous[1] = theMouseDrag.current[1];
    theMouseDrag.current[0] = GET_X_LPARAM(point);
    theMouseDrag.current[1] = GET_Y_LPARAM(point);
    const bool bones = theExporterDialog.currentTab == TAB_BONES;
    Scene *scene = bones ? context.bonesScene : context.mainScene;
    Camera *camera = scene ? SearchCameraByName(scene, "PCamera") : nullptr;
    if (!camera) return;
    // Wrapping differences: points are 16-bit, their difference always fits.
    const int32_t dx = theMouseDrag.current[0] - theMouseDrag.previous[0];
    const int32_t dy = theMouseDrag.current[1] - theMouseDrag.previous[1];
    DragPreviewCamera(camera, bones ? context.bonesOrbit : context.mainOrbit, theMouseDrag.buttons, dx, dy);
}

}  // namespace

void DragPreviewCamera(Camera *camera, PreviewOrbit &orbit, uint32_t buttons, int32_t dx, int32_t dy) {
    if (buttons & 2) {
        orbit.distance += static_cast<float>(dy);
        return;
    }
    Matrix3x4 look{};
    CreateLookAtMatrix(&camera->eye.x, &camera->target.x, &look);
    if (buttons & 1) {
        const float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
        const Vector3 offset{fx * look.m[0][0] + fy * look.m[1][0], fx * look.m[0][1] + fy * look.m[1][1],
                             fx * look.m[0][2] + fy * look.m[1][2]};
        for (Vector3 *point : {&orbit.eye, &orbit.target}) {
            point->x += offset.x;
            point->y += offset.y;
            point->z += offset.z;
        }
        return;
    }
    if (buttons & 4) {
        camera->clientAngleX += static_cast<float>(dy);
        camera->clientAngleY += static_cast<float>(dx);
    }
}

void PressMouseButton(HWND window, uint32_t bit, LPARAM point) {
    SetCapture(window);
    theMouseDrag.current[0] = GET_X_LPARAM(point);
    theMouseDrag.current[1] = GET_Y_LPARAM(point);
    theMouseDrag.buttons |= bit;
}

int FollowMouseButtons(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONUP: Release(window, 1); return 1;
    case WM_RBUTTONUP: Release(window, 2); return 1;
    case WM_MBUTTONUP: Release(window, 4); return 1;
    case WM_MOUSEMOVE:
        // A release this window never saw (another window had the mouse) shows in the key state of any move.
        for (const auto &button : kButtonKeys)
            if (!(wParam & button.key)) theMouseDrag.buttons &= ~button.bit;
        return 1;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != window) theMouseDrag.buttons = 0;
        return 1;
    default: return 0;
    }
}

int ExporterMouse(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_CAPTURECHANGED && (message < WM_MOUSEFIRST || message > WM_MBUTTONUP)) return 0;
    if (!theExportContext) return 0;
    ExportContext &context = *theExportContext;
    const int followed = FollowMouseButtons(dialog, message, wParam, lParam);
    if (!TakesMouse(context)) return followed;
    switch (message) {
    case WM_LBUTTONDOWN: PressMouseButton(dialog, 1, lParam); return 1;
    case WM_RBUTTONDOWN: PressMouseButton(dialog, 2, lParam); return 1;
    case WM_MBUTTONDOWN: PressMouseButton(dialog, 4, lParam); return 1;
    case WM_MOUSEMOVE: Move(context, lParam); return 1;
    default: return followed;  // double clicks change nothing
    }
}
