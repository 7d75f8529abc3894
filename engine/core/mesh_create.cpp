// Creation and release of mesh records. A mesh created with counts is one block (header, vertices,
// projected bits, polygons, light table) plus a render buffer; a mesh created empty is a header alone
// whose arrays the Add functions grow until ValidateMesh packs it.
#include <cstddef>
#include <cstring>

#include "core/hierarchy.h"
#include "core/lit_mesh_registry.h"
#include "core/material_internal.h"
#include "core/mesh_internal.h"
#include "core/render_buffer.h"
#include "core/scene_internal.h"
#include "kiro/memory.h"
#include "kiro/scene.h"

namespace {

constexpr uint64_t AlignUp8(uint64_t size) { return (size + 7u) & ~uint64_t{7}; }

// Offsets in 64 bits, which no count can make wrap, also where size_t has 32 (a WebAssembly build).
struct MeshBlockLayout {
    uint64_t vertices, projectedBits, polygons, lights, total;
};

// Every sub-array starts on an 8-byte boundary; false when the block exceeds the allocator's range.
bool LayOutMeshBlock(int32_t vertexCount, int32_t polygonCount, MeshBlockLayout *layout) {
    const uint64_t vertices = static_cast<uint64_t>(vertexCount);
    const uint64_t polygons = static_cast<uint64_t>(polygonCount);
    layout->vertices = AlignUp8(sizeof(Mesh));
    layout->projectedBits = AlignUp8(layout->vertices + vertices * sizeof(MeshVertex));
    layout->polygons = AlignUp8(layout->projectedBits + (vertices + 31u) / 32u * sizeof(uint32_t));
    layout->lights = AlignUp8(layout->polygons + polygons * sizeof(MeshPolygon));
    layout->total = layout->lights + (KIRO_MESH_MAX_LIGHTS + 1) * sizeof(Light *);
    return layout->total <= UINT32_MAX;
}

void SetIdentity(Matrix3x4 *m) {
    std::memset(m, 0, sizeof *m);
    m->m[0][0] = m->m[1][1] = m->m[2][2] = 1.0f;
}

void InitMeshHeader(Mesh *mesh, uint32_t color) {
    mesh->node.type = NodeTypeMesh;
    SetIdentity(&mesh->modelMatrix);
    SetIdentity(&mesh->animationMatrix);
    SetIdentity(&mesh->worldMatrix);
    SetIdentity(&mesh->modelViewMatrix);
    Material *material = &mesh->defaultMaterial;
    material->flags = MeshRenderSolid | MeshFlagAntialiasedWire | MeshCullFront | MeshShadeFlat;  // 0x700063
    material->diffuse[0] = static_cast<float>((color >> 16) & 0xFFu);
    material->diffuse[1] = static_cast<float>((color >> 8) & 0xFFu);
    material->diffuse[2] = static_cast<float>(color & 0xFFu);
    material->diffuse[3] = 255.0f;
    mesh->flags = MeshFlagsAtCreation;
    mesh->dirty = MeshDirtyAtCreation;
    mesh->kind = MeshKindNotValidated;
}

}  // namespace

void ReleaseMeshStorage(Mesh *mesh) {
    if (mesh->lights != nullptr) UnregisterLitMesh(mesh);
    if (mesh->renderQueue == nullptr) {  // arrays of the Add functions live apart from the header
        FreeMemory(mesh->polygons);
        FreeMemory(mesh->vertices);
    }
    if (mesh->box != nullptr) ReleaseMeshStorage(mesh->box);
    FreeMemory(mesh->sphere);
    FreeMemory(mesh->cornerNormals);
    FreeMemory(mesh->renderBuffer);
    FreeMemory(mesh->skinWeights);
    FreeNodeChildren(&mesh->node);
    ReleaseOwnedTextureSlots(&mesh->defaultMaterial);
    FreeMemory(mesh);
}

void FreeMeshRecord(Mesh *mesh) {
    if (mesh->userObject != nullptr) return;  // the client still holds it
    ReleaseMeshStorage(mesh);
}

