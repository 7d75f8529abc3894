// One frame of the preview: the main or bones scene through its camera, advanced, shown and synchronised.
#include <cmath>

#include "preview/frame_buffer.h"
#include "preview/live_preview.h"
#include "state/export_context.h"

// Drawn by material_preview.cpp.
void RenderMaterialPreviewFrame(ExportContext *context, uint32_t spinMask);

namespace {

// Puts the camera on its orbit: the direction from target to eye turned by the camera's three angles,
// at the orbit's distance from the target.
void PlaceOrbitCamera(Camera *camera, const PreviewOrbit &orbit) {
    Vector3 d = {orbit.eye.x - orbit.target.x, orbit.eye.y - orbit.target.y, orbit.eye.z - orbit.target.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length == 0.0f) d = {1.0f, 1.0f, 1.0f};
    else d = {d.x / length, d.y / length, d.z / length};
    Matrix3x4 r = {};
    SetRotationFromAngles(&r, camera->clientAngleX, camera->clientAngleY, camera->roll);
    const Vector3 turned = {r.m[0][0] * d.x + r.m[0][1] * d.y + r.m[0][2] * d.z,
                            r.m[1][0] * d.x + r.m[1][1] * d.y + r.m[1][2] * d.z,
                            r.m[2][0] * d.x + r.m[2][1] * d.y + r.m[2][2] * d.z};
    camera->target = orbit.target;
    camera->eye = {orbit.target.x + turned.x * orbit.distance, orbit.target.y + turned.y * orbit.distance,
                   orbit.target.z + turned.z * orbit.distance};
}

// The preview's own "PCamera" of the scene, when the scene still holds it. It is known by its record, so a
// host camera that happens to be called "PCamera" is never moved by the mouse.
Camera *OwnCameraIn(Scene *scene, Camera *camera) {
    return camera != nullptr && GetListElementIndex(&scene->cameras, camera) >= 0 ? camera : nullptr;
}

}  // namespace

void RenderPreviewFrame(int32_t materialMode, int32_t bonesMode, uint32_t spinMask) {
    ExportContext *context = theExportContext;
    if (context == nullptr || !context->ready) return;
    if (materialMode) {
        RenderMaterialPreviewFrame(context, spinMask);
        return;
    }
    Viewport *viewport = context->currentViewport;
    const bool superSampled = (viewport->flags & VIEWPORT_SUPERSAMPLE_BOX) != 0;
    // The down-sampling writes only the scissor band of the frame: the rows outside it keep what the frame
    // buffer held, so the whole frame is cleared in both modes and the supersampled buffer besides.
    ClearPreviewFrameBuffer(context->currentFrameBuffer, viewport->clearColor);
    if (superSampled) ClearViewportAABuffer(viewport);
    if (viewport->depthBuffer != nullptr) {
        const uint64_t bytes = static_cast<uint64_t>(viewport->height) * static_cast<uint64_t>(viewport->width) * 4u;
        FillMemory32(viewport->depthBuffer, 0, static_cast<int32_t>(bytes));
    }
    Scene *scene = bonesMode ? context->bonesScene : context->mainScene;
    if (bonesMode) {
        if (Camera *camera = OwnCameraIn(scene, context->bonesCamera)) PlaceOrbitCamera(camera, context->bonesOrbit);
    } else if (context->mouseCamera) {
        if (Camera *camera = OwnCameraIn(scene, context->mainCamera)) PlaceOrbitCamera(camera, context->mainOrbit);
    }
    DrawScene(scene);
    KfFlush(1);
    if (superSampled) DownSampleAAViewport(viewport);
    BlitPreviewFrameBuffer(context->currentFrameBuffer);
    SyncPreviewObjects();
}
