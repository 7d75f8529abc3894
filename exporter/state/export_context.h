// The state of the open preview and of the export in progress, embedded in the utility object.
//
// Every exporter function reaches it through theExportContext (set by ResetExporter). Pointer fields
// are pointer-sized; flags, counts and switches 32-bit.
#pragma once

#include <cstdint>

#include <commctrl.h>
#include <windows.h>

#include "engine_access.h"
#include "state/file_state.h"
#include "state/sampling_clock.h"

struct NodeRecord;
struct MaterialRecord;
struct TextureRecord;
struct KeyRecord;
struct PreviewFrameBuffer;

// Lengths of the context's path buffers, terminator included.
constexpr int INSTALL_PATH_SIZE = 260;
constexpr int FILE_PATH_SIZE = 1024;

// Play states of the preview.
enum : int32_t {
    PLAY_STOPPED = 0,
    PLAY_PAUSED = 1,
    PLAY_PLAYING = 2,
};

// One quadrant of the material preview.
struct MaterialPreviewView {
    Viewport *viewport;
    Scene *scene;
    Camera *camera;
    Light *light;
    EngineMesh *sample;  // the sample object that shows the material
    Vector3 angles;      // rotation of the sample about x, y, z in degrees
};

// An orbiting preview camera: where it looks from and at.
struct PreviewOrbit {
    Vector3 eye;
    Vector3 target;
    float distance;
};

struct ExportContext {
    // Engine state.
    int32_t ready;             // 1 while the preview exists
    int32_t renderTargetMade;  // 1 once the Render Preview window's viewport and frame buffer exist
    int32_t playState;         // PLAY_*
    int32_t materialPreviewMode;

    // Preview objects.
    PreviewFrameBuffer *currentFrameBuffer;  // the one the next frame is shown from
    PreviewFrameBuffer *defaultFrameBuffer;  // the exporter window's
    PreviewFrameBuffer *renderFrameBuffer;   // the Render Preview window's
    int32_t mouseCamera;                     // 1 while the main scene is seen through its "PCamera"
    Viewport *currentViewport;
    Viewport *mainViewport;
    Viewport *renderViewport;
    Scene *mainScene;    // its client word holds the preview's KfGroup
    Camera *mainCamera;  // the main scene's "PCamera"
    Scene *bonesScene;   // the skeletons' bone meshes, the bones grid and their own "PCamera"
    Camera *bonesCamera;
    Skeleton *currentSkeleton;  // the skeleton the bones being exported attach to
    EngineMesh *nodesGrid;
    EngineMesh *bonesGrid;
    PreviewOrbit mainOrbit;
    PreviewOrbit bonesOrbit;
    float zoomStep;
    Vector3 meshBoxMin;  // the mesh last framed
    Vector3 meshBoxMax;

    // Scene bounds, widened while the preview is built.
    Vector3 sceneMin;
    Vector3 sceneMax;

    // Selection (set by the pages).
    NodeRecord *selectedNode;
    MaterialRecord *selectedMaterial;
    HTREEITEM selectedMaterialItem;
    TextureRecord *selectedTexture;

    int32_t trueColor;  // 1: the engine draws 32-bit pixels

    // Material preview.
    MaterialPreviewView materialViews[4];
    Texture *backgroundTexture;  // the checker behind the material preview
    Material depthComplexityMaterial;
    int32_t texturePreviewOpen;

    // Synchro track, and the scratch key list that material and synchro tracks are built in.
    int32_t synchroKeyCount;
    KeyRecord *scratchKeys;
    int32_t keyCount;  // length of the scratch key list

    // The file being written (valid only inside one writer call), with whether a write or seek on it
    // has failed.
    OutputFile outputFile;

    // Preferences.
    uint32_t preferences;     // PREF_* bits
    uint32_t boneSampleRate;  // frames between bone samples; the dialog offers 1 to 5, the registry
                              // may hold any value, which stays unsigned

    // The preview dialog.
    HWND dialogWindow;
    int32_t firstFrame;  // loop range of the dialog's range fields
    int32_t lastFrame;

    Vector3 sceneAmbient;  // the host's ambient light colour at time 0, 0..1
    int32_t objectCount;   // meshes and dummies built into the preview

    // Paths.
    int32_t fileNameChosen;                   // a file name was chosen since the rollup opened
    char installPath[INSTALL_PATH_SIZE + 1];  // the installation folder from the registry: up to 260
                                              // bytes, one more for the terminator the registry may not give
    char currentPath[FILE_PATH_SIZE];         // the current export file path
    char lastSaveFolder[FILE_PATH_SIZE];      // the last folder used by the save dialogs

    // Live preview: quadrant scenes whose ready bit ControlPlayback switched off (bit i: quadrant i), so
    // that switching them on restores only a bit the engine had set.
    uint32_t parkedQuadrants;

    // The export run in progress: the host's sampling clock as the run's driver read it when the run started
    // (SamplingClockRun, state/sampling_clock.h), and 1 while a run holds it.
    SamplingClock runClock;
    int32_t runClockHeld;
};

// The context embedded in theExporterUtility; null until the rollup page first opens.
extern ExportContext *theExportContext;
