// The steps every primitive generator shares.
#include "core/primitive_build.h"

#include <cstdint>

#include "core/object_name.h"
#include "kiro/bounds.h"
#include "kiro/normals.h"

namespace {

// Entries stand in the order of the PrimitiveWord enumerators, because FinishPrimitive uses the
// enumerator's value as the index: Torus is 8 and picks kWords[8].
constexpr const char *kWords[] = {"Billboard", "Cube", "Sphere", "HSphere", "GeoSphere", "Grid",
                                  "Cylinder",  "Tube", "Torus",  "Disk",    "Ring"};
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

// Counters start at 0 when the library loads and only grow (wrapping after 2^32 names).
uint32_t nameCounters[kWordCount];

constexpr uint32_t kEdgeBits = PolygonEdgeVisible01 | PolygonEdgeVisible12 | PolygonEdgeVisible20;

}  // namespace

Mesh *CreatePrimitiveMesh(PrimitiveCount vertexCount, PrimitiveCount polygonCount, uint32_t color) {
    int32_t vertices = 0, polygons = 0;
    if (!vertexCount.FitsMesh(&vertices) || !polygonCount.FitsMesh(&polygons)) return nullptr;
    // FitsMesh lets 0 through, so empty meshes are refused here.
    if (vertices < 1 || polygons < 1) return nullptr;
    return CreateMesh(vertices, polygons, color);
}

Vector3 PrimitiveScale(const Vector3 *scale) { return scale != nullptr ? *scale : Vector3{1.0f, 1.0f, 1.0f}; }

void SetPolygonEdges(Mesh *mesh, int32_t polygon, uint32_t edgeBits) {
    uint32_t &flags = mesh->polygons[polygon].flags;
    // Masking both sides keeps the smoothing group and other flags intact, whatever else edgeBits
    // carries.
    flags = (flags & ~kEdgeBits) | (edgeBits & kEdgeBits);
}

void SetWedgeTexCoords(Mesh *mesh, int32_t polygon, int hub, int low, int high, float uLow, float uHigh, float hubV,
                       float rimV) {
    // hub, low and high must be a permutation of 0, 1 and 2; a repeated corner would leave another
    // one's entry unset.
    float u[3], v[3];
    u[hub] = uLow, v[hub] = hubV;
    u[low] = uLow, v[low] = rimV;
    u[high] = uHigh, v[high] = rimV;
    SetMeshTriTexCoords(mesh, polygon, u[0], v[0], u[1], v[1], u[2], v[2]);
}

Mesh *FinishPrimitive(Mesh *mesh, PrimitiveWord word, MeshKind kind) {
    // Face normals come first, since the corner normals are summed from them.
    CalcMeshPolygonsNormal(mesh);
    CalcMeshVerticesNormal(mesh);
    Mesh *box = CreateAABB(mesh);
    if (box == nullptr) {
        DeleteMesh(mesh);
        return nullptr;
    }
    mesh->box = box;
    CreateMeshBVSphere(mesh);
    if (mesh->sphere == nullptr) {  // without its sphere the mesh could never be picked
        DeleteMesh(mesh);
        return nullptr;
    }
    mesh->kind = kind;
    const int index = static_cast<int>(word);
    // Reached only once box and sphere exist, so failures use up no number. The first cube becomes
    // Cube00, the eleventh Cube10; from 2^31 on the cast makes the printed counter negative.
    FormatObjectName(mesh->name, kWords[index], static_cast<int32_t>(nameCounters[index]));
    ++nameCounters[index];
    return mesh;
}
