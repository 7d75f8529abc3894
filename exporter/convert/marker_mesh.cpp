// The marker meshes: unlit, locked wireframes in the preview's main scene.
#include "convert/marker_mesh.h"

#include "state/export_context.h"

EngineMesh *FinishMarkerMesh(EngineMesh *mesh, uint32_t cullMode, const char *name) {
    if (mesh == nullptr || theExportContext == nullptr || theExportContext->mainScene == nullptr) return nullptr;
    mesh = ValidateMesh(mesh);
    if (mesh == nullptr) return nullptr;
    SetMeshRenderMode(mesh, 0x300000);
    SetMeshShadeMode(mesh, 1);
    if (cullMode != 0) SetMeshCullMode(mesh, cullMode);
    // Locked last: the setters above would leave a locked mesh alone.
    mesh->flags |= MESH_FLAG_LOCKED;
    if (AssignMeshToScene(theExportContext->mainScene, mesh, 0) == nullptr) {
        DeleteMesh(mesh);
        return nullptr;
    }
    SetMeshName(mesh, name);
    return mesh;
}
