// Latitude-longitude spheres and hemispheres around the y axis.
#include "core/primitive_build.h"
#include "kiro/primitives.h"

namespace {

struct DomeShape {
    float radius;
    Vector3 scale;
    int32_t bands;
    int32_t segments;
    float latitudeStep;  // degrees between rings: 180/B for a sphere, 90/B for a hemisphere
};

// The top pole (vertex 0), then rings 1 to B - 1 of s vertices from the top down.
void WriteDomeVertices(Mesh *mesh, const DomeShape &shape) {
    const Vector3 &s = shape.scale;
    const float r = shape.radius;
    SetMeshVertex(mesh, 0, 0.0f, r * s.y, 0.0f);
    float latitude = 90.0f;
    int32_t vertex = 1;
    for (int32_t k = 1; k < shape.bands; ++k) {
        latitude -= shape.latitudeStep;
        const float ringCos = CosDegrees(latitude), ringSin = SinDegrees(latitude);
        FractionStepper longitude(shape.segments, 360.0f);
        for (int32_t j = 0; j < shape.segments; ++j, longitude.Advance()) {
            const float lon = longitude.Current();
            SetMeshVertex(mesh, vertex++, CosDegrees(lon) * s.x * ringCos * r, s.y * ringSin * r,
                          SinDegrees(lon) * s.z * ringCos * r);
        }
    }
}

// The top cap fan, the bands between rings, then (when bottomHub is not negative) the bottom fan
// around bottomHub in bottomGroup. Returns the number of polygons written.
int32_t WriteDomePolygons(Mesh *mesh, const DomeShape &shape, uint32_t color, int32_t bottomHub, int32_t bottomGroup) {
    const int32_t s = shape.segments;
    const int32_t lastRing = shape.bands - 1;
    const float vStep = 1.0f / static_cast<float>(shape.bands);
    int32_t polygon = 0;

    // Top cap (0, k + 1, k): the hub, ring position j + 1, ring position j.
    FractionStepper capU(s, 1.0f);
    for (int32_t j = 0; j < s; ++j, capU.Advance()) {
        const int32_t low = 1 + j;
        const int32_t high = j == s - 1 ? 1 : 2 + j;
        SetMeshTriPolygon(mesh, polygon, 0, high, low, color, 0);
        SetWedgeTexCoords(mesh, polygon, 0, 2, 1, capU.Current(), capU.Next(), 0.0f, vStep);
        ++polygon;
    }

    float vTop = vStep;
    for (int32_t k = 1; k < lastRing; ++k, vTop += vStep) {
        const int32_t first = 1 + (k - 1) * s;
        const float vBottom = vTop + vStep;
        FractionStepper u(s, 1.0f);
        for (int32_t j = 0; j < s; ++j, u.Advance()) {
            const int32_t next = j == s - 1 ? 0 : j + 1;
            SetMeshQuadPolygon(mesh, polygon, first + j, first + next, first + s + next, first + s + j, color, 0);
            SetMeshQuadTexCoords(mesh, polygon, u.Current(), vTop, u.Next(), vTop, u.Next(), vBottom, u.Current(),
                                 vBottom);
            polygon += 2;
        }
    }

    if (bottomHub >= 0) {
        // Bottom fan (hub, L + j, L + j + 1) around the last ring L.
        const int32_t last = 1 + (lastRing - 1) * s;
        FractionStepper u(s, 1.0f);
        for (int32_t j = 0; j < s; ++j, u.Advance()) {
            const int32_t low = last + j;
            const int32_t high = j == s - 1 ? last : last + j + 1;
            SetMeshTriPolygon(mesh, polygon, bottomHub, low, high, color, bottomGroup);
            SetWedgeTexCoords(mesh, polygon, 0, 1, 2, u.Current(), u.Next(), 1.0f, vTop);
            ++polygon;
        }
    }
    return polygon;
}

}  // namespace

extern "C" {

KIRO_API Mesh *SphereCreate(float radius, const Vector3 *scale, int32_t bands, int32_t segments, uint32_t color) {
    if (!IsPositive(radius) || bands < 4 || segments < 4) return nullptr;
    const PrimitiveCount ringVertices = (PrimitiveCount(bands) - 1) * segments;
    Mesh *mesh = CreatePrimitiveMesh(ringVertices + 2, 2 * ringVertices, color);
    if (mesh == nullptr) return nullptr;
    const DomeShape shape{radius, PrimitiveScale(scale), bands, segments, 180.0f / static_cast<float>(bands)};
    WriteDomeVertices(mesh, shape);
    const int32_t southPole = mesh->vertexCount - 1;  // after every ring
    SetMeshVertex(mesh, southPole, 0.0f, -radius * shape.scale.y, 0.0f);
    WriteDomePolygons(mesh, shape, color, southPole, 0);
    return FinishPrimitive(mesh, PrimitiveWord::Sphere, MeshKindRigid);
}

// The lowest ring lies 90/B degrees above the equator. A closed hemisphere's base is a fan around the
// centre in smoothing group 1, so that dome and base meet at a crease.
KIRO_API Mesh *HemisphereCreate(float radius, const Vector3 *scale, int32_t bands, int32_t segments, uint32_t color,
                                int32_t open) {
    if (!IsPositive(radius) || bands < 4 || segments < 4) return nullptr;
    const bool closed = open == 0;
    const PrimitiveCount ringVertices = (PrimitiveCount(bands) - 1) * segments;
    const PrimitiveCount polygons = closed ? 2 * ringVertices : (2 * PrimitiveCount(bands) - 3) * segments;
    Mesh *mesh = CreatePrimitiveMesh(ringVertices + (closed ? 2 : 1), polygons, color);
    if (mesh == nullptr) return nullptr;
    const DomeShape shape{radius, PrimitiveScale(scale), bands, segments, 90.0f / static_cast<float>(bands)};
    WriteDomeVertices(mesh, shape);
    int32_t baseCentre = -1;
    if (closed) {
        baseCentre = mesh->vertexCount - 1;  // after every ring
        SetMeshVertex(mesh, baseCentre, 0.0f, 0.0f, 0.0f);
    }
    WriteDomePolygons(mesh, shape, color, baseCentre, 1);
    return FinishPrimitive(mesh, PrimitiveWord::HSphere, MeshKindRigid);
}

}  // extern "C"
