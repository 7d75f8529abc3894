// Filling a mesh: vertices, triangles, quads and texture coordinates. A mesh with a fixed block is
// filled through the Set functions; a mesh created empty grows one element at a time through the Add
// functions (meant for small meshes built once: every call copies the whole array).
#include <cstring>

#include "core/fixed.h"
#include "kiro/memory.h"
#include "kiro/mesh.h"

namespace {

constexpr uint32_t kTriangleFlags = uint32_t{MeshRenderSolid} | uint32_t{PolygonEdgeVisible01} |
                                    uint32_t{PolygonEdgeVisible12} | uint32_t{PolygonEdgeVisible20} |
                                    uint32_t{MeshFlagAntialiasedWire} | uint32_t{MeshShadeGouraud};   // 0x700E47
constexpr uint32_t kQuadFirstFlags = kTriangleFlags & ~static_cast<uint32_t>(PolygonEdgeVisible01);   // 0x700C47
constexpr uint32_t kQuadSecondFlags = kTriangleFlags & ~static_cast<uint32_t>(PolygonEdgeVisible20);  // 0x700647
constexpr uint32_t kVertexDirty = MeshDirtyBox | MeshDirtyNormals | MeshDirtyGeometry;                // 26
constexpr uint32_t kPolygonDirty = MeshDirtyDegenerate | MeshDirtyNormals | MeshDirtyGeometry;        // 28

bool IsVertexIndex(const Mesh *mesh, int32_t index) { return index >= 0 && index < mesh->vertexCount; }

// Groups outside 0 to 31 set no smoothing bit.
uint32_t SmoothingBits(int32_t group) {
    return (group >= 0 && group < 32) ? static_cast<uint32_t>(group) << PolygonSmoothingShift : 0u;
}

void StoreTriangle(Mesh *mesh, MeshPolygon *polygon, int32_t v0, int32_t v1, int32_t v2, uint32_t flags) {
    polygon->vertexIndex[0] = static_cast<uint32_t>(v0);
    polygon->vertexIndex[1] = static_cast<uint32_t>(v1);
    polygon->vertexIndex[2] = static_cast<uint32_t>(v2);
    polygon->frontMaterial = &mesh->defaultMaterial;
    polygon->backMaterial = &mesh->defaultMaterial;
    polygon->flags = flags;
}

void SetCornerUV(PolygonCorner *corner, float u, float v) {
    corner->u0 = u;
    corner->v0 = v;
}

uint32_t ColorByte(float component) {
    const int32_t value = kiro_round_to_int(component);  // INT32_MIN for NaN, which clamps to 0
    if (value < 0) return 0;
    if (value > 255) return 255;
    return static_cast<uint32_t>(value);
}

// A copy of the array one element longer; null when the count or the size is out of range.
void *GrowArray(const void *old, int32_t count, size_t elementSize) {
    if (count < 0 || count >= INT32_MAX) return nullptr;
    const uint64_t bytes = (static_cast<uint64_t>(count) + 1u) * elementSize;
    if (bytes > UINT32_MAX) return nullptr;
    void *grown = AllocateMemory(static_cast<uint32_t>(bytes));
    if (grown != nullptr && count > 0) std::memcpy(grown, old, static_cast<size_t>(count) * elementSize);
    return grown;
}

}  // namespace

