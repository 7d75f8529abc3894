// Geodesic spheres: a tetrahedron, octahedron or icosahedron whose faces are subdivided into a
// triangular grid of frequency n, every new point on the great arc between its neighbours.
#include <cmath>

#include "core/elementary.h"
#include "core/primitive_build.h"
#include "core/vector_maths.h"
#include "kiro/primitives.h"
#include "kiro/uvmapper.h"

namespace {

// The direction matters: the points along an edge are numbered from its first vertex to its
// second, and OnEdge reverses the index for a face that walks it the other way.
struct Edge {
    int32_t from, to;
};
// Corners in winding order. Grid rows are counted from the apex towards the side joining second
// and third.
struct Face {
    int32_t apex, second, third;
};

struct BaseSolid {
    int32_t vertexCount;
    const Edge *edges;
    int32_t edgeCount;
    const Face *faces;
    int32_t faceCount;
};

// Each side of a face must appear here once, in either direction, or OnEdge finds no points for
// it. The same holds for the two solids below.
constexpr Edge kTetrahedronEdges[] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
constexpr Face kTetrahedronFaces[] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}};
constexpr Edge kOctahedronEdges[] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {5, 1}, {5, 2},
                                     {5, 3}, {5, 4}, {1, 2}, {2, 3}, {3, 4}, {4, 1}};
constexpr Face kOctahedronFaces[] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1},
                                     {5, 2, 1}, {5, 3, 2}, {5, 4, 3}, {5, 1, 4}};
constexpr Edge kIcosahedronEdges[] = {
    {0, 1}, {0, 2}, {0, 3}, {0, 4},  {0, 5},  {1, 2},  {2, 3},  {3, 4},  {4, 5},  {5, 1},
    {1, 6}, {2, 7}, {3, 8}, {4, 9},  {5, 10}, {1, 10}, {2, 6},  {3, 7},  {4, 8},  {5, 9},
    {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 6}, {11, 6}, {11, 7}, {11, 8}, {11, 9}, {11, 10},
};
constexpr Face kIcosahedronFaces[] = {
    {0, 1, 2},  {0, 2, 3},  {0, 3, 4},  {0, 4, 5},  {0, 5, 1},   {1, 10, 6},  {2, 6, 7},
    {3, 7, 8},  {4, 8, 9},  {5, 9, 10}, {6, 2, 1},  {7, 3, 2},   {8, 4, 3},   {9, 5, 4},
    {10, 1, 5}, {11, 7, 6}, {11, 8, 7}, {11, 9, 8}, {11, 10, 9}, {11, 6, 10},
};

// Indexed directly by the base argument, so the order must match the GeoSphere constants.
constexpr BaseSolid kBaseSolids[3] = {
    {4, kTetrahedronEdges, 6, kTetrahedronFaces, 4},
    {6, kOctahedronEdges, 12, kOctahedronFaces, 8},
    {12, kIcosahedronEdges, 30, kIcosahedronFaces, 20},
};

// Places the corners at distance r from the origin, in the numbering the edge and face tables rely
// on. Scale is left out, because WriteArc needs points on a true sphere.
void WriteBaseVertices(Mesh *mesh, int32_t base, float r) {
    if (base == GeoSphereTetrahedron) {
        const float third = r * 0.33333334f;
        SetMeshVertex(mesh, 0, 0.0f, r, 0.0f);
        SetMeshVertex(mesh, 1, std::sqrt(8.0f / 9.0f) * r, -third, 0.0f);
        SetMeshVertex(mesh, 2, -std::sqrt(2.0f / 9.0f) * r, -third, std::sqrt(2.0f / 3.0f) * r);
        SetMeshVertex(mesh, 3, -std::sqrt(2.0f / 9.0f) * r, -third, -std::sqrt(2.0f / 3.0f) * r);
    } else if (base == GeoSphereOctahedron) {
        SetMeshVertex(mesh, 0, 0.0f, r, 0.0f);
        SetMeshVertex(mesh, 1, r, 0.0f, 0.0f);
        SetMeshVertex(mesh, 2, 0.0f, 0.0f, r);
        SetMeshVertex(mesh, 3, -r, 0.0f, 0.0f);
        SetMeshVertex(mesh, 4, 0.0f, 0.0f, -r);
        SetMeshVertex(mesh, 5, 0.0f, -r, 0.0f);
    } else {
        // The two middle rings lie at height a or -a and distance 2a from the axis, so a * a + 4 *
        // a * a = r * r puts them on the sphere. The lower ring is turned by 36 degrees, half the
        // 72 degree spacing.
        const float a = std::sqrt(0.2f) * r;
        SetMeshVertex(mesh, 0, 0.0f, r, 0.0f);
        for (int32_t k = 0; k < 5; ++k) {
            const float upper = static_cast<float>(k) * 1.2566371f;
            const float lower = static_cast<float>(2 * k + 1) * 0.62831855f;
            SetMeshVertex(mesh, 1 + k, 2.0f * a * Cosine(upper), a, 2.0f * a * Sine(upper));
            SetMeshVertex(mesh, 6 + k, 2.0f * a * Cosine(lower), -a, 2.0f * a * Sine(lower));
        }
        SetMeshVertex(mesh, 11, 0.0f, -r, 0.0f);
    }
}

