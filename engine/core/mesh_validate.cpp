// ValidateMesh: packs a mesh built by the Add functions into one block and brings the normals, box and
// sphere up to date. Ownership on failure is one rule: a null result leaves the caller's mesh exactly as
// it was, still the caller's. On success a packed replacement takes over the old mesh's place in its
// hierarchy and in every scene before the old header is freed, so nothing is left pointing at it.
#include <cstring>

#include "core/hierarchy.h"
#include "core/mesh_internal.h"
#include "core/scene_internal.h"
#include "core/scene_listing.h"
#include "kiro/bounds.h"
#include "kiro/memory.h"
#include "kiro/normals.h"
#include "kiro/scene.h"

namespace {

constexpr uint32_t kNeedsValidation = MeshDirtyBox | MeshDirtyDegenerate | MeshDirtyNormals | MeshDirtyGeometry;

bool IsDegenerate(const MeshPolygon &polygon) {
    const uint32_t *v = polygon.vertexIndex;
    return v[0] == v[1] || v[1] == v[2] || v[0] == v[2];
}

bool HasDegeneratePolygon(const Mesh *mesh) {
    for (int32_t i = 0; i < mesh->polygonCount; ++i) {
        if (IsDegenerate(mesh->polygons[i])) return true;
    }
    return false;
}

Material *Remapped(Material *material, Mesh *from, Mesh *to) {
    return material == &from->defaultMaterial ? &to->defaultMaterial : material;
}

// A packed copy of a mesh built by the Add functions, or null (a degenerate triangle, or no memory).
// The default material is taken over only once validation has succeeded.
Mesh *PackMesh(Mesh *mesh) {
    Mesh *packed = CreateMesh(mesh->vertexCount, mesh->polygonCount, 0x7FFF);
    if (packed == nullptr) return nullptr;
    std::memcpy(packed->vertices, mesh->vertices, static_cast<size_t>(mesh->vertexCount) * sizeof(MeshVertex));
    for (int32_t i = 0; i < mesh->polygonCount; ++i) {
        const MeshPolygon &source = mesh->polygons[i];
        if (IsDegenerate(source)) {
            ReleaseMeshStorage(packed);
            return nullptr;
        }
        MeshPolygon &target = packed->polygons[i];
        target = source;
        target.frontMaterial = Remapped(source.frontMaterial, mesh, packed);
        target.backMaterial = Remapped(source.backMaterial, mesh, packed);
    }
    packed->modelMatrix = mesh->modelMatrix;
    packed->animationMatrix = mesh->animationMatrix;
    packed->worldMatrix = mesh->worldMatrix;
    packed->modelViewMatrix = mesh->modelViewMatrix;
    packed->flags = mesh->flags;
    packed->viewport = mesh->viewport;
    packed->pivot = mesh->pivot;
    packed->skeleton = mesh->skeleton;
    std::memcpy(packed->name, mesh->name, sizeof packed->name);
    if (mesh->lights != nullptr) {
        std::memcpy(packed->lights, mesh->lights, (KIRO_MESH_MAX_LIGHTS + 1) * sizeof(Light *));
    }
    return packed;
}

// Moves the old mesh's parent, children and scene memberships to the packed one, with the polygon
// accounting that attaching the packed mesh in its place would have done.
void TakeOverPlace(Mesh *old, Mesh *packed) {
    NodeHeader *parent = old->node.parent;
    packed->node.parent = parent;
    if (parent != nullptr) {
        for (int32_t i = 0; i < parent->childCount; ++i) {
            if (parent->children[i] == &old->node) parent->children[i] = &packed->node;
        }
    }
    packed->node.children = old->node.children;
    packed->node.childCount = old->node.childCount;
    old->node.children = nullptr;
    old->node.childCount = 0;
    old->node.parent = nullptr;

    int32_t childPolygons = 0;
    for (int32_t i = 0; i < packed->node.childCount; ++i) {
        NodeHeader *child = packed->node.children[i];
        child->parent = &packed->node;
        if (IsMeshNode(child)) childPolygons += MeshOfNode(child)->subtreePolygonCount;
    }
    packed->subtreePolygonCount = packed->polygonCount + childPolygons;
    const int32_t delta = packed->subtreePolygonCount - old->subtreePolygonCount;
    if (IsMeshNode(parent)) AddSubtreePolygons(MeshOfNode(parent), delta);

    // A root is listed by scenes of its own, which now list the packed mesh; a mesh below a root
    // belongs to the scenes of that root.
    Mesh *root = FindMeshRoot(packed);
    bool held = false;
    if (root == packed) MoveListings(ListedKind::Mesh, old, packed);
    ForEachListingScene(ListedKind::Mesh, root, [&](Scene *scene) {
        if (root == packed) {
            ReplaceSceneMesh(scene, old, packed);
            scene->totalVertexCount += packed->vertexCount - old->vertexCount;
        }
        held = true;
        if (delta != 0) RebuildScenePolygonBuffer(scene, scene->totalPolygonCount + delta);
    });
    if (root == packed && !held) {
        GiveMeshOwnRenderBuffer(packed);  // sized for the children it took over
    } else {
        DropMeshRenderBuffer(packed);
        if (!held) GiveMeshOwnRenderBuffer(root);
    }
}

// Frees the header of a mesh whose contents moved to its packed replacement.
void FreeReplacedMesh(Mesh *old) {
    FreeMemory(old->vertices);
    FreeMemory(old->polygons);
    if (old->box != nullptr) ReleaseMeshStorage(old->box);
    FreeMemory(old->sphere);
    FreeMemory(old->cornerNormals);
    FreeMemory(old->renderBuffer);
    FreeMemory(old);
}

}  // namespace

