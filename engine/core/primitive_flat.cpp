// Flat primitives: billboard, grid, disk and ring.
#include "core/mesh_placement.h"
#include "core/primitive_build.h"
#include "kiro/primitives.h"

extern "C" {

// A square in the plane of the pivot's z; the z scale does not apply.
KIRO_API Mesh *BillboardCreate(float size, const Vector3 *scale, uint32_t color) {
    if (!IsPositive(size)) return nullptr;
    Mesh *mesh = CreatePrimitiveMesh(4, 2, color);
    if (mesh == nullptr) return nullptr;
    const Vector3 s = PrimitiveScale(scale);
    // The pivot is added after scaling, so the scale stretches the square about the pivot without
    // moving it.
    const Vector3 pivot = GetMeshInitialPivot();
    const float h = size * 0.5f;
    // Corners run top left, top right, bottom right, bottom left, the same turn in the x-y plane
    // as the faces of the grid, disk and ring below.
    SetMeshVertex(mesh, 0, -h * s.x + pivot.x, h * s.y + pivot.y, pivot.z);
    SetMeshVertex(mesh, 1, h * s.x + pivot.x, h * s.y + pivot.y, pivot.z);
    SetMeshVertex(mesh, 2, h * s.x + pivot.x, -h * s.y + pivot.y, pivot.z);
    SetMeshVertex(mesh, 3, -h * s.x + pivot.x, -h * s.y + pivot.y, pivot.z);
    SetMeshQuadPolygon(mesh, 0, 0, 1, 2, 3, color, 0);
    SetMeshQuadTexCoords(mesh, 0, 0, 0, 1, 0, 1, 1, 0, 1);
    return FinishPrimitive(mesh, PrimitiveWord::Billboard, MeshKindBillboard);
}

// Rows run from +y down, columns from -x to the right. The wireframe draws every grid line once: each
// cell's first triangle shows its top and left edges, the second its right edge in the last column
// and its bottom edge in the last row; no diagonal is shown.
KIRO_API Mesh *GridCreate(float size, const Vector3 *scale, int32_t rows, int32_t columns, uint32_t color) {
    if (!IsPositive(size) || rows <= 0 || columns <= 0) return nullptr;
    // A row has one more vertex than it has cells. Converting before the addition makes this sum
    // and the products below PrimitiveCount arithmetic instead of int32_t. With 2 rows and 3
    // columns the stride is 4, giving 12 vertices and 12 triangles.
    const PrimitiveCount stride = PrimitiveCount(columns) + 1;
    Mesh *mesh = CreatePrimitiveMesh(stride * (PrimitiveCount(rows) + 1), 2 * PrimitiveCount(rows) * columns, color);
    if (mesh == nullptr) return nullptr;
    const Vector3 s = PrimitiveScale(scale);
    const float half = size * 0.5f;
    const float rowStep = size / static_cast<float>(rows);
    const float columnStep = size / static_cast<float>(columns);

    int32_t vertex = 0;
    for (int32_t r = 0; r <= rows; ++r) {
        // Positions come from the index, not from a running sum, so rounding does not build up.
        // With size 10 and 4 rows, y is 5, 2.5, 0, -2.5 and -5.
        const float y = half - static_cast<float>(r) * rowStep;
        for (int32_t c = 0; c <= columns; ++c) {
            const float x = -half + static_cast<float>(c) * columnStep;
            SetMeshVertex(mesh, vertex++, x * s.x, y * s.y, 0.0f);
        }
    }

    const float du = 1.0f / static_cast<float>(columns);
    const float dv = 1.0f / static_cast<float>(rows);
    float v = 0.0f;
    for (int32_t r = 0; r < rows; ++r, v += dv) {
        float u = 0.0f;
        for (int32_t c = 0; c < columns; ++c, u += du) {
            // Top left vertex of the cell; the one below it is a full row of columns + 1 further
            // on. With 3 columns, r = 1 and c = 2, the corners are 6, 7, 11, 10 and the triangles
            // 10 and 11.
            const int32_t a = r * (columns + 1) + c;
            const int32_t polygon = 2 * (r * columns + c);
            SetMeshQuadPolygon(mesh, polygon, a, a + 1, a + columns + 2, a + columns + 1, color, 0);
            SetMeshQuadTexCoords(mesh, polygon, u, v, u + du, v, u + du, v + dv, u, v + dv);
            // The flag digits are not corner positions: 12 is the edge between the first and
            // second corners, 01 between the second and third, 20 between the third and first.
            SetPolygonEdges(mesh, polygon, PolygonEdgeVisible12 | PolygonEdgeVisible20);
            // Right and bottom edges are left to the neighbouring cell, which shows them as its
            // own left or top edge.
            uint32_t second = 0;
            if (c == columns - 1) second |= PolygonEdgeVisible12;
            if (r == rows - 1) second |= PolygonEdgeVisible01;
            SetPolygonEdges(mesh, polygon + 1, second);
        }
    }
    return FinishPrimitive(mesh, PrimitiveWord::Grid, MeshKindRigid);
}

// A fan around the centre; only the rim edges are drawn in wire.
KIRO_API Mesh *DiskCreate(float radius, const Vector3 *scale, int32_t segments, uint32_t color) {
    if (!IsPositive(radius) || segments < 4) return nullptr;
    Mesh *mesh = CreatePrimitiveMesh(PrimitiveCount(segments) + 1, segments, color);
    if (mesh == nullptr) return nullptr;
    const Vector3 s = PrimitiveScale(scale);
    SetMeshVertex(mesh, 0, 0.0f, 0.0f, 0.0f);
    FractionStepper angle(segments, 360.0f);
    for (int32_t k = 1; k <= segments; ++k, angle.Advance()) {
        const float w = angle.Current();
        SetMeshVertex(mesh, k, CosDegrees(w) * radius * s.x, SinDegrees(w) * radius * s.y, 0.0f);
    }
    FractionStepper u(segments, 1.0f);
    for (int32_t k = 0; k < segments; ++k, u.Advance()) {
        const bool closing = k == segments - 1;
        const int32_t low = k + 1;
        // The last triangle returns to rim vertex 1, so no seam vertex is duplicated: with 4
        // segments it is (0, 1, 4). Its u can still end at 1, because texture coordinates are set
        // per polygon corner.
        const int32_t high = closing ? 1 : k + 2;
        SetMeshTriPolygon(mesh, k, 0, high, low, color, 0);
        SetPolygonEdges(mesh, k, PolygonEdgeVisible01);
        // The arguments 0, 2, 1 are the corner positions of hub, low and high, and must follow the
        // order used in the triangle above.
        SetWedgeTexCoords(mesh, k, 0, 2, 1, u.Current(), u.Next(), 0.0f, 1.0f);
    }
    return FinishPrimitive(mesh, PrimitiveWord::Disk, MeshKindRigid);
}

// A flat annulus in the x-y plane, built as one band of quads between two rings. Equal radii are
// refused, as they would leave the band without width.
KIRO_API Mesh *RingCreate(float outerRadius, float innerRadius, const Vector3 *scale, int32_t segments,
                          uint32_t color) {
    if (!IsPositive(outerRadius) || !IsPositive(innerRadius) || !(innerRadius < outerRadius) || segments < 4) {
        return nullptr;
    }
    Mesh *mesh = CreatePrimitiveMesh(2 * PrimitiveCount(segments), 2 * PrimitiveCount(segments), color);
    if (mesh == nullptr) return nullptr;
    const Vector3 s = PrimitiveScale(scale);
    FractionStepper angle(segments, 360.0f);
    for (int32_t i = 0; i < segments; ++i, angle.Advance()) {
        const float c = CosDegrees(angle.Current()), sn = SinDegrees(angle.Current());
        SetMeshVertex(mesh, i, c * innerRadius * s.x, sn * innerRadius * s.y, 0.0f);
        SetMeshVertex(mesh, segments + i, c * outerRadius * s.x, sn * outerRadius * s.y, 0.0f);
    }
    FractionStepper u(segments, 1.0f);
    for (int32_t i = 0; i < segments; ++i, u.Advance()) {
        // Inner vertices are 0 to segments - 1 and outer ones follow, so the last quad wraps to
        // the start of both rings. With 4 segments and i = 3 it is (3, 0, 4, 7), in polygons 6 and
        // 7.
        const int32_t next = i == segments - 1 ? 0 : i + 1;
        SetMeshQuadPolygon(mesh, 2 * i, i, next, segments + next, segments + i, color, 0);
        SetMeshQuadTexCoords(mesh, 2 * i, u.Current(), 0, u.Next(), 0, u.Next(), 1, u.Current(), 1);
    }
    return FinishPrimitive(mesh, PrimitiveWord::Ring, MeshKindRigid);
}

}  // extern "C"
