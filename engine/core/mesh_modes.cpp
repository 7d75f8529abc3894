// Render, shade and cull modes, visibility and picking of meshes, applied down whole hierarchies.
#include "kiro/mesh_modes.h"
#include "core/hierarchy_walk.h"
#include "kiro/material.h"
#include "kiro/mesh.h"

namespace {

using MeshModeChange = void (*)(Mesh *mesh, uint32_t mode);

bool IsMeshNode(const NodeHeader *node) { return (node->type & NodeTypeMask) == NodeTypeMesh; }

// Changes every unlocked mesh at or below node; the walk passes through locked meshes, cameras and
// lights alike, so that a mesh hung below any of them is still reached.
void ChangeHierarchy(NodeHeader *node, MeshModeChange change, uint32_t mode) {
    WalkNodeTree(node, [change, mode](NodeHeader *at) {
        if (IsMeshNode(at)) {
            Mesh *mesh = reinterpret_cast<Mesh *>(at);
            if ((mesh->flags & MeshFlagLocked) == 0) change(mesh, mode);
        }
        return true;
    });
}

void ChangeRenderMode(Mesh *mesh, uint32_t mode) {
    const uint32_t kind = mode & ~static_cast<uint32_t>(MeshFlagAntialiasedWire);
    uint32_t flags = mesh->flags;
    if (kind == MeshRenderPoints) {
        flags = (flags & 0xF81FFFBFu) | MeshRenderPoints;
    } else if (kind == MeshRenderWire) {
        flags = (flags & 0xF83FFFBFu) | MeshRenderWire;
    } else if (kind == MeshRenderSolid) {
        flags = (flags & 0xF87FFFBFu) | MeshRenderSolid;
    } else if ((mode & MeshTextureMask) != 0) {
        // Every render bit set: the polygon and material flags then choose the texture slot.
        flags |= MeshRenderMask;
    }
    flags = (flags & ~static_cast<uint32_t>(MeshFlagAntialiasedWire)) | (mode & MeshFlagAntialiasedWire);
    mesh->flags = flags;
    SetMaterialRenderMode(&mesh->defaultMaterial, static_cast<int32_t>(mode));
}

void ChangeShadeMode(Mesh *mesh, uint32_t mode) {
    mesh->flags = (mesh->flags & ~static_cast<uint32_t>(MeshShadeMask)) | (mode & MeshShadeMask);
    SetMaterialShadeMode(&mesh->defaultMaterial, mode & MeshShadeMask);
}

void ChangeCullMode(Mesh *mesh, uint32_t mode) {
    // Only the rigid processor reads the mesh's cull bits; the others keep theirs.
    if (mesh->kind != MeshKindRigid) return;
    mesh->flags = (mesh->flags & ~static_cast<uint32_t>(MeshCullMask)) | (mode & MeshCullMask);
}

void ChangePickable(Mesh *mesh, uint32_t on) {
    if (on != 0) {
        mesh->flags |= MeshFlagPickable;
    } else {
        mesh->flags &= ~static_cast<uint32_t>(MeshFlagPickable);
    }
}

void ChangeHidden(Mesh *mesh, uint32_t hidden) {
    if (hidden != 0) {
        mesh->flags |= MeshFlagHidden;
    } else {
        mesh->flags &= ~static_cast<uint32_t>(MeshFlagHidden);
    }
}

}  // namespace

extern "C" {

KIRO_API void SetMeshRenderMode(Mesh *mesh, uint32_t mode) { ChangeHierarchy(&mesh->node, ChangeRenderMode, mode); }
KIRO_API uint32_t GetMeshRenderMode(Mesh *mesh) { return mesh->flags & MeshRenderMask; }

KIRO_API void SetMeshShadeMode(Mesh *mesh, uint32_t mode) { ChangeHierarchy(&mesh->node, ChangeShadeMode, mode); }
KIRO_API uint32_t GetMeshShadeMode(Mesh *mesh) { return mesh->flags & MeshShadeMask; }

KIRO_API void SetMeshCullMode(Mesh *mesh, uint32_t mode) { ChangeHierarchy(&mesh->node, ChangeCullMode, mode); }
KIRO_API uint32_t GetMeshCullMode(Mesh *mesh) { return mesh->flags & MeshCullMask; }

// Only exactly 1 switches picking on; any other value, 2 included, switches it off.
KIRO_API void SetMeshPickable(Mesh *mesh, int32_t on) {
    ChangeHierarchy(&mesh->node, ChangePickable, on == 1 ? 1u : 0u);
}
KIRO_API int32_t IsMeshPickable(Mesh *mesh) { return (mesh->flags & MeshFlagPickable) != 0 ? 1 : 0; }

KIRO_API void HideMesh(Mesh *mesh) { ChangeHierarchy(&mesh->node, ChangeHidden, 1u); }
KIRO_API void ShowMesh(Mesh *mesh) { ChangeHierarchy(&mesh->node, ChangeHidden, 0u); }
KIRO_API uint32_t IsHiddenMesh(Mesh *mesh) { return mesh->flags & MeshFlagHidden; }

KIRO_API void ActivateMesh(Mesh *mesh) { mesh->flags |= MeshFlagActive; }

KIRO_API void SetMeshFaceSmoothG(Mesh *mesh, int32_t index, int32_t group) {
    if (index < 0 || index >= mesh->polygonCount || group < 0 || group >= 32) return;
    MeshPolygon *polygon = &mesh->polygons[index];
    polygon->flags = (polygon->flags & ~static_cast<uint32_t>(PolygonSmoothingMask)) |
                     (static_cast<uint32_t>(group) << PolygonSmoothingShift);
}

KIRO_API int32_t GetMeshFaceSmoothG(Mesh *mesh, int32_t index) {
    if (index < 0 || index >= mesh->polygonCount) return 0;
    return static_cast<int32_t>((mesh->polygons[index].flags & PolygonSmoothingMask) >> PolygonSmoothingShift);
}

}  // extern "C"
