// Starting and releasing the engine as a whole.
//
// Scenes belong to their clients and survive both calls; they are taken out of the global scene list
// one by one (their links cleared), so that a scene a client still deletes afterwards finds itself
// in no list and cannot reach freed or foreign neighbours. They stay the engine's scenes all the same:
// the calls that keep a scene's books reach them through the records CreateScene made, not the list.
#include "render/engine_start.h"
#include "core/fast_sqrt.h"
#include "core/scene_internal.h"
#include "core/skeleton_internal.h"
#include "kiro/memory.h"
#include "kiro/mesh.h"
#include "kiro/mesh_modes.h"
#include "kiro/renderer.h"
#include "kiro/sort.h"
#include "render/lighting/corner_shades.h"

namespace {

int32_t EngineReady = 0;

void UnlinkAllScenes() {
    while (Scene *scene = GetFirstScene()) UnlinkScene(scene);
}

}  // namespace

extern "C" {

// The line tables are static storage: there is nothing to free.
KIRO_API void ReleaseRenderTables(void) {}

KIRO_API void InitRenderTables(void) {
    if (LineTablesBuilt) return;
    BuildLineTables();
}

KIRO_API void InitEngine3D(void) {
    InitRadixSort();
    InitRenderTables();
    InitFastSqrtTable();
    InitFastRSqrtTable();
    UnlinkAllScenes();
    SetMeshInitialPivot(0.0f, 0.0f, 0.0f);
    // Skeletons of an earlier start stay their clients'; only the registry's own array is let go.
    List *skeletons = GetSkeletonList();
    FreeMemory(skeletons->items);
    InitList(skeletons);
    EngineReady = 1;
}

KIRO_API void ReleaseEngine3D(void) {
    if (!EngineReady) return;
    ReleaseRadixSort();
    ReleaseCornerShades();
    ReleaseRenderTables();
    // Each skeleton leaves every scene that lists it, listed in the global list or not.
    DeleteAllSkeletons();
    UnlinkAllScenes();
    ReleasePickBuffers();
    EngineReady = 0;
}

}  // extern "C"
