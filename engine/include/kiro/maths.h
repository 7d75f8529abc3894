/* Kiro engine: the shared vector, quaternion and matrix records. */
#ifndef KIRO_MATHS_H
#define KIRO_MATHS_H

#include "kiro/api.h"

typedef struct Vector3 {
    float x, y, z;
} Vector3;

/* Rotation quaternion; the identity is (0, 0, 0, 1). */
typedef struct Quaternion {
    float x, y, z, w;
} Quaternion;

/* Three rows of four floats: rotation in columns 0 to 2, translation in column 3. Applied as R p + t. */
typedef struct Matrix3x4 {
    float m[3][4];
} Matrix3x4;

KIRO_BEGIN_DECLS

KIRO_API void CreateMatrixFromTo(const Vector3 *from, const Vector3 *to, Matrix3x4 *out); /* rotation part turning unit vector from onto to; column 3 kept */

KIRO_END_DECLS

#endif /* KIRO_MATHS_H */
