// Skin weights: the Physique or Skin modifier of a mesh node read into at most three bone influences per
// vertex, bound to the preview mesh (mode 1) or written as the MSH chunk's skin block (mode 0).
#pragma once

#include <cstdint>

#include <max.h>
#include <modstack.h>

#include "scene/records.h"

// Links of one vertex held while they are sorted; a vertex with more keeps its first ones.
constexpr int kMaxSkinLinks = 32;
// Longest root-bone name of a skin block.
constexpr int kSkinRootNameLength = 64;
// Bone index byte of a slot without a bone.
constexpr uint8_t kNoSkinBone = 0xFF;

// One vertex's record, the layout of the engine's SkinWeight: three weights, then bone index bytes of
// the three slots and a fourth byte that is always 0xFF.
struct SkinRecord {
    float weights[3];
    uint8_t bones[4];
};

// The vertex's links (bone index, weight) reduced to its record: the strongest first, among equal
// weights the later link first; the three kept are scaled to sum 1 when their sum is positive.
SkinRecord SelectSkinLinks(const uint8_t *bones, const float *weights, int count);

// The root bone of the skeleton a bone belongs to: the Biped body, or the top bone of its chain (under
// the scene root or under a node that is no bone). Null for a node that is no bone.
INode *FindBoneRoot(INode *bone);

// The node's first Physique modifier, else (where the build knows it) its first Skin modifier; null
// when it has neither.
Modifier *FindSkinModifier(INode *node);

// Reads the node's skin modifier: mode 1 binds the preview mesh (the record's engine object) to the
// main scene's skeleton and fills its skin weights, mode 0 writes the skin block at the output file's
// position, for the host mesh being converted. 1 when done; 0, with nothing bound or written, when the
// node has no skin modifier, the modifier cannot be read, the counts differ or no skeleton is found.
int32_t ExportSkin(NodeRecord *record, int32_t mode);
int32_t ExportPhysiqueWeights(NodeRecord *record, Modifier *physique, int32_t mode);
int32_t ExportSkinWeights(NodeRecord *record, Modifier *skin, int32_t mode);

// Marks the record NODE_SKINNED when its skin would bind the preview mesh (ExportSkin in mode 1 on the node's
// mesh, against the main scene's skeletons), else clears the mark; nothing is bound, written or logged. The
// preview build marks every mesh before it converts any, so that no link is read before the mark is known.
void MarkSkinnedMesh(NodeRecord *record);

// The root bone of the skeleton that the node's vertex 0 uses, or null.
INode *FindSkinBones(NodeRecord *record, int32_t mode);
INode *FindPhysiqueRootBone(NodeRecord *record, Modifier *physique);
INode *FindSkinRootBone(NodeRecord *record, Modifier *skin);
