// Cylinders, cones and tubes around the y axis.
#include "core/primitive_build.h"
#include "kiro/primitives.h"

namespace {

// Ring of s vertices from vertex first, radius r, at height y (already scaled).
void WriteRing(Mesh *mesh, int32_t first, int32_t segments, float r, float y, const Vector3 &s) {
    FractionStepper angle(segments, 360.0f);
    for (int32_t j = 0; j < segments; ++j, angle.Advance()) {
        const float w = angle.Current();
        SetMeshVertex(mesh, first + j, CosDegrees(w) * r * s.x, y, SinDegrees(w) * r * s.z);
    }
}

// A fan around hub over the ring from vertex first; each triangle lists its corners as order gives them
// ('h' hub, 'l' ring position j, 'n' position j + 1), the closing triangle as closingOrder gives them.
// Each shows only the edge from its third corner to its second.
class FanWriter {
public:
    FanWriter(Mesh *mesh, uint32_t color, int32_t segments) : mesh_(mesh), color_(color), segments_(segments) {}

    int32_t Write(int32_t polygon, int32_t hub, int32_t first, const char *order, const char *closingOrder,
                  int32_t group, float hubV, float rimV) {
        FractionStepper u(segments_, 1.0f);
        for (int32_t j = 0; j < segments_; ++j, u.Advance()) {
            const int32_t low = first + j;
            const bool closing = j == segments_ - 1;
            const int32_t high = closing ? first : first + j + 1;
            const char *roles = closing ? closingOrder : order;
            int32_t corner[3];
            int hubAt = 0, lowAt = 0, highAt = 0;
            for (int c = 0; c < 3; ++c) {
                if (roles[c] == 'h') corner[c] = hub, hubAt = c;
                if (roles[c] == 'l') corner[c] = low, lowAt = c;
                if (roles[c] == 'n') corner[c] = high, highAt = c;
            }
            SetMeshTriPolygon(mesh_, polygon, corner[0], corner[1], corner[2], color_, group);
            SetPolygonEdges(mesh_, polygon, PolygonEdgeVisible01);
            SetWedgeTexCoords(mesh_, polygon, hubAt, lowAt, highAt, u.Current(), u.Next(), hubV, rimV);
            ++polygon;
        }
        return polygon;
    }

private:
    Mesh *mesh_;
    uint32_t color_;
    int32_t segments_;
};

// Which way a band's quads are wound: as listed, or turned over (same triangles, same hidden diagonal,
// opposite facing).
enum class Winding { AsListed, TurnedOver };

// Quads (upper j, upper j + 1, lower j + 1, lower j) between two rings, with v 'vUpper' on the upper
// ring and 'vLower' on the lower one; u runs once around. Turned over, each quad is given as
// (upper j, lower j, lower j + 1, upper j + 1) with the same texture coordinates at each vertex.
int32_t WriteBand(Mesh *mesh, int32_t polygon, int32_t upper, int32_t lower, int32_t segments, uint32_t color,
                  int32_t group, float vUpper, float vLower, Winding winding = Winding::AsListed) {
    FractionStepper u(segments, 1.0f);
    for (int32_t j = 0; j < segments; ++j, u.Advance()) {
        const int32_t next = j == segments - 1 ? 0 : j + 1;
        if (winding == Winding::AsListed) {
            SetMeshQuadPolygon(mesh, polygon, upper + j, upper + next, lower + next, lower + j, color, group);
            SetMeshQuadTexCoords(mesh, polygon, u.Current(), vUpper, u.Next(), vUpper, u.Next(), vLower, u.Current(),
                                 vLower);
        } else {
            SetMeshQuadPolygon(mesh, polygon, upper + j, lower + j, lower + next, upper + next, color, group);
            SetMeshQuadTexCoords(mesh, polygon, u.Current(), vUpper, u.Current(), vLower, u.Next(), vLower, u.Next(),
                                 vUpper);
        }
        polygon += 2;
    }
    return polygon;
}

}  // namespace

