// Model-view matrices of every mesh, billboard facing, and the frustum test of a mesh's bounding box.
#include "core/hierarchy_walk.h"
#include "core/vector_maths.h"
#include "kiro/camera.h"
#include "raster/render_state.h"
#include "render/scene_pass/scene_pass.h"

namespace {

// Gives meshes their model-view matrix for the frame and flags those whose box lies outside the
// view or reaches past the near or far plane. CalcModelViewMatrices drops a listed mesh's old
// flags and hands it, or its node tree, to PlaceMesh, which computes the matrix, turns billboards
// and then tests the box. That order matters because the box test reads the finished matrix.
// Camera, viewport and clip rectangle come from the current render state, so they must be set
// beforehand.
constexpr uint32_t PerFrameFlags = MeshFlagCulled | MeshFlagCrossesNearFar;

inline void SetColumn(Matrix3x4 *m, int column, float x, float y, float z) {
    m->m[0][column] = x;
    m->m[1][column] = y;
    m->m[2][column] = z;
}

// Turns the billboard toward the camera in its model-view and world matrices, by its billboard mode.
void FaceBillboard(Mesh *mesh) {
    Matrix3x4 *matrices[2] = {&mesh->modelViewMatrix, &mesh->worldMatrix};
    // Column 3 is left alone, so the billboard turns in place, while any scale held in a replaced
    // column is lost. Only exact values match: 2, or 5 (1 + 4), turns nothing.
    switch (mesh->billboardMode & 31u) {
    case 1:  // faces the camera
        for (Matrix3x4 *m : matrices) {
            SetColumn(m, 0, 1.0f, 0.0f, 0.0f);
            SetColumn(m, 1, 0.0f, 1.0f, 0.0f);
            SetColumn(m, 2, 0.0f, 0.0f, 1.0f);
        }
        break;
    case 4:  // keeps column 0
        for (Matrix3x4 *m : matrices) {
            SetColumn(m, 1, 0.0f, 1.0f, 0.0f);
            SetColumn(m, 2, 0.0f, 0.0f, 1.0f);
        }
        break;
    case 8:  // keeps column 1
        for (Matrix3x4 *m : matrices) {
            SetColumn(m, 0, 1.0f, 0.0f, 0.0f);
            SetColumn(m, 2, 0.0f, 0.0f, 1.0f);
        }
        break;
    case 16:  // keeps column 2
        for (Matrix3x4 *m : matrices) {
            SetColumn(m, 0, 1.0f, 0.0f, 0.0f);
            SetColumn(m, 1, 0.0f, 1.0f, 0.0f);
        }
        break;
    default: break;
    }
}

// Model-view matrix, facing and culling of one mesh node by its kind.
void PlaceMesh(Mesh *mesh) {
    const Matrix3x4 &view = CurrentCamera->viewMatrix;
    switch (mesh->kind) {
    case MeshKindRigid:
        CalcModelViewMatrix(&mesh->worldMatrix, &view, &mesh->modelViewMatrix);
        CullMeshBox(mesh);
        break;
    case MeshKindSkinned:  // culled by its pose sphere instead
        CalcModelViewMatrix(&mesh->worldMatrix, &view, &mesh->modelViewMatrix);
        break;
    case MeshKindBillboard:
        CalcModelViewMatrix(&mesh->worldMatrix, &view, &mesh->modelViewMatrix);
        FaceBillboard(mesh);
        CullMeshBox(mesh);
        break;
    default: break;
    }
}

}  // namespace

void CullMeshBox(Mesh *mesh) {
    const Mesh *box = mesh->box;
    if (box == nullptr) return;  // a mesh without box is never culled
    const Camera *camera = CurrentCamera;
    const Viewport *viewport = CurrentViewport;
    const Matrix3x4 &mv = mesh->modelViewMatrix;
    const ClipperInfo &rect = CurrentClipper;
    // Starts with all bits set and keeps those shared by the corners tested. Four corners left of
    // the rectangle and four behind the near plane share no bit, so the mesh is kept even if none
    // of it is visible.
    uint32_t common = 0xFFFFFFFFu;
    for (int32_t i = 0; i < box->vertexCount && i < 8; ++i) {
        const Vector3 &corner = box->vertices[i].modelPosition;
        const Vector3 p = {corner.x + mesh->pivot.x, corner.y + mesh->pivot.y, corner.z + mesh->pivot.z};
        const float z = DotRow(mv.m[2], p) + mv.m[2][3];
        uint32_t code;
        if (z <= camera->nearPlane) {
            // One such corner is enough to make SetupMeshProjection choose the clamped projector.
            mesh->flags |= MeshFlagCrossesNearFar;
            code = ClipOutcodeNear;
        } else if (z > camera->farPlane) {
            mesh->flags |= MeshFlagCrossesNearFar;
            code = ClipOutcodeFar;
        } else {
            // Reached only between the planes. With focal 500, a z of 250 gives s = 2, so a view x
            // of 30 lands 60 to the right of centreX.
            const float s = camera->focal / z;
            const float x = (DotRow(mv.m[0], p) + mv.m[0][3]) * s + viewport->centreX;
            const float y = (DotRow(mv.m[1], p) + mv.m[1][3]) * s * viewport->ySign + viewport->centreY;
            code = ComputeScreenOutcode(x, y, rect);
        }
        common &= code;
    }
    if (common != 0) mesh->flags |= MeshFlagCulled;
}

void CalcModelViewMatricesNode(NodeHeader *node) {
    WalkNodeTree(node, [](NodeHeader *at) {
        const uint16_t type = at->type & NodeTypeMask;
        if (type == NodeTypeMesh || type == NodeTypeMeshLike) PlaceMesh(reinterpret_cast<Mesh *>(at));
        return true;
    });
}

void CalcModelViewMatrices(Scene *scene) {
    for (int32_t i = 0; i < scene->meshes.count; ++i) {
        Mesh *mesh = static_cast<Mesh *>(scene->meshes.items[i]);
        // PlaceMesh only sets these flags; without this a mesh culled once would stay culled.
        mesh->flags &= ~PerFrameFlags;
        if (mesh->node.childCount > 0) {
            CalcModelViewMatricesNode(&mesh->node);
        } else {
            PlaceMesh(mesh);
        }
    }
}
