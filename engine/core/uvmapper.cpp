// UV mapper records and the point transform that places their projection.
#include "kiro/uvmapper.h"
#include "kiro/memory.h"

namespace {

constexpr Matrix3x4 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};

}  // namespace

extern "C" {

KIRO_API UVMapper *CreateUVMapper(int32_t type, Mesh *mesh, float tileU, float tileV, const Matrix3x4 *matrix,
                                  int32_t flipU, int32_t flipV) {
    UVMapper *mapper = static_cast<UVMapper *>(AllocateMemory(sizeof(UVMapper)));
    if (mapper == nullptr) return nullptr;
    mapper->type = static_cast<uint32_t>(type) & UVMapperTypeMask;
    if (flipU == 1) mapper->type |= UVMapperFlipU;
    if (flipV == 1) mapper->type |= UVMapperFlipV;
    mapper->mesh = mesh;
    mapper->tileU = tileU;
    mapper->tileV = tileV;
    mapper->matrix = matrix != nullptr ? *matrix : kIdentity;
    mapper->spare = 0;
    return mapper;
}

KIRO_API void DeleteUVMapper(UVMapper *mapper) {
    if (mapper != nullptr) FreeMemory(mapper);
}

// Kept for clients of the interface; mappers are made with CreateUVMapper and applied with ApplyUVMapper.
KIRO_API void CreateAndApplyUVMapper(int32_t, Mesh *, float, float, const Matrix3x4 *, int32_t, int32_t) {}

KIRO_API void TransformPointByMatrix(const Matrix3x4 *matrix, Vector3 *point) {
    const float x = point->x, y = point->y, z = point->z;
    const float(*m)[4] = matrix->m;
    point->x = m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3];
    point->y = m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3];
    point->z = m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3];
}

}  // extern "C"
