// Projection of a mesh's vertices into texture coordinates, one routine per mapper type.
#include <cmath>

#include "core/elementary.h"
#include "kiro/mesh.h"
#include "kiro/uvmapper.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kInverseTwoPi = 0.15915494f;
constexpr float kInversePi = 0.31830987f;
constexpr float kAxisEpsilon = 0.0001f;

struct Projection {
    const Matrix3x4 *matrix;
    Vector3 extent;  // the mesh's extent maxima
    uint32_t type;
    float tileU, tileV;
};

struct CornerUV {
    float u, v;
};

float Row(const Matrix3x4 &m, int row, const Vector3 &p) {
    return m.m[row][0] * p.x + m.m[row][1] * p.y + m.m[row][2] * p.z + m.m[row][3];
}

Vector3 Transform(const Matrix3x4 &m, const Vector3 &p) { return {Row(m, 0, p), Row(m, 1, p), Row(m, 2, p)}; }

// A coordinate relative to the mesh's extent on its axis. A flat mesh has a zero extent on some axis;
// its coordinate there is taken as 0 (the middle of the texture) instead of an infinity or a NaN.
float Relative(float value, float extent) {
    const float ratio = value / extent;
    return std::isfinite(ratio) ? ratio : 0.0f;
}

enum class Axis { PositiveX, PositiveY, PositiveZ, NegativeX, NegativeY, NegativeZ };

// The axis the face normal points along once the projection is placed. The normal is a direction: it
// turns with the matrix but does not move with its translation. Ties go to x, then y, then z, and to
// the positive side for 0.
Axis DominantAxis(const Matrix3x4 &m, const Vector3 &n) {
    const float x = m.m[0][0] * n.x + m.m[0][1] * n.y + m.m[0][2] * n.z;
    const float y = m.m[1][0] * n.x + m.m[1][1] * n.y + m.m[1][2] * n.z;
    const float z = m.m[2][0] * n.x + m.m[2][1] * n.y + m.m[2][2] * n.z;
    int axis = 0;
    float chosen = x;
    if (std::fabs(y) > std::fabs(chosen)) axis = 1, chosen = y;
    if (std::fabs(z) > std::fabs(chosen)) axis = 2, chosen = z;
    return static_cast<Axis>(chosen < 0.0f ? axis + 3 : axis);
}

CornerUV MirrorAndTile(const Projection &projection, CornerUV uv) {
    if (projection.type & UVMapperFlipU) uv.u = 1.0f - uv.u;
    if (projection.type & UVMapperFlipV) uv.v = 1.0f - uv.v;
    return {uv.u * projection.tileU, uv.v * projection.tileV};
}

// A triangle straddling the wrap of the angle would span the texture backwards; its corners more than
// half a turn above another corner come back by one turn.
void FixSeam(CornerUV uv[3]) {
    static constexpr int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    bool marked[3] = {false, false, false};
    for (const auto &pair : kPairs) {
        const float first = uv[pair[0]].u, second = uv[pair[1]].u;
        if (std::fabs(first - second) > 0.5f) marked[first < second ? pair[1] : pair[0]] = true;
    }
    for (int k = 0; k < 3; ++k) {
        if (marked[k]) uv[k].u -= 1.0f;
    }
}

using ProjectPolygon = void (*)(const Projection &, const MeshPolygon &, const Vector3 corners[3], CornerUV uv[3]);

void ProjectPlanar(const Projection &projection, const MeshPolygon &, const Vector3 corners[3], CornerUV uv[3]) {
    const Matrix3x4 &m = *projection.matrix;
    for (int k = 0; k < 3; ++k) {
        const float x = Relative(Row(m, 0, corners[k]), projection.extent.x);
        const float y = Relative(Row(m, 1, corners[k]), projection.extent.y);
        uv[k] = MirrorAndTile(projection, {(x + 1.0f) * 0.5f, 1.0f - (y + 1.0f) * 0.5f});
    }
}

void ProjectBox(const Projection &projection, const MeshPolygon &polygon, const Vector3 corners[3], CornerUV uv[3]) {
    const Matrix3x4 &m = *projection.matrix;
    const Axis axis = DominantAxis(m, polygon.plane.normal);
    for (int k = 0; k < 3; ++k) {
        const float x = (Relative(Row(m, 0, corners[k]), projection.extent.x) + 1.0f) * 0.5f;
        const float y = (Relative(Row(m, 1, corners[k]), projection.extent.y) + 1.0f) * 0.5f;
        const float z = (Relative(Row(m, 2, corners[k]), projection.extent.z) + 1.0f) * 0.5f;
        CornerUV face{};
        switch (axis) {
        case Axis::PositiveX: face = {y, 1.0f - z}; break;
        case Axis::PositiveY: face = {x, z}; break;
        case Axis::PositiveZ: face = {x, 1.0f - y}; break;
        case Axis::NegativeX: face = {1.0f - y, 1.0f - z}; break;
        case Axis::NegativeY: face = {x, 1.0f - z}; break;
        case Axis::NegativeZ: face = {x, y}; break;
        }
        uv[k] = MirrorAndTile(projection, face);
    }
}

