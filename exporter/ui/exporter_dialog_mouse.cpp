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

void Press(HWND dialog, uint32_t bit, LPARAM point) {
    SetCapture(dialog);
    theMouseDrag.current[0] = GET_X_LPARAM(point);
    theMouseDrag.current[1] = GET_Y_LPARAM(point);
    theMouseDrag.buttons |= bit;
}

void Release(uint32_t bit) {
    ReleaseCapture();
    theMouseDrag.buttons &= ~bit;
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

int ExporterMouse(HWND dialog, UINT message, LPARAM lParam) {
    if (message < WM_MOUSEFIRST || message > WM_MBUTTONUP || !theExportContext) return 0;
    ExportContext &context = *theExportContext;
    if (!TakesMouse(context)) return 0;
    switch (message) {
    case WM_LBUTTONDOWN: Press(dialog, 1, lParam); return 1;
    case WM_RBUTTONDOWN: Press(dialog, 2, lParam); return 1;
    case WM_MBUTTONDOWN: Press(dialog, 4, lParam); return 1;
    case WM_LBUTTONUP: Release(1); return 1;
    case WM_RBUTTONUP: Release(2); return 1;
    case WM_MBUTTONUP: Release(4); return 1;
    case WM_MOUSEMOVE: Move(context, lParam); return 1;
    default: return 0;  // double clicks change nothing
    }
}