extern "C" {

KIRO_API Mesh *ValidateMesh(Mesh *mesh) {
    if ((mesh->dirty & kNeedsValidation) == 0) return mesh;

    Mesh *packed = nullptr;
    if (mesh->renderQueue != nullptr) {
        if ((mesh->dirty & MeshDirtyGeometry) != 0 && HasDegeneratePolygon(mesh)) return nullptr;
    } else {
        if (mesh->vertexCount == 0 || mesh->polygonCount == 0) return nullptr;
        packed = PackMesh(mesh);
        if (packed == nullptr) return nullptr;
    }
    Mesh *target = packed != nullptr ? packed : mesh;

    // The box is made first: when it cannot be had nothing has changed yet.
    Mesh *box = nullptr;
    if ((target->dirty & MeshDirtyBox) != 0) {
        box = CreateAABB(target);
        if (box == nullptr) {
            if (packed != nullptr) ReleaseMeshStorage(packed);
            return nullptr;
        }
    }
    // So is the sphere: a mesh validated without one could never be picked.
    BVSphere *sphere = nullptr;
    if (target->vertexCount > 0) {
        BVSphere *const kept = target->sphere;
        target->sphere = nullptr;
        CreateMeshBVSphere(target);
        sphere = target->sphere;
        target->sphere = kept;
        if (sphere == nullptr) {
            if (box != nullptr) ReleaseMeshStorage(box);
            if (packed != nullptr) ReleaseMeshStorage(packed);
            return nullptr;
        }
    }
    if ((target->dirty & MeshDirtyNormals) != 0) {
        CalcMeshPolygonsNormal(target);
        CalcMeshVerticesNormal(target);
    }
    if (box != nullptr) {
        if (target->box != nullptr) ReleaseMeshStorage(target->box);
        target->box = box;
    }
    FreeMemory(target->sphere);
    target->sphere = sphere;

    target->flags |= MeshFlagActive;
    target->dirty = 0;
    target->kind = MeshKindRigid;  // a client marks a skinned mesh again after validating it

    if (packed != nullptr) {
        packed->defaultMaterial = mesh->defaultMaterial;  // its owning slots move along with it
        packed->userObject = mesh->userObject;
        packed->skinWeights = mesh->skinWeights;  // one per vertex, as the vertex count is unchanged
        mesh->skinWeights = nullptr;
        TakeOverPlace(mesh, packed);
        FreeReplacedMesh(mesh);
    }
    return target;
}
}