// Appends the steps - 1 points of the great arc from a to b, starting at vertex index next.
void WriteArc(Mesh *mesh, int32_t next, Vector3 a, Vector3 b, int32_t steps) {
    const float aa = Dot(a, a);
    // A radius so small that its square underflows to 0 would divide by zero below; the points
    // then collapse onto a.
    if (aa == 0.0f) {
        for (int32_t i = 1; i < steps; ++i) SetMeshVertex(mesh, next++, a.x, a.y, a.z);
        return;
    }
    // Both ends have the same length, so this quotient is the cosine of the angle between them.
    // The clamp keeps rounding from making the square root below negative.
    float c = Dot(a, b) / aa;
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    const float t = ArcTangent2(std::sqrt((1.0f - c) * (1.0f + c)), c);
    const float sinT = Sine(t);
    const float n = static_cast<float>(steps);
    // Spherical interpolation keeps the points on the sphere and equally spaced in angle. For a 90
    // degree arc in 2 steps both weights are sin 45, about 0.707, and sinT is 1. With 1 step
    // nothing is written.
    for (int32_t i = 1; i < steps; ++i) {
        const float wa = Sine(static_cast<float>(steps - i) * t / n);
        const float wb = Sine(static_cast<float>(i) * t / n);
        SetMeshVertex(mesh, next++, (wa * a.x + wb * b.x) / sinT, (wa * a.y + wb * b.y) / sinT,
                      (wa * a.z + wb * b.z) / sinT);
    }
}

// Vertex numbering: the base solid's vertices, then n - 1 points per edge in edge order, then the inner
// points of every face, row by row.
class GeodesicLayout {
public:
    // The solid is held by reference and must outlive the layout; the static table entries do.
    GeodesicLayout(const BaseSolid &solid, int32_t n) : solid_(solid), n_(n) {}

    int32_t EdgeBase() const { return solid_.vertexCount; }
    // A face has (n - 1)(n - 2) / 2 inner points, none for n = 1 or 2. For an octahedron at n = 4,
    // face f starts at 6 + 12 * 3 + 3f = 42 + 3f.
    int32_t InnerBase(int32_t face) const {
        return solid_.vertexCount + solid_.edgeCount * (n_ - 1) + face * ((n_ - 1) * (n_ - 2) / 2);
    }

    // The point i steps from base vertex x towards base vertex y along their edge.
    int32_t OnEdge(int32_t x, int32_t y, int32_t i) const {
        if (i == 0) return x;
        if (i == n_) return y;
        for (int32_t e = 0; e < solid_.edgeCount; ++e) {
            const Edge &edge = solid_.edges[e];
            const int32_t first = EdgeBase() + e * (n_ - 1);
            if (edge.from == x && edge.to == y) return first + (i - 1);
            // Seen from the far end, step i is step n - i of the stored edge. With n = 4,
            // OnEdge(1, 0, 1) and OnEdge(0, 1, 3) give the same vertex, so adjacent faces share
            // it.
            if (edge.from == y && edge.to == x) return first + (n_ - i - 1);
        }
        return x;  // not reached: every face side is an edge of the solid
    }