extern "C" {

KIRO_API int32_t AddMeshVertex(Mesh *mesh, float x, float y, float z) {
    if (mesh->renderQueue != nullptr) return 0;  // the arrays live in a fixed block
    auto *vertices = static_cast<MeshVertex *>(GrowArray(mesh->vertices, mesh->vertexCount, sizeof(MeshVertex)));
    if (vertices == nullptr) return 0;
    FreeMemory(mesh->vertices);
    mesh->vertices = vertices;
    MeshVertex *vertex = &vertices[mesh->vertexCount++];
    vertex->modelPosition = Vector3{x, y, z};
    mesh->dirty |= kVertexDirty;
    return 1;
}

KIRO_API int32_t SetMeshVertex(Mesh *mesh, int32_t index, float x, float y, float z) {
    if (!IsVertexIndex(mesh, index)) return 0;
    mesh->vertices[index].modelPosition = Vector3{x, y, z};
    mesh->dirty |= kVertexDirty;
    return 1;
}

KIRO_API int32_t SetMeshVertexColor(Mesh *mesh, int32_t index, float red, float green, float blue) {
    if (!IsVertexIndex(mesh, index)) return 0;
    // Each component is clamped to its byte, so a large one cannot spill into its neighbour.
    mesh->vertices[index].word = (ColorByte(red) << 24) | (ColorByte(green) << 16) | (ColorByte(blue) << 8);
    return 1;
}

KIRO_API int32_t SetMeshTriPolygon(Mesh *mesh, int32_t index, int32_t a, int32_t b, int32_t c, uint32_t color,
                                   int32_t smoothing) {
    (void)color;
    if (index < 0 || index >= mesh->polygonCount) return 0;
    if (!IsVertexIndex(mesh, a) || !IsVertexIndex(mesh, b) || !IsVertexIndex(mesh, c)) return 0;
    if (a == b || b == c || a == c) return 0;
    StoreTriangle(mesh, &mesh->polygons[index], c, b, a, kTriangleFlags | SmoothingBits(smoothing));
    mesh->dirty |= kPolygonDirty;
    return 1;
}

KIRO_API int32_t AddMeshTriPolygon(Mesh *mesh, int32_t a, int32_t b, int32_t c, uint32_t color, int32_t smoothing) {
    if (mesh->renderQueue != nullptr) return 0;  // the arrays live in a fixed block
    // A triangle the setter would refuse is not appended, so a refusal leaves the mesh valid.
    if (!IsVertexIndex(mesh, a) || !IsVertexIndex(mesh, b) || !IsVertexIndex(mesh, c)) return 0;
    if (a == b || b == c || a == c) return 0;
    auto *polygons = static_cast<MeshPolygon *>(GrowArray(mesh->polygons, mesh->polygonCount, sizeof(MeshPolygon)));
    if (polygons == nullptr) return 0;
    FreeMemory(mesh->polygons);
    mesh->polygons = polygons;
    mesh->polygonCount += 1;
    return SetMeshTriPolygon(mesh, mesh->polygonCount - 1, a, b, c, color, smoothing);
}

KIRO_API int32_t SetMeshQuadPolygon(Mesh *mesh, int32_t index, int32_t a, int32_t b, int32_t c, int32_t d,
                                    uint32_t color, int32_t smoothing) {
    (void)color;
    if (index < 0 || index >= mesh->polygonCount - 1) return 0;  // both triangles must exist
    if (!IsVertexIndex(mesh, a) || !IsVertexIndex(mesh, b) || !IsVertexIndex(mesh, c) || !IsVertexIndex(mesh, d))
        return 0;
    if (a == b || a == c || a == d || b == c || b == d || c == d) return 0;
    const uint32_t group = SmoothingBits(smoothing);
    StoreTriangle(mesh, &mesh->polygons[index], d, b, a, kQuadFirstFlags | group);       // diagonal d-b hidden
    StoreTriangle(mesh, &mesh->polygons[index + 1], d, c, b, kQuadSecondFlags | group);  // diagonal b-d hidden
    mesh->dirty |= kPolygonDirty;
    return 1;
}

KIRO_API void SetMeshTriTexCoords(Mesh *mesh, int32_t index, float ua, float va, float ub, float vb, float uc,
                                  float vc) {
    if (index < 0 || index >= mesh->polygonCount) return;
    MeshPolygon *polygon = &mesh->polygons[index];
    // The corners follow the stored (reversed) vertex order.
    SetCornerUV(&polygon->corners[0], uc, vc);
    SetCornerUV(&polygon->corners[1], ub, vb);
    SetCornerUV(&polygon->corners[2], ua, va);
    polygon->flags |= MeshTextureMask;
}

KIRO_API void SetMeshQuadTexCoords(Mesh *mesh, int32_t index, float ua, float va, float ub, float vb, float uc,
                                   float vc, float ud, float vd) {
    if (index < 0 || index >= mesh->polygonCount - 1) return;
    MeshPolygon *first = &mesh->polygons[index];  // stored d, b, a
    SetCornerUV(&first->corners[0], ud, vd);
    SetCornerUV(&first->corners[1], ub, vb);
    SetCornerUV(&first->corners[2], ua, va);
    first->flags |= MeshTextureMask;
    MeshPolygon *second = &mesh->polygons[index + 1];  // stored d, c, b
    SetCornerUV(&second->corners[0], ud, vd);
    SetCornerUV(&second->corners[1], uc, vc);
    SetCornerUV(&second->corners[2], ub, vb);
    second->flags |= MeshTextureMask;
}
}
