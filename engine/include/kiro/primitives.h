/* Kiro engine: generators of ready-to-draw meshes of common shapes. Each returns a new rigid mesh
   (normals, bounding box and sphere made, named from the shape and a counter), or NULL for refused
   arguments or exhausted memory. A NULL scale means (1, 1, 1). */
#ifndef KIRO_PRIMITIVES_H
#define KIRO_PRIMITIVES_H

#include "kiro/types.h"

/* Base solid of GeoSphereCreate. */
typedef enum GeoSphereBase {
    GeoSphereTetrahedron = 0,
    GeoSphereOctahedron = 1,
    GeoSphereIcosahedron = 2
} GeoSphereBase;

KIRO_BEGIN_DECLS

KIRO_API Mesh *BillboardCreate(float size, const Vector3 *scale, uint32_t color);                                                         /* square facing -z around the initial pivot; kind billboard */
KIRO_API Mesh *CubeCreate(float size, const Vector3 *scale, uint32_t color);                                                              /* cube around the initial pivot, one smoothing group per face */
KIRO_API Mesh *ChCubeCreate(float size, float radius, const Vector3 *scale, int32_t segments, uint32_t color);                            /* cube with rounded edges and corners */
KIRO_API Mesh *GridCreate(float size, const Vector3 *scale, int32_t rows, int32_t columns, uint32_t color);                               /* square grid in the plane z = 0 */
KIRO_API Mesh *DiskCreate(float radius, const Vector3 *scale, int32_t segments, uint32_t color);                                          /* disk in the plane z = 0 */
KIRO_API Mesh *RingCreate(float outerRadius, float innerRadius, const Vector3 *scale, int32_t segments, uint32_t color);                  /* flat ring in the plane z = 0 */
KIRO_API Mesh *SphereCreate(float radius, const Vector3 *scale, int32_t bands, int32_t segments, uint32_t color);                         /* latitude-longitude sphere around y */
KIRO_API Mesh *HemisphereCreate(float radius, const Vector3 *scale, int32_t bands, int32_t segments, uint32_t color, int32_t open);       /* upper half; open 0 closes the base */
KIRO_API Mesh *GeoSphereCreate(float radius, const Vector3 *scale, int32_t frequency, uint32_t color, int32_t base);                      /* geodesic sphere; base a GeoSphereBase */
KIRO_API Mesh *CylinderCreate(float bottomRadius, float topRadius, float height, const Vector3 *scale, int32_t segments, uint32_t color); /* capped cylinder or cone around y */
KIRO_API Mesh *TubeCreate(float radius1, float radius2, float height, const Vector3 *scale, int32_t segments, uint32_t color);            /* thick-walled pipe around y */
KIRO_API Mesh *TorusCreate(float majorRadius, float minorRadius, const Vector3 *scale, int32_t sides, int32_t rings, uint32_t color);     /* ring torus around y */

KIRO_END_DECLS

#endif /* KIRO_PRIMITIVES_H */
