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
    uint16_t flags;           /* BoneFlags */
    int8_t parent;            /* parent index, -1 for none */
    int8_t childCount;        /* at most 127 */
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
    uint16_t flags;          /* bits 0-1 the transform state */
    int16_t boneCount;
    Bone *boneBlock;         /* the bones in index order, each followed by its child indices; bone 0 is the root */
    Bone **bones;            /* boneCount pointers into the block, by index */
    BoneName *names;         /* boneCount names, by index */
    int32_t blockSize;       /* bytes of the bone block */
    BVSphere *poseSphere;    /* merged from the bones by the scene pass */
    uint32_t checksum;
    QvObject *userObject;    /* set only by clients; DeleteScene keeps such a skeleton */
};

/* Per vertex of a skinned mesh; the vertex word's influence count says how many entries are used. */
struct SkinWeight {
    float weights[3];
    uint32_t boneIndices;    /* index k in bits 8k to 8k + 7 */
};

#endif /* KIRO_SKELETON_H */
