/* Kiro engine: texture-coordinate generators that project a mesh's vertices (planar, box, spherical,
   cylindrical), and the point transform they place their projection with. */
#ifndef KIRO_UVMAPPER_H
#define KIRO_UVMAPPER_H

#include "kiro/types.h"

/* Projection of a mapper: the low four bits of its type word. */
typedef enum UVMapperType {
    UVMapperPlanar = 1,     /* along the matrix's z axis onto its x-y plane */
    UVMapperBox = 2,        /* each polygon onto the plane facing its dominant normal axis */
    UVMapperSpherical = 4,  /* longitude and latitude around the matrix's z axis */
    UVMapperCylindrical = 8 /* angle around and height along the matrix's y axis, planar caps */
} UVMapperType;

/* Option bits of the type word. */
enum UVMapperOptions {
    UVMapperTypeMask = 0xF,
    UVMapperFlipU = 0x100, /* u becomes 1 - u */
    UVMapperFlipV = 0x200  /* v becomes 1 - v */
};

struct UVMapper {
    uint32_t type;    /* UVMapperType plus UVMapperFlipU and UVMapperFlipV */
    Mesh *mesh;       /* the mesh it was made for; kept, not read when applying */
    float tileU;      /* factor on every u after mirroring (1 = one copy of the texture) */
    float tileV;      /* factor on every v after mirroring */
    Matrix3x4 matrix; /* placement: every position p is projected as matrix x (p, 1) */
    uint32_t spare;   /* 0 */
};

KIRO_BEGIN_DECLS

KIRO_API UVMapper *CreateUVMapper(int32_t type, Mesh *mesh, float tileU, float tileV, const Matrix3x4 *matrix, int32_t flipU, int32_t flipV);    /* NULL matrix: identity; flips on when 1 */
KIRO_API void ApplyUVMapper(Mesh *mesh, const UVMapper *mapper);                                                                                 /* writes UV set 0 of every polygon corner */
KIRO_API void DeleteUVMapper(UVMapper *mapper);                                                                                                  /* frees the record; NULL is ignored */
KIRO_API void CreateAndApplyUVMapper(int32_t type, Mesh *mesh, float tileU, float tileV, const Matrix3x4 *matrix, int32_t flipU, int32_t flipV); /* has no effect */
KIRO_API void TransformPointByMatrix(const Matrix3x4 *matrix, Vector3 *point);                                                                   /* point = matrix x (point, 1), in place */

KIRO_END_DECLS

#endif /* KIRO_UVMAPPER_H */