void CalcMeshWorldMatrix(Mesh *mesh) {
    mesh->flags &= ~static_cast<uint32_t>(MeshFlagCulled | MeshFlagCrossesNearFar);
    const Matrix3x4 &a = mesh->animationMatrix;
    const Matrix3x4 &m = mesh->modelMatrix;
    Matrix3x4 &w = mesh->worldMatrix;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            float sum = a.m[i][0] * m.m[0][j];
            sum += a.m[i][1] * m.m[1][j];
            sum += a.m[i][2] * m.m[2][j];
            w.m[i][j] = sum;
        }
        w.m[i][3] = a.m[i][3] + m.m[i][3];
    }
}

bool GiveMeshOwnRenderBuffer(Mesh *mesh) {
    if (mesh->renderQueue == nullptr) return true;  // still built by the Add functions: no render buffer yet
    const int32_t count = mesh->subtreePolygonCount;
    RenderBuffer buffer;
    int64_t slots = 0;
    if (mesh->renderBuffer != nullptr && count > 0) {
        // A buffer of its own that holds the subtree is kept, unless it is four times too large: its
        // order is the identity over every slot and its queue empty, as a new one's. A subtree that
        // outgrew it gets one twice as large, so that linking many meshes below one in no scene costs
        // time in their number, not in its square.
        const int64_t held = RenderBufferSlots(RenderBuffer{mesh->renderBuffer, mesh->renderQueue});
        if (count <= held && count > held / 4) return true;
        if (count > held) slots = 2 * held;
    }
    if (!AllocateRenderBuffer(count, &buffer, slots)) return false;
    FreeMemory(mesh->renderBuffer);
    mesh->renderBuffer = buffer.block;
    if (buffer.queue != nullptr) mesh->renderQueue = buffer.queue;
    return true;
}

void DropMeshRenderBuffer(Mesh *mesh) {
    // The queue pointer stays set: it marks a mesh whose arrays live in its own block.
    FreeMemory(mesh->renderBuffer);
    mesh->renderBuffer = nullptr;
}

extern "C" {

KIRO_API Mesh *CreateMesh(int32_t vertexCount, int32_t polygonCount, uint32_t color) {
    if ((vertexCount < 1 && polygonCount != 0) || (vertexCount != 0 && polygonCount < 1)) return nullptr;

    if (vertexCount == 0) {
        auto *mesh = static_cast<Mesh *>(AllocateMemory(sizeof(Mesh)));
        if (mesh == nullptr) return nullptr;
        InitMeshHeader(mesh, color);
        return mesh;
    }

    MeshBlockLayout layout;
    if (!LayOutMeshBlock(vertexCount, polygonCount, &layout)) return nullptr;
    auto *block = static_cast<unsigned char *>(AllocateMemory(static_cast<uint32_t>(layout.total)));
    if (block == nullptr) return nullptr;
    RenderBuffer buffer;
    if (!AllocateRenderBuffer(polygonCount, &buffer)) {
        FreeMemory(block);
        return nullptr;
    }
    auto *mesh = reinterpret_cast<Mesh *>(block);
    mesh->vertices = reinterpret_cast<MeshVertex *>(block + layout.vertices);
    mesh->projectedBits = reinterpret_cast<uint32_t *>(block + layout.projectedBits);
    mesh->polygons = reinterpret_cast<MeshPolygon *>(block + layout.polygons);
    mesh->lights = reinterpret_cast<Light **>(block + layout.lights);
    mesh->vertexCount = vertexCount;
    mesh->polygonCount = polygonCount;
    mesh->subtreePolygonCount = polygonCount;
    mesh->renderBuffer = buffer.block;
    mesh->renderQueue = buffer.queue;
    InitMeshHeader(mesh, color);
    // A mesh the registry cannot take would keep a deleted light in its table: without memory for its
    // place there the mesh is not made, as without memory for the mesh itself.
    if (!RegisterLitMesh(mesh)) {
        FreeMemory(buffer.block);
        FreeMemory(block);
        return nullptr;
    }
    return mesh;
}

KIRO_API void DeleteMesh(Mesh *mesh) {
    if (mesh == nullptr) return;
    if (mesh->node.parent != nullptr) DetachChildFromNode(mesh->node.parent, &mesh->node);
    DeleteNodeChildren(&mesh->node);
    RemoveMeshFromEveryScene(mesh, 1);
    mesh->userObject = nullptr;  // a client object does not keep a deleted mesh alive
    FreeMeshRecord(mesh);
}
}
