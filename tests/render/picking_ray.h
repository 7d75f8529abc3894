// The rays the picking tests cast.
#pragma once

#include "kiro/picking.h"

// A ray from origin along direction, as the picks take it.
inline Rayon MakeRay(Vector3 origin, Vector3 direction) {
    Rayon ray;
    ray.origin = origin;
    ray.direction = direction;
    return ray;
}
