// Box primitives: the cube and the cube with rounded edges and corners.
#include "core/box_layout.h"
#include "core/mesh_placement.h"
#include "core/primitive_build.h"
#include "kiro/primitives.h"

namespace {

// Vertex numbering of the chamfered cube. The front half (z < 0) holds the four flat-face corners
// 0 to 3, then S rings of four quarter arcs with S + 1 points each; the back half repeats it from H.
struct ChamferLayout {
    int32_t segments;
    int32_t half;  // H, the first vertex of the back half

    int32_t Front(int32_t ring, int32_t arc, int32_t point) const {
        return 4 + (ring - 1) * 4 * (segments + 1) + (arc - 1) * (segments + 1) + point;
    }
    int32_t Back(int32_t ring, int32_t arc, int32_t point) const { return half + Front(ring, arc, point); }
};

// Signs of the quarter arcs in (x, y): point p of arc a lies at
// (xCorner * i/2 + xSign * c cos(psi), yCorner * i/2 + ySign * c sin(psi)), psi from psiStart by psiStep.
struct ArcShape {
    float xCorner, xSign, yCorner, ySign;
    float psiStart, psiDirection;
};
constexpr ArcShape kArcs[4] = {
    {-1.0f, 1.0f, 1.0f, 1.0f, 180.0f, -1.0f},
    {1.0f, -1.0f, 1.0f, 1.0f, 90.0f, 1.0f},
    {1.0f, -1.0f, -1.0f, -1.0f, 180.0f, -1.0f},
    {-1.0f, 1.0f, -1.0f, -1.0f, 90.0f, 1.0f},
};

// Writes polygons in order, either as given (front half) or with every polygon's corners reversed and
// the flat-face corners moved to the back half (back half).
class ChamferWriter {
public:
    ChamferWriter(Mesh *mesh, uint32_t color, int32_t firstPolygon) : mesh_(mesh), color_(color), next_(firstPolygon) {}
    void Triangle(int32_t a, int32_t b, int32_t c, bool reversed) {
        if (reversed) SetMeshTriPolygon(mesh_, next_, c, b, a, color_, 0);
        else SetMeshTriPolygon(mesh_, next_, a, b, c, color_, 0);
        next_ += 1;
    }
    void Quad(int32_t a, int32_t b, int32_t c, int32_t d, bool reversed) {
        if (reversed) SetMeshQuadPolygon(mesh_, next_, d, c, b, a, color_, 0);
        else SetMeshQuadPolygon(mesh_, next_, a, b, c, d, color_, 0);
        next_ += 2;
    }

private:
    Mesh *mesh_;
    uint32_t color_;
    int32_t next_;
};

// Corner fans, edge strips and ring bands of one half.
void WriteChamferHalf(ChamferWriter &out, const ChamferLayout &layout, bool back) {
    const int32_t S = layout.segments;
    const int32_t cornerBase = back ? layout.half : 0;
    auto ring = [&](int32_t k, int32_t a, int32_t p) { return back ? layout.Back(k, a, p) : layout.Front(k, a, p); };
    for (int32_t t = 0; t < S; ++t) {
        for (int32_t a = 1; a <= 4; ++a) out.Triangle(cornerBase + a - 1, ring(1, a, t), ring(1, a, t + 1), back);
    }
    for (int32_t a = 1; a <= 4; ++a) {
        const int32_t nextArc = a == 4 ? 1 : a + 1;
        out.Quad(cornerBase + a - 1, ring(1, a, S), ring(1, nextArc, 0), cornerBase + nextArc - 1, back);
    }
    for (int32_t k = 1; k < S; ++k) {
        for (int32_t t = 0; t < S; ++t) {
            for (int32_t a = 1; a <= 4; ++a) {
                out.Quad(ring(k, a, t), ring(k + 1, a, t), ring(k + 1, a, t + 1), ring(k, a, t + 1), back);
            }
        }
        for (int32_t a = 1; a <= 4; ++a) {
            const int32_t nextArc = a == 4 ? 1 : a + 1;
            out.Quad(ring(k, a, S), ring(k + 1, a, S), ring(k + 1, nextArc, 0), ring(k, nextArc, 0), back);
        }
    }
}

}  // namespace