extern "C" {

// Both radii positive: a capped cylinder (or frustum). One radius 0: a cone whose apex is the hub of
// its side fan. The height is not checked; 0 gives a flat shape.
KIRO_API Mesh *CylinderCreate(float bottomRadius, float topRadius, float height, const Vector3 *scale, int32_t segments,
                              uint32_t color) {
    if (!IsNotNegative(bottomRadius) || !IsNotNegative(topRadius) || (bottomRadius == 0.0f && topRadius == 0.0f) ||
        segments < 4) {
        return nullptr;
    }
    const PrimitiveCount s = segments;
    const bool cone = bottomRadius == 0.0f || topRadius == 0.0f;
    Mesh *mesh = CreatePrimitiveMesh(cone ? s + 2 : 2 * s + 2, cone ? 2 * s : 4 * s, color);
    if (mesh == nullptr) return nullptr;
    const Vector3 sc = PrimitiveScale(scale);
    const float top = height * 0.5f * sc.y;
    const float bottom = -height * 0.5f * sc.y;
    const int32_t n = segments;
    FanWriter fan(mesh, color, n);

    if (!cone) {
        SetMeshVertex(mesh, 0, 0.0f, top, 0.0f);
        WriteRing(mesh, 1, n, topRadius, top, sc);
        WriteRing(mesh, n + 1, n, bottomRadius, bottom, sc);
        SetMeshVertex(mesh, 2 * n + 1, 0.0f, bottom, 0.0f);
        int32_t polygon = fan.Write(0, 0, 1, "hnl", "hnl", 0, 0.0f, 1.0f);
        polygon = WriteBand(mesh, polygon, 1, n + 1, n, color, 1, 0.0f, 1.0f);
        fan.Write(polygon, 2 * n + 1, n + 1, "hln", "hln", 2, 0.0f, 1.0f);
    } else if (topRadius == 0.0f) {
        SetMeshVertex(mesh, 0, 0.0f, top, 0.0f);
        WriteRing(mesh, 1, n, bottomRadius, bottom, sc);
        SetMeshVertex(mesh, n + 1, 0.0f, bottom, 0.0f);
        const int32_t polygon = fan.Write(0, 0, 1, "hnl", "hnl", 0, 0.0f, 1.0f);
        fan.Write(polygon, n + 1, 1, "hln", "hln", 1, 0.0f, 1.0f);
    } else {
        SetMeshVertex(mesh, 0, 0.0f, top, 0.0f);
        WriteRing(mesh, 1, n, topRadius, top, sc);
        SetMeshVertex(mesh, n + 1, 0.0f, bottom, 0.0f);
        const int32_t polygon = fan.Write(0, 0, 1, "nlh", "nlh", 0, 0.0f, 1.0f);
        // The sides close with the apex first, as the other fans do.
        fan.Write(polygon, n + 1, 1, "lnh", "hln", 1, 0.0f, 1.0f);
    }
    return FinishPrimitive(mesh, PrimitiveWord::Cylinder, MeshKindRigid);
}

// Rings: top of radius 2, top of radius 1, bottom of radius 2, bottom of radius 1. The bands as listed
// face outward when radius 1 is the outer wall; with radius 1 the smaller one (the inner wall, which
// collapses onto the axis at 0) they would be seen from inside, so they are turned over.
KIRO_API Mesh *TubeCreate(float radius1, float radius2, float height, const Vector3 *scale, int32_t segments,
                          uint32_t color) {
    if (!IsNotNegative(radius1) || !IsNotNegative(radius2) || (radius1 == 0.0f && radius2 == 0.0f) || segments < 4 ||
        !IsPositive(height)) {
        return nullptr;
    }
    const PrimitiveCount s = segments;
    Mesh *mesh = CreatePrimitiveMesh(4 * s, 8 * s, color);
    if (mesh == nullptr) return nullptr;
    const Vector3 sc = PrimitiveScale(scale);
    const float top = height * 0.5f * sc.y;
    const float bottom = -height * 0.5f * sc.y;
    const int32_t n = segments;
    WriteRing(mesh, 0, n, radius2, top, sc);
    WriteRing(mesh, n, n, radius1, top, sc);
    WriteRing(mesh, 2 * n, n, radius2, bottom, sc);
    WriteRing(mesh, 3 * n, n, radius1, bottom, sc);

    const Winding w = radius1 < radius2 ? Winding::TurnedOver : Winding::AsListed;
    int32_t polygon = WriteBand(mesh, 0, 0, n, n, color, 0, 1.0f, 0.0f, w);        // top annulus
    polygon = WriteBand(mesh, polygon, 3 * n, 2 * n, n, color, 0, 0.0f, 1.0f, w);  // bottom annulus
    polygon = WriteBand(mesh, polygon, n, 3 * n, n, color, 1, 0.0f, 1.0f, w);      // wall of radius 1
    WriteBand(mesh, polygon, 2 * n, 0, n, color, 1, 1.0f, 0.0f, w);                // wall of radius 2
    return FinishPrimitive(mesh, PrimitiveWord::Tube, MeshKindRigid);
}

}  // extern "C"
