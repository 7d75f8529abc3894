// Ray tests of the picking: against a bounding sphere and against one single-sided triangle.
#include "core/vector_maths.h"
#include "kiro/picking.h"

extern "C" {

// The direction is taken as unit length.
KIRO_API int32_t TestIntersectionRaySphere(Rayon *ray, const float *sphere) {
    const Vector3 centre = {sphere[0], sphere[1], sphere[2]};
    const Vector3 m = Sub(ray->origin, centre);
    const float w = Dot(m, m) - sphere[3] * sphere[3];
    if (!(w > 0.0f)) return 1;  // the origin lies inside or on the sphere
    const float b = Dot(m, ray->direction);
    if (!(b < 0.0f)) return 0;  // the sphere lies behind the origin
    return b * b - w >= 0.0f ? 1 : 0;
}

// Kept for the clients that call it: it has never computed a distance.
KIRO_API int32_t FindIntersectionRaySphere(Rayon *, const float *, float *out) {
    *out = 0.0f;
    return 1;
}

// Single-sided: a triangle seen from its back, or edge on, is not met. A meeting point behind the
// origin is reported with its negative t, which callers may rely on; the polygon picks refuse it.
KIRO_API int32_t FindIntersectionRayTriangle(Rayon *ray, Vector3 *p0, Vector3 *p1, Vector3 *p2, PickHit *out) {
    const Vector3 e1 = Sub(*p1, *p0);
    const Vector3 e2 = Sub(*p2, *p0);
    const Vector3 pv = Cross(ray->direction, e2);
    const float det = Dot(e1, pv);
    if (det - 0.000001f < 0.0f) return 0;
    const Vector3 s = Sub(ray->origin, *p0);
    const float u = Dot(s, pv);
    if (u < 0.0f || u > det) return 0;
    const Vector3 q = Cross(s, e1);
    const float v = Dot(ray->direction, q);
    if (v < 0.0f || u + v > det) return 0;
    const float k = 1.0f / det;
    const float t = Dot(e2, q) * k;
    out->t = t;
    out->u = u * k;
    out->v = v * k;
    return 1;
}

}  // extern "C"
