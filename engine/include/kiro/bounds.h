/* Kiro engine: bounding spheres of meshes, skeletons and bones. */
#ifndef KIRO_BOUNDS_H
#define KIRO_BOUNDS_H

#include "kiro/types.h"

struct BVSphere {
    uint16_t flags;      /* zero at creation; not read by the engine */
    uint16_t reserved;   /* second word: zero at creation; not read by the engine */
    Vector3 centre;      /* in the coordinates of the points it bounds (model space for a mesh) */
    float radius;        /* 0 around a single point or for a fresh sphere */
};

#endif /* KIRO_BOUNDS_H */
