// Tori around the y axis: rings of the major circle, sides around the minor one.
#include "core/primitive_build.h"
#include "kiro/primitives.h"

extern "C" {

// Every cell of (ring, side) is two triangles whose four outer edges show in wire and whose diagonal
// does not. The minor radius may exceed the major one.
KIRO_API Mesh *TorusCreate(float majorRadius, float minorRadius, const Vector3 *scale, int32_t sides, int32_t rings,
                           uint32_t color) {
    if (!IsPositive(majorRadius) || !IsPositive(minorRadius) || sides < 4 || rings < 4) return nullptr;
    // One vertex per cell is enough, since rings and sides both wrap round and share their first
    // vertices.
    const PrimitiveCount cells = PrimitiveCount(sides) * rings;
    Mesh *mesh = CreatePrimitiveMesh(cells, 2 * cells, color);
    if (mesh == nullptr) return nullptr;
    const Vector3 s = PrimitiveScale(scale);
    const int32_t n = sides, m = rings;

    FractionStepper ringAngle(m, 360.0f);
    for (int32_t i = 0; i < m; ++i, ringAngle.Advance()) {
        const float a = ringAngle.Current();
        FractionStepper sideAngle(n, 360.0f);
        for (int32_t j = 0; j < n; ++j, sideAngle.Advance()) {
            const float c = sideAngle.Current();
            // Distance from the y axis: with radii 3 and 1 it runs from 4 on the outside to 2 on
            // the inside. When the minor radius is the larger it turns negative for some sides,
            // which puts those points across the axis.
            const float d = CosDegrees(c) * minorRadius + majorRadius;
            SetMeshVertex(mesh, i * n + j, CosDegrees(a) * d * s.x, SinDegrees(c) * minorRadius * s.y,
                          SinDegrees(a) * d * s.z);
        }
    }

    FractionStepper u(m, 1.0f);
    for (int32_t i = 0; i < m; ++i, u.Advance()) {
        const int32_t nextRing = i == m - 1 ? 0 : i + 1;
        FractionStepper side(n, 1.0f);
        for (int32_t j = 0; j < n; ++j, side.Advance()) {
            const int32_t nextSide = j == n - 1 ? 0 : j + 1;
            // The cell's corners: e is one ring on from b, g one side on, w both. With 4 sides and
            // 4 rings the last cell has b = 15, e = 3, g = 12, w = 0 and fills polygons 30 and 31.
            const int32_t b = i * n + j;
            const int32_t e = nextRing * n + j;
            const int32_t g = i * n + nextSide;
            const int32_t w = nextRing * n + nextSide;
            const float u0 = u.Current(), u1 = u.Next();
            // v falls from 1 to 0 as the side angle rises from the outer rim. The closing cells
            // still reach the end of the range, because the coordinates belong to polygon corners
            // and not to the shared vertices.
            const float v0 = 1.0f - side.Current(), v1 = 1.0f - side.Next();
            const int32_t polygon = 2 * b;
            SetMeshTriPolygon(mesh, polygon, b, w, e, color, 0);
            SetPolygonEdges(mesh, polygon, PolygonEdgeVisible20 | PolygonEdgeVisible01);
            SetMeshTriTexCoords(mesh, polygon, u0, v0, u1, v1, u1, v0);
            SetMeshTriPolygon(mesh, polygon + 1, b, g, w, color, 0);
            SetPolygonEdges(mesh, polygon + 1, PolygonEdgeVisible12 | PolygonEdgeVisible01);
            SetMeshTriTexCoords(mesh, polygon + 1, u0, v0, u0, v1, u1, v1);
        }
    }
    return FinishPrimitive(mesh, PrimitiveWord::Torus, MeshKindRigid);
}

}  // extern "C"
