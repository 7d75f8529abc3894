// The live preview: the engine's render targets, cameras and scenes behind the exporter window, one frame
// per timer tick, playback, framing and the camera and light markers. Every operation works on
// theExportContext on the exporter's one thread.
#pragma once

#include <cstdint>

#include <windows.h>

#include "engine_access.h"
#include "scene/records.h"

// Where the exporter window shows the preview, and its size.
constexpr int32_t PREVIEW_X = 263;
constexpr int32_t PREVIEW_Y = 38;
constexpr int32_t PREVIEW_WIDTH = 512;
constexpr int32_t PREVIEW_HEIGHT = 384;

// ControlPlayback commands (the five playback buttons give 4, 2, 1, 0 and 8).
enum : int32_t {
    PLAYBACK_STOP = 0,
    PLAYBACK_PAUSE = 1,
    PLAYBACK_PLAY = 2,
    PLAYBACK_TO_START = 4,
    PLAYBACK_TO_END = 8,
};

// Sample shapes of the material preview.
enum : int32_t {
    PREVIEW_SHAPE_BOX = 0,
    PREVIEW_SHAPE_SPHERE = 1,
    PREVIEW_SHAPE_CYLINDER = 2,
};

// The name of the free preview cameras that the mouse moves.
extern const char kPreviewCameraName[];

// Builds the recorded scene into the preview: ExportScene (1) by default. A replaceable source: tests
// build their own scenes through it.
using PreviewSceneBuilder = void (*)();
extern PreviewSceneBuilder thePreviewSceneBuilder;

// Starts the engine and builds the whole preview for window: the exporter window's target at (x, y)
// of width by height, cameras, scenes, grids, the scene itself, the material quadrants and the checker.
// 1, also when the preview exists already; 0 when the window's frame buffer cannot be made (the engine
// is then released and nothing of the preview is left).
int32_t CreatePreview(int32_t x, int32_t y, int32_t width, int32_t height, HWND window);
// A viewport and frame buffer pair for the exporter window (forRenderWindow 0) or the Render Preview
// window (1), drawing only the band of the host's render aspect. 1, or 0 when the frame buffer cannot be
// made. A second call for the render window only sets its supersampling from the preferences.
int32_t CreatePreviewTarget(int32_t width, int32_t height, int32_t x, int32_t y, int32_t trueColour,
                            int32_t forRenderWindow, HWND window);
// One frame: the main scene, the bones scene (bonesMode 1) or the four material quadrants
// (materialMode 1, spinMask bit i turning quadrant i's sample); nothing before the preview is ready.
void RenderPreviewFrame(int32_t materialMode, int32_t bonesMode, uint32_t spinMask);
// Copies the values the keyframer animated into the records onto the engine's objects.
void SyncPreviewObjects();
// Tears the preview down (nothing unless it is ready). The render window's frame buffer and viewport
// references are cleared; the main and bones scene, default frame buffer and main viewport references
// stay for the window to clear.
void ReleasePreview();
// Playback of the preview's key group (materialPreview 0) or the quadrants switched on (materialPreview
// 1 and command PLAYBACK_PLAY) or off (any other command); nothing before the preview is ready.
void ControlPlayback(int32_t command, int32_t materialPreview);
// Places the main and bones "PCamera" before the whole scene box.
void FramePreviewScene();
// Places the main "PCamera" before the mesh's box (model positions plus its model translation).
void FramePreviewMesh(EngineMesh *mesh);
// Makes the camera built for the camera record the main scene's active camera, when the scene holds it.
void SelectPreviewCamera(NodeRecord *record);
// New sample meshes of the four quadrants: PREVIEW_SHAPE_BOX, _SPHERE or _CYLINDER.
void SetMaterialPreviewShape(int32_t shape);
// Shows or hides every "CameraMeshPreview" and "LightMeshPreview" of the main scene by the preferences.
void ApplyMarkerMeshVisibility();
// The main scene.
Scene *GetPreviewScene();

// The rotation part of m from three angles in degrees: R = Rz(z) Ry(y) Rx(x); the translation stays.
void SetRotationFromAngles(Matrix3x4 *m, float x, float y, float z);
// Shows or hides a locked marker or grid mesh: the lock flag is lifted for ShowMesh or HideMesh and set
// again. Nothing for null.
void ShowLockedMesh(EngineMesh *mesh, bool show);
