// The plain properties of a mesh: viewport, user object, name, billboard mode, lights, default material.
#include "core/object_name.h"
#include "kiro/mesh.h"
#include "kiro/mesh_modes.h"

extern "C" {

KIRO_API void SetMeshViewport(Mesh *mesh, Viewport *viewport) { mesh->viewport = viewport; }
KIRO_API Viewport *GetMeshViewport(Mesh *mesh) { return mesh->viewport; }

// Null stands both for a mesh without a light table, as one created empty is, and for a table
// whose first slot is empty. Any other result is the mesh's own table, not a copy.
KIRO_API Light **GetMeshLightList(Mesh *mesh) {
    if (mesh->lights == nullptr || mesh->lights[0] == nullptr) return nullptr;
    return mesh->lights;
}

// While an object is set here, FreeMeshRecord leaves the mesh alone; DeleteMesh clears it first.
KIRO_API void SetMeshQvObject(Mesh *mesh, QvObject *object) { mesh->userObject = object; }
KIRO_API QvObject *GetMeshQvObject(Mesh *mesh) { return mesh->userObject; }

KIRO_API Material *GetMeshDefaultMaterial(Mesh *mesh) { return &mesh->defaultMaterial; }

KIRO_API char *SetMeshName(Mesh *mesh, const char *name) { return StoreObjectName(mesh->name, name); }

// Replaces the low five bits and keeps the rest: 0x47 stored and mode 0x22 give 0x42.
KIRO_API void SetMeshBillboardMode(Mesh *mesh, uint32_t mode) {
    mesh->billboardMode = (mesh->billboardMode & ~31u) | (mode & 31u);
}

}  // extern "C"
