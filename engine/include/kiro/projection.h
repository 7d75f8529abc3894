/* Kiro engine: camera helpers for clients: projecting and unprojecting points, pick rays, look-at matrices. */
#ifndef KIRO_PROJECTION_H
#define KIRO_PROJECTION_H

#include "kiro/types.h"

/* A pick ray: where it starts and its unit direction. */
struct Rayon {
    Vector3 origin;
    Vector3 direction;
};

KIRO_BEGIN_DECLS

KIRO_API uint32_t ProjectOneVertex(float *out, float *in, const float *centre, float xmax, float ymax, int32_t *rect, float focal); /* camera point to screen (in z += focal); outcodes 16-128, rect grown */
KIRO_API void UnTransformOneVertex(float *out, const float *screen, Viewport *viewport, Camera *camera);                            /* screen point back to a world point */
KIRO_API void CreateRayonFromMouse(Rayon *ray, const float *screen, Viewport *viewport, Camera *camera);                            /* ray from the eye through a screen point */
KIRO_API void CreateLookAtMatrix(const float *eye, const float *target, Matrix3x4 *out);                                            /* look-at rotation (row 2 from target toward eye), translation eye */

KIRO_END_DECLS

#endif /* KIRO_PROJECTION_H */
