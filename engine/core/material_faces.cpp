// Which material each polygon side of a mesh is drawn with.
#include "core/hierarchy.h"
#include "core/hierarchy_walk.h"
#include "core/memory_routines.h"
#include "kiro/material.h"
#include "kiro/mesh.h"

namespace {

enum Side : int32_t { kFront = 0, kBack = 1, kBoth = 2 };

// Callers check this before PutMaterial, whose two inequality tests would take a stray value such
// as 3 for both sides.
bool IsSide(int32_t side) { return side == kFront || side == kBack || side == kBoth; }

void PutMaterial(MeshPolygon *polygon, Material *material, int32_t side) {
    if (side != kBack) polygon->frontMaterial = material;
    if (side != kFront) polygon->backMaterial = material;
}

// A null name matches nothing, since CompareStrings returns 1 for it.
bool HasName(const Material *material, const char *name) {
    return material != nullptr && CompareStrings(material->name, name) == 0;
}

}  // namespace

extern "C" {

// Returns 0 only for a bad side, before anything is written. Descent needs recursive to be exactly
// 1; other nonzero values change the top mesh alone.
KIRO_API int32_t SetMaterial(Mesh *mesh, Material *material, int32_t side, int32_t recursive) {
    if (!IsSide(side)) return 0;
    NodeHeader *top = NodeOfMesh(mesh);
    // Cameras and lights hung below have no polygons, and the walk does not pass through them.
    WalkNodeTree(top, [&](NodeHeader *at) {
        if (at != top && !IsMeshNode(at)) return false;
        Mesh *below = MeshOfNode(at);
        // Chosen anew for each mesh, so with a null material every mesh falls back to its own
        // default and not to the top one's.
        Material *used = material != nullptr ? material : &below->defaultMaterial;
        for (int32_t i = 0; i < below->polygonCount; ++i) PutMaterial(&below->polygons[i], used, side);
        return recursive == 1;
    });
    return 1;
}

// Polygon 0 answers for the whole mesh, even if others differ, and kBoth reports the front.
KIRO_API Material *GetMaterial(Mesh *mesh, int32_t side) {
    if (!IsSide(side) || mesh->polygonCount < 1 || mesh->polygons == nullptr) return nullptr;
    return side == kBack ? mesh->polygons[0].backMaterial : mesh->polygons[0].frontMaterial;
}

// Polygons are searched in index order, front before back, so the first of several materials with
// the same name wins. Default materials in use are found as well.
KIRO_API Material *GetMaterialByName(Mesh *mesh, const char *name) {
    for (int32_t i = 0; i < mesh->polygonCount; ++i) {
        MeshPolygon &polygon = mesh->polygons[i];
        if (HasName(polygon.frontMaterial, name)) return polygon.frontMaterial;
        if (HasName(polygon.backMaterial, name)) return polygon.backMaterial;
    }
    return nullptr;
}

// An index out of range still returns 1 but writes nothing; 0 means a bad side. With quad set, the
// next polygon is painted too, matching the adjacent pair SetMeshQuadPolygon stores. In a mesh of
// 10, index 9 paints only itself.
KIRO_API int32_t SetFaceMaterial(Mesh *mesh, int32_t index, Material *material, int32_t quad, int32_t side) {
    if (!IsSide(side)) return 0;
    if (index < 0 || index >= mesh->polygonCount) return 1;
    Material *used = material != nullptr ? material : &mesh->defaultMaterial;
    PutMaterial(&mesh->polygons[index], used, side);
    if (quad != 0 && index + 1 < mesh->polygonCount) PutMaterial(&mesh->polygons[index + 1], used, side);
    return 1;
}

KIRO_API Material *GetFaceMaterial(Mesh *mesh, int32_t index, int32_t side) {
    if (!IsSide(side) || index < 0 || index >= mesh->polygonCount) return nullptr;
    const MeshPolygon &polygon = mesh->polygons[index];
    return side == kBack ? polygon.backMaterial : polygon.frontMaterial;
}

// The replacement is part of the mesh, so the polygons hold no pointer to the removed material
// afterwards. Child meshes are not visited.
KIRO_API void RemoveMaterialFromMesh(Material *material, Mesh *mesh) {
    for (int32_t i = 0; i < mesh->polygonCount; ++i) {
        MeshPolygon &polygon = mesh->polygons[i];
        if (polygon.frontMaterial == material) polygon.frontMaterial = &mesh->defaultMaterial;
        if (polygon.backMaterial == material) polygon.backMaterial = &mesh->defaultMaterial;
    }
}
}