    // V(f, i, j): row i (0 at the apex) and point j (0 on the apex-second side, i on the apex-third side).
    int32_t At(int32_t f, int32_t i, int32_t j) const {
        const Face &face = solid_.faces[f];
        // Points on a side go to OnEdge, so only strictly inner points reach the last line. There
        // row i holds i - 1 points, after the (i - 1)(i - 2) / 2 of the rows above it.
        if (i == n_) return OnEdge(face.second, face.third, j);
        if (j == 0) return OnEdge(face.apex, face.second, i);
        if (j == i) return OnEdge(face.apex, face.third, i);
        return InnerBase(f) + (i - 1) * (i - 2) / 2 + (j - 1);
    }

private:
    const BaseSolid &solid_;
    int32_t n_;
};

Vector3 PositionOf(const Mesh *mesh, int32_t vertex) { return mesh->vertices[vertex].modelPosition; }

}  // namespace

extern "C" {

// A frequency below 1 describes no mesh and is refused, like the other counts.
KIRO_API Mesh *GeoSphereCreate(float radius, const Vector3 *scale, int32_t frequency, uint32_t color, int32_t base) {
    if (!IsPositive(radius) || base < GeoSphereTetrahedron || base > GeoSphereIcosahedron || frequency < 1)
        return nullptr;
    const BaseSolid &solid = kBaseSolids[base];
    const PrimitiveCount n = frequency;
    // A face splits into n * n triangles. In a closed triangle mesh of this kind the vertices
    // number half the faces plus 2: an icosahedron at n = 2 has 80 triangles and 42 vertices.
    const PrimitiveCount faceCells = PrimitiveCount(solid.faceCount) * n * n;
    Mesh *mesh = CreatePrimitiveMesh(faceCells / 2 + 2, faceCells, color);
    if (mesh == nullptr) return nullptr;
    const GeodesicLayout layout(solid, frequency);

    // The order is fixed: edge arcs read the corners back from the mesh, and the face rows read
    // the edge points.
    WriteBaseVertices(mesh, base, radius);
    for (int32_t e = 0; e < solid.edgeCount; ++e) {
        const Edge &edge = solid.edges[e];
        WriteArc(mesh, layout.EdgeBase() + e * (frequency - 1), PositionOf(mesh, edge.from), PositionOf(mesh, edge.to),
                 frequency);
    }
    for (int32_t f = 0; f < solid.faceCount; ++f) {
        // Row 1 has no inner point and row n lies on a base edge, so both are skipped. Row i gets
        // i - 1 points, stored consecutively from At(f, i, 1).
        for (int32_t i = 2; i < frequency; ++i) {
            WriteArc(mesh, layout.At(f, i, 1), PositionOf(mesh, layout.At(f, i, 0)),
                     PositionOf(mesh, layout.At(f, i, i)), i);
        }
    }

    int32_t polygon = 0;
    for (int32_t f = 0; f < solid.faceCount; ++f) {
        for (int32_t i = 0; i < frequency; ++i) {
            for (int32_t j = 0; j <= i; ++j) {
                SetMeshTriPolygon(mesh, polygon++, layout.At(f, i + 1, j + 1), layout.At(f, i + 1, j),
                                  layout.At(f, i, j), color, 0);
                // Row i has i + 1 triangles pointing to the apex and i inverted ones between them,
                // 2i + 1 in all, which sums to n * n. Both kinds turn the same way.
                if (j < i) {
                    SetMeshTriPolygon(mesh, polygon++, layout.At(f, i, j + 1), layout.At(f, i + 1, j + 1),
                                      layout.At(f, i, j), color, 0);
                }
            }
        }
    }

    // Scaling waits until here because the arcs assume ends of equal length, which an uneven scale
    // would break.
    const Vector3 s = PrimitiveScale(scale);
    for (int32_t v = 0; v < mesh->vertexCount; ++v) {
        const Vector3 p = PositionOf(mesh, v);
        SetMeshVertex(mesh, v, p.x * s.x, p.y * s.y, p.z * s.z);
    }

    mesh = FinishPrimitive(mesh, PrimitiveWord::GeoSphere, MeshKindRigid);
    if (mesh == nullptr) return nullptr;
    // Texture coordinates come after naming; without a mapper they stay at 0.
    UVMapper *mapper = CreateUVMapper(UVMapperSpherical, mesh, 1.0f, 1.0f, nullptr, 0, 0);
    if (mapper != nullptr) {
        ApplyUVMapper(mesh, mapper);
        DeleteUVMapper(mapper);
    }
    return mesh;
}

}  // extern "C"
