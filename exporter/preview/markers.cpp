// The camera and light markers' visibility, locked meshes shown or hidden, and the preview camera choice.
#include "preview/live_preview.h"
#include "state/export_context.h"
#include "state/preference_bits.h"

void ShowLockedMesh(EngineMesh *mesh, bool show) {
    if (mesh == nullptr) return;
    mesh->flags &= ~static_cast<uint32_t>(MeshFlagLocked);
    if (show) ShowMesh(mesh);
    else HideMesh(mesh);
    mesh->flags |= MeshFlagLocked;
}

void ApplyMarkerMeshVisibility() {
    ExportContext *context = theExportContext;
    Scene *scene = context->mainScene;
    if (scene == nullptr) return;
    for (int32_t i = 0; i < GetSceneNumberOfMeshes(scene); ++i) {
        EngineMesh *mesh = SearchMeshByIndex(scene, i);
        if (mesh == nullptr) continue;
        if (CompareStringsNoCase(mesh->name, "CameraMeshPreview") == 0)
            ShowLockedMesh(mesh, (context->preferences & PREF_SHOW_CAMERAS) != 0);
        else if (CompareStringsNoCase(mesh->name, "LightMeshPreview") == 0)
            ShowLockedMesh(mesh, (context->preferences & PREF_SHOW_LIGHTS) != 0);
    }
}

// The camera is found through the record's own engine object: names in the engine are cut to 31
// characters, so two long camera names may look alike there.
void SelectPreviewCamera(NodeRecord *record) {
    ExportContext *context = theExportContext;
    Scene *scene = context->mainScene;
    if (scene == nullptr || record == nullptr || (record->kindFlags & NODE_KIND_MASK) != NODE_CAMERA) return;
    auto *camera = static_cast<Camera *>(record->engineObject);
    if (camera != nullptr && GetListElementIndex(&scene->cameras, camera) >= 0) SetActiveSceneCamera(scene, camera);
}
