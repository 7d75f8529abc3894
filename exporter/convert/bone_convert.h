// Bones and skeletons: a host bone becomes a bone of an engine skeleton (preview) or a BON chunk
// (file), and each engine skeleton gets a bone mesh that draws its segments.
#pragma once

#include <cstdint>
#include <vector>

#include <max.h>

#include "engine_access.h"

struct NodeRecord;

// Set by the first root bone exported in either mode and never cleared while the plug-in is loaded:
// from then on a non-root bone's rotation is taken relative to its host parent.
extern int32_t RootBoneSeen;
// The bone index of the last bone written to the skeleton being written (file mode).
extern int32_t BoneCounter;

// A bone's pose as the files and the engine store it: position (x, z, y), rotation (x, z, y, w).
struct BonePose {
    Vector3 position;
    Quaternion rotation;
};

// The bone's pose at t: its node transform without scale, decomposed. With relative set (and a host
// parent) the rotation is that of the transform relative to the parent's, also without scale.
BonePose SampleBonePose(INode *node, TimeValue t, bool relative);

// The pose of a bone at time 0 as the motion sampler sees it: relative to its host parent for a
// non-root bone once a root bone was seen.
BonePose BoneStartPose(INode *node, bool root);
// The rest pose of a bone: the start pose with its rotation through the Euler round trip the files
// and the engine bone carry.
BonePose BoneRestPose(INode *node, bool root);

// 1 when the record's bone starts a skeleton in ExportBone: the Biped body, a bone under the scene
// root, or a bone whose parent is no bone (a bone under a dummy). 0 for any other bone; -1, after the
// "Bones Error" box, for a non-root bone whose record has no parent node.
int32_t DecideBoneRoot(NodeRecord *record);
// True when the record's bone starts a skeleton by the rule above; false for any other bone and for a
// non-root bone without a parent node. Shows nothing.
bool StartsSkeleton(const NodeRecord *record);

// The ticked bone records by skeleton: one entry per skeleton, its root first and then its other bones
// in table order; skeletons in the order of their roots. A skeleton's bones are exported together
// this way, in both modes, so that a bone under a dummy inside a rig (a skeleton of its own) never
// splits the rig's bones and every bone is numbered in the skeleton it belongs to. A bone whose parent
// bone has no record stands alone, after the skeletons.
std::vector<std::vector<NodeRecord *>> BonesBySkeleton();

// Mode 1 (preview): builds the bone into the current skeleton of the main scene (a root bone starts
// a new one) and creates its key track; mode 0 (file): writes its BON chunk at the output file's
// position, with its key block when BoneKeysWanted. 1 when built or written, 0 on the two errors.
int32_t ExportBone(NodeRecord *record, int32_t mode);

// The skeleton's bone mesh, skinned to it and assigned to the preview's bones scene: six vertices
// and eight triangles for every bone but the root. Null for a skeleton of fewer than two bones or
// when the engine refuses the mesh (nothing is left behind then).
EngineMesh *CreateBoneMeshes(Skeleton *skeleton);

// The skeleton's bones pointer for the record's name (cut as the engine keeps names), or null.
Bone *FindSkeletonBone(Skeleton *skeleton, const char *name);
// The engine's form of a bone name: at most KIRO_BONE_NAME_SIZE - 1 characters, terminated.
struct EngineBoneName {
    char text[KIRO_BONE_NAME_SIZE];
};
EngineBoneName MakeEngineBoneName(const char *name);
