/* Kiro engine: what lies under a screen point: meshes and triangles met by a pick ray, and ray tests. */
#ifndef KIRO_PICKING_H
#define KIRO_PICKING_H

#include "kiro/projection.h"
#include "kiro/types.h"

/* One triangle met by a pick ray. */
typedef struct PickHit {
    Mesh *mesh;
    int32_t polygonIndex;
    float t; /* distance along the ray in the mesh's model space */
    float u; /* barycentric weights from FindIntersectionRayTriangle; texel coordinates from the polygon picks */
    float v;
} PickHit;

KIRO_BEGIN_DECLS

KIRO_API Mesh *PickSceneMesh(Scene *scene, Rayon *ray);                                                        /* nearest pickable mesh whose sphere the ray meets, or NULL (also for a record CreateScene did not make) */
KIRO_API PickHit *PickSceneMeshPolygon(Scene *scene, Rayon *ray);                                              /* nearest triangle hit with its texel, or NULL */
KIRO_API PickHit *PickMeshPolygon(Scene *scene, Mesh *target, Rayon *ray);                                     /* the nearest hit when it lies on target, else NULL */
KIRO_API int32_t TestIntersectionRaySphere(Rayon *ray, const float *sphere);                                   /* 1 when the ray meets the sphere (x, y, z, radius) */
KIRO_API int32_t FindIntersectionRaySphere(Rayon *ray, const float *sphere, float *out);                       /* 1; writes 0 to out and tests nothing */
KIRO_API int32_t FindIntersectionRayTriangle(Rayon *ray, Vector3 *p0, Vector3 *p1, Vector3 *p2, PickHit *out); /* 1 on a front-side hit (t < 0 behind the origin) */

KIRO_END_DECLS

#endif /* KIRO_PICKING_H */