extern "C" {

// The cube follows the bounding box layout, one smoothing group per face so that it shades flat.
KIRO_API Mesh *CubeCreate(float size, const Vector3 *scale, uint32_t color) {
    if (!IsPositive(size)) return nullptr;
    Mesh *mesh = CreatePrimitiveMesh(8, 12, color);
    if (mesh == nullptr) return nullptr;
    const Vector3 s = PrimitiveScale(scale);
    const Vector3 pivot = GetMeshInitialPivot();
    const float h = size * 0.5f;
    const Vector3 low{-h * s.x + pivot.x, -h * s.y + pivot.y, -h * s.z + pivot.z};
    const Vector3 high{h * s.x + pivot.x, h * s.y + pivot.y, h * s.z + pivot.z};
    for (int32_t i = 0; i < 8; ++i) {
        const BoxCorner &corner = kBoxCorners[i];
        SetMeshVertex(mesh, i, corner.highX ? high.x : low.x, corner.highY ? high.y : low.y,
                      corner.highZ ? high.z : low.z);
    }
    for (const BoxFace &face : kBoxFaces) {
        SetMeshQuadPolygon(mesh, face.firstPolygon, face.a, face.b, face.c, face.d, color, face.smoothingGroup);
        SetMeshQuadTexCoords(mesh, face.firstPolygon, 0, 0, 1, 0, 1, 1, 0, 1);
    }
    return FinishPrimitive(mesh, PrimitiveWord::Cube, MeshKindRigid);
}

// Only the six flat faces are textured: under a textured material the rounded parts draw untextured.
KIRO_API Mesh *ChCubeCreate(float size, float radius, const Vector3 *scale, int32_t segments, uint32_t color) {
    if (!IsPositive(size) || segments <= 0 || !IsPositive(radius) || !IsPositive(size - 2.0f * radius)) return nullptr;
    const PrimitiveCount S = segments;
    Mesh *mesh = CreatePrimitiveMesh(8 * S * (S + 1) + 8, 16 * S * (S + 1) + 12, color);
    if (mesh == nullptr) return nullptr;
    const Vector3 s = PrimitiveScale(scale);
    const ChamferLayout layout{segments, 4 * segments * (segments + 1) + 4};
    const float inner = size - 2.0f * radius;
    const float hi = inner * 0.5f;  // half the flat edge
    const float hs = size * 0.5f;

    auto put = [&](int32_t index, float x, float y, float z) { SetMeshVertex(mesh, index, x * s.x, y * s.y, z * s.z); };
    const float cornerX[4] = {-hi, hi, hi, -hi};
    const float cornerY[4] = {hi, hi, -hi, -hi};
    for (int32_t n = 0; n < 4; ++n) {
        put(n, cornerX[n], cornerY[n], -hs);
        put(layout.half + n, cornerX[n], cornerY[n], hs);
    }

    const float step = 90.0f / static_cast<float>(segments);
    float phi = 90.0f;
    for (int32_t k = 1; k <= segments; ++k) {
        phi -= step;
        const float c = radius * CosDegrees(phi);
        const float zf = -hi - radius * SinDegrees(phi);
        for (int32_t a = 1; a <= 4; ++a) {
            const ArcShape &arc = kArcs[a - 1];
            float psi = arc.psiStart;
            for (int32_t p = 0; p <= segments; ++p, psi += arc.psiDirection * step) {
                const float x = arc.xCorner * hi + arc.xSign * c * CosDegrees(psi);
                const float y = arc.yCorner * hi + arc.ySign * c * SinDegrees(psi);
                put(layout.Front(k, a, p), x, y, zf);
                put(layout.Back(k, a, p), x, y, -zf);
            }
        }
    }

    const int32_t S32 = segments;
    struct FlatFace {
        int32_t a, b, c, d;
        float uv[8];
    };
    const FlatFace flats[6] = {
        {0, 1, 2, 3, {0, 0, 1, 0, 1, 1, 0, 1}},
        {layout.Front(S32, 2, S32),
         layout.Back(S32, 2, S32),
         layout.Back(S32, 3, 0),
         layout.Front(S32, 3, 0),
         {0, 0, 1, 0, 1, 1, 0, 1}},
        {layout.half + 3, layout.half + 2, layout.half + 1, layout.half, {0, 1, 1, 1, 1, 0, 0, 0}},
        {layout.Front(S32, 4, S32),
         layout.Back(S32, 4, S32),
         layout.Back(S32, 1, 0),
         layout.Front(S32, 1, 0),
         {0, 1, 1, 1, 1, 0, 0, 0}},
        {layout.Front(S32, 1, S32),
         layout.Back(S32, 1, S32),
         layout.Back(S32, 2, 0),
         layout.Front(S32, 2, 0),
         {0, 1, 0, 0, 1, 0, 1, 1}},
        {layout.Front(S32, 3, S32),
         layout.Back(S32, 3, S32),
         layout.Back(S32, 4, 0),
         layout.Front(S32, 4, 0),
         {1, 0, 1, 1, 0, 1, 0, 0}},
    };
    for (int32_t f = 0; f < 6; ++f) {
        const FlatFace &face = flats[f];
        SetMeshQuadPolygon(mesh, 2 * f, face.a, face.b, face.c, face.d, color, 0);
        const float *t = face.uv;
        SetMeshQuadTexCoords(mesh, 2 * f, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]);
    }

    ChamferWriter out(mesh, color, 12);
    WriteChamferHalf(out, layout, false);
    WriteChamferHalf(out, layout, true);
    for (int32_t a = 1; a <= 4; ++a) {
        for (int32_t t = 0; t < S32; ++t) {
            out.Quad(layout.Front(S32, a, t), layout.Back(S32, a, t), layout.Back(S32, a, t + 1),
                     layout.Front(S32, a, t + 1), false);
        }
    }
    return FinishPrimitive(mesh, PrimitiveWord::Cube, MeshKindRigid);
}

}  // extern "C"
