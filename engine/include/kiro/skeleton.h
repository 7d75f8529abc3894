/* Kiro engine: bone skeletons and the skin weights of skinned meshes. */
#ifndef KIRO_SKELETON_H
#define KIRO_SKELETON_H

#include "kiro/types.h"

/* Characters of a bone name entry, terminator included. */
#define KIRO_BONE_NAME_SIZE 64

/* Bone flag bits. */
enum BoneFlags {
    BoneFlagRoot = 0x8000
};

/* One bone. Inside a skeleton's bone block each record is followed by its childCount unsigned 32-bit
 * child indices, padded with one unused index when the count is odd so that the next record stays
 * aligned for its pointers. */
struct Bone {
    uint16_t flags;    /* BoneFlags */
    int8_t parent;     /* parent index, -1 for none */
    int8_t childCount; /* at most 127 */
    Vector3 restPosition;
    Matrix3x4 restMatrix;     /* identity at creation */
    Matrix3x4 poseMatrix;     /* zero at creation; set by the bone setters */
    Matrix3x4 skinningMatrix; /* written by the scene pass every frame */
    BVSphere *sphere;
    QvObject *userObject;
};

/* One bone-name entry of a skeleton's name table. */
typedef struct BoneName {
    char text[KIRO_BONE_NAME_SIZE];
} BoneName;

struct Skeleton {
    uint16_t flags; /* bits 0-1 the transform state */
    int16_t boneCount;
    Bone *boneBlock;      /* the bones in index order, each followed by its child indices; bone 0 is the root */
    Bone **bones;         /* boneCount pointers into the block, by index */
    BoneName *names;      /* boneCount names, by index */
    int32_t blockSize;    /* bytes of the bone block */
    BVSphere *poseSphere; /* merged from the bones by the scene pass */
    uint32_t checksum;
    QvObject *userObject; /* set only by clients; DeleteScene keeps such a skeleton */
};

/* Per vertex of a skinned mesh; the vertex word's influence count says how many entries are used. */
struct SkinWeight {
    float weights[3];
    uint32_t boneIndices; /* index k in bits 8k to 8k + 7 */
};

KIRO_BEGIN_DECLS

KIRO_API Skeleton *CreateSkeleton(void);                                                                             /* no bones; in the skeleton registry; NULL when out of memory */
KIRO_API void DeleteSkeleton(Skeleton *skeleton);                                                                    /* out of every scene and the registry, then freed with its bones */
KIRO_API void SetSkeletonXFormState(Skeleton *skeleton, int32_t state);                                              /* 1 animated, any other value static */
KIRO_API int32_t GetSkeletonXFormState(Skeleton *skeleton);                                                          /* 1 when animated, else 0 */
KIRO_API void CalcSkeletonChecksum(Skeleton *skeleton);                                                              /* sum of flags, parent index and child count over the bones */
KIRO_API Bone *GetBonePointerByName(Skeleton *skeleton, const char *name);                                           /* the bone of that exact name, or NULL */
KIRO_API int8_t GetBoneIndexByName(Skeleton *skeleton, const char *name);                                            /* the bone's index, -1 when none has that name */
KIRO_API const uint32_t *GetBoneChildIndices(const Bone *bone);                                                      /* childCount indices of a skeleton's bone, NULL without children */
KIRO_API Bone *CreateBone(void);                                                                                     /* free-standing bone, identity rest; NULL when out of memory */
KIRO_API int32_t AttachBoneToSkeleton(Skeleton *skeleton, const char *parentName, Bone *bone, const char *boneName); /* copies and frees bone; 1, or 0 when refused */
KIRO_API void SetBoneRoot(Bone *bone);                                                                               /* marks the bone as the root */
KIRO_API void SetBoneQvObject(Bone *bone, QvObject *object);                                                         /* stores the user object */
KIRO_API QvObject *GetBoneQvObject(Bone *bone);                                                                      /* the user object */
KIRO_API void SetBoneOrientation(Bone *bone, const Quaternion *q, uint8_t flags);                                    /* pose rotation; flags bit 0 also the rest rotation */
KIRO_API void SetBonePosition(Bone *bone, const Vector3 *position, uint8_t flags);                                   /* pose translation; flags bit 0 also the rest position */
KIRO_API int32_t AssignSkeletonToMesh(Mesh *mesh, Skeleton *skeleton);                                               /* zeroed skin weights per vertex; 1, or 0 when out of memory */
KIRO_API void RemoveSkeletonFromMesh(Mesh *mesh);                                                                    /* unbinds the skeleton and frees the skin weights */

KIRO_END_DECLS

#endif /* KIRO_SKELETON_H */