void ProjectSpherical(const Projection &projection, const MeshPolygon &, const Vector3 corners[3], CornerUV uv[3]) {
    bool pole[3];
    for (int k = 0; k < 3; ++k) {
        const Vector3 p = Transform(*projection.matrix, corners[k]);
        const float r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        const Vector3 d = r != 0.0f ? Vector3{p.x / r, p.y / r, p.z / r} : Vector3{1.0f, 1.0f, 1.0f};
        pole[k] = std::fabs(d.x) < kAxisEpsilon && std::fabs(d.y) < kAxisEpsilon;
        const float longitude = pole[k] ? 0.0f : ArcTangent2(d.x, d.y);
        // Rounding can put |dz| a hair above 1; the cosine is then 0, not the root of a negative.
        const float cosine = std::sqrt(std::fmax(0.0f, (1.0f - d.z) * (1.0f + d.z)));
        const float latitude = ArcTangent2(d.z, cosine);
        uv[k] = MirrorAndTile(projection, {(longitude + kPi) * kInverseTwoPi, (latitude + kHalfPi) * kInversePi});
    }
    FixSeam(uv);
    // A pole has no longitude of its own: it takes the middle of its neighbours', as they stand.
    if (pole[0]) uv[0].u = (uv[2].u + uv[1].u) / 2.0f;
    if (pole[1]) uv[1].u = (uv[0].u + uv[2].u) / 2.0f;
    if (pole[2]) uv[2].u = (uv[1].u + uv[0].u) / 2.0f;
}

// Neither mirrored nor tiled.
void ProjectCylindrical(const Projection &projection, const MeshPolygon &polygon, const Vector3 corners[3],
                        CornerUV uv[3]) {
    const Matrix3x4 &m = *projection.matrix;
    const Axis axis = DominantAxis(m, polygon.plane.normal);
    const bool cap = axis == Axis::PositiveY || axis == Axis::NegativeY;
    for (int k = 0; k < 3; ++k) {
        const Vector3 relative{Relative(corners[k].x, projection.extent.x), Relative(corners[k].y, projection.extent.y),
                               Relative(corners[k].z, projection.extent.z)};
        const Vector3 p = Transform(m, relative);
        if (cap) {
            uv[k] = {(p.x + 1.0f) * 0.5f, 1.0f - (p.z + 1.0f) * 0.5f};
            continue;
        }
        const float rr = std::sqrt(p.x * p.x + p.z * p.z);
        if (std::fabs(rr) < kAxisEpsilon) {
            uv[k] = {0.5f, p.y + 0.5f};
        } else {
            uv[k] = {(ArcTangent2(p.x / rr, p.z / rr) + kPi) * kInverseTwoPi, p.y * 0.5f - 0.5f};
        }
    }
    if (!cap) FixSeam(uv);
}

// Indexed by the type word's low four bits; types other than the four projections do nothing.
constexpr ProjectPolygon kProjections[16] = {
    nullptr, ProjectPlanar, ProjectBox, nullptr, ProjectSpherical, nullptr, nullptr, nullptr, ProjectCylindrical,
    nullptr, nullptr,       nullptr,    nullptr, nullptr,          nullptr, nullptr,
};

}  // namespace

extern "C" {

KIRO_API void ApplyUVMapper(Mesh *mesh, const UVMapper *mapper) {
    if (mesh == nullptr || mapper == nullptr) return;
    const ProjectPolygon project = kProjections[mapper->type & UVMapperTypeMask];
    if (project == nullptr) return;
    const Projection projection{&mapper->matrix, mesh->extentMax, mapper->type, mapper->tileU, mapper->tileV};
    for (int32_t i = 0; i < mesh->polygonCount; ++i) {
        MeshPolygon &polygon = mesh->polygons[i];
        Vector3 corners[3];
        for (int k = 0; k < 3; ++k) corners[k] = mesh->vertices[polygon.vertexIndex[k]].modelPosition;
        CornerUV uv[3];
        project(projection, polygon, corners, uv);
        for (int k = 0; k < 3; ++k) {
            polygon.corners[k].u0 = uv[k].u;
            polygon.corners[k].v0 = uv[k].v;
        }
        // Every texture bit, so that the polygon never masks the material's choice of slot.
        polygon.flags |= MeshTextureMask;
    }
}

}  // extern "C"
