// The axis-aligned bounding box of a mesh, built as a wireframe mesh of its own.
#include "core/box_layout.h"
#include "kiro/bounds.h"
#include "kiro/material.h"
#include "kiro/mesh.h"

namespace {

struct Extents {
    Vector3 low;
    Vector3 high;
};

// A running value changes only on a strictly smaller or greater coordinate. A mesh without vertices
// has nothing to bound: its box collapses onto the origin.
Extents MeasureExtents(const Mesh *mesh) {
    if (mesh->vertexCount <= 0) return {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    Extents e{mesh->vertices[0].modelPosition, mesh->vertices[0].modelPosition};
    for (int32_t i = 1; i < mesh->vertexCount; ++i) {
        const Vector3 &p = mesh->vertices[i].modelPosition;
        if (p.x < e.low.x) e.low.x = p.x;
        if (p.y < e.low.y) e.low.y = p.y;
        if (p.z < e.low.z) e.low.z = p.z;
        if (p.x > e.high.x) e.high.x = p.x;
        if (p.y > e.high.y) e.high.y = p.y;
        if (p.z > e.high.z) e.high.z = p.z;
    }
    return e;
}

constexpr uint32_t kBoxMeshColor = 0xFFFFFF;
constexpr uint32_t kBoxFaceColor = 32767;
// Unlit wire, culled like an ordinary mesh; neither active nor pickable, never validated.
constexpr uint32_t kBoxMeshFlags = MeshRenderWire | MeshCullFront | MeshShadeUnlit;

}  // namespace

extern "C" {

KIRO_API Mesh *CreateAABB(Mesh *source) {
    Mesh *box = CreateMesh(8, 12, kBoxMeshColor);
    if (box == nullptr) return nullptr;

    const Extents e = MeasureExtents(source);
    for (int32_t i = 0; i < 8; ++i) {
        const BoxCorner &corner = kBoxCorners[i];
        SetMeshVertex(box, i, corner.highX ? e.high.x : e.low.x, corner.highY ? e.high.y : e.low.y,
                      corner.highZ ? e.high.z : e.low.z);
    }
    for (const BoxFace &face : kBoxFaces) {
        SetMeshQuadPolygon(box, face.firstPolygon, face.a, face.b, face.c, face.d, kBoxFaceColor, face.smoothingGroup);
    }
    source->extentMax = e.high;

    Material *material = &box->defaultMaterial;
    SetMaterialRenderMode(material, MeshRenderWire);
    SetMaterialShadeMode(material, MeshShadeUnlit);
    material->diffuse[0] = 255.0f;
    material->diffuse[1] = 255.0f;
    material->diffuse[2] = 255.0f;
    material->diffuse[3] = 0.0f;

    box->flags = kBoxMeshFlags;
    return box;
}

}  // extern "C"
