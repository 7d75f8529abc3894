// ExportBone in its two modes: the root decision, the rest pose, engine skeletons and BON chunks.
#include "convert/bone_convert.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include <decomp.h>
#include <windows.h>

#include "convert/bone_motion.h"
#include "format/file_frame.h"
#include "scene/bone_tests.h"
#include "scene/names.h"
#include "scene/record_tables.h"
#include "state/exporter_utility.h"

int32_t RootBoneSeen = 0;
int32_t BoneCounter = 0;

namespace {

constexpr uint32_t kRootBoneFlags = 0x3;
constexpr uint32_t kKeyBlockFollows = 0x80000000u;
constexpr uint32_t kNoParentLink = 0xFFFFFFFFu;
constexpr size_t kFileNameLength = 64;  // a BON chunk keeps this many bytes of a name

Matrix3 UnscaledNodeTM(INode *node, TimeValue t) {
    Matrix3 tm = node->GetNodeTM(t);
    tm.NoScale();
    return tm;
}

// The sanitised name of the host parent, as the parent's own record carries it.
const char *ParentBoneName(NodeRecord *record) {
    if (NodeRecord *parent = theExporterUtility.FindNodeRecord(record->parent)) return parent->name;
    return SanitizeName(record->parent->GetName());
}

// A hash and a value of this file's own, so that the map's code is not exported from the module.
struct RecordKeyHash {
    size_t operator()(const NodeRecord *record) const noexcept { return std::hash<const void *>{}(record); }
};
struct SkeletonEntry {
    size_t index;  // in the list of skeletons
};

// A bone the skeleton did not take is not used again.
void ReleaseRefusedBone(Bone *bone) {
    DeleteBVSphere(bone->sphere);
    FreeMemory(bone);
}

// A new engine bone at the rest pose; null when memory is short.
Bone *MakeRestBone(const BonePose &pose) {
    Bone *bone = CreateBone();
    if (bone == nullptr) return nullptr;
    SetBoneOrientation(bone, &pose.rotation, 1);
    SetBonePosition(bone, &pose.position, 1);
    return bone;
}

// The bone's key track, appended to the bone track list. It starts from the pose the sampler finds
// at time 0, not from the rest pose: the Euler round trip may move the rotation by a rounding step,
// and a bone that never moves would then get a key. Like the sampler it takes the root decision, so a
// bone under a dummy, written as a root with its world pose, is keyed in the world too.
void AddBoneTrack(NodeRecord *record) {
    const bool root = StartsSkeleton(record);
    const BonePose pose = BoneStartPose(record->node, root);
    KeyTrack *track = CreateKeyTrack(record);
    if (track == nullptr) return;
    track->position = pose.position;
    track->rotation = pose.rotation;
    track->lastSampleTime = 0;
    AddListElement(&theExporterUtility.boneTracks, track);
}

void Remember(NodeRecord *record, void *engineObject, const BonePose &pose) {
    record->engineObject = engineObject;
    record->position = pose.position;
    record->rotation = pose.rotation;
}

int32_t ExportPreviewRoot(NodeRecord *record) {
    ExportContext &context = theExporterUtility.context;
    const EngineBoneName name = MakeEngineBoneName(record->name);
    Skeleton *existing = context.mainScene != nullptr ? SearchSkeletonByName(context.mainScene, name.text) : nullptr;
    context.currentSkeleton = existing;
    if (existing != nullptr) {
        // The skeleton's other bones go to the existing skeleton; the record names it too, so that
        // nothing later looks its bone up in no skeleton.
        record->engineObject = existing;
        MessageBoxA(nullptr, "Skeleton already referenced in this scene ...", "Skeleton Error", MB_ICONSTOP);
        return 0;
    }
    Skeleton *skeleton = CreateSkeleton();
    context.currentSkeleton = skeleton;
    if (skeleton == nullptr) return 0;
    if (context.mainScene != nullptr) AssignSkeletonToScene(context.mainScene, skeleton);
    RootBoneSeen = 1;
    SetSkeletonXFormState(skeleton, 1);

    const BonePose pose = BoneRestPose(record->node, true);
    if (Bone *bone = MakeRestBone(pose)) {
        SetBoneRoot(bone);
        if (!AttachBoneToSkeleton(skeleton, nullptr, bone, name.text)) ReleaseRefusedBone(bone);
    }
    Remember(record, skeleton, pose);
    AddBoneTrack(record);
    return 1;
}

int32_t ExportPreviewChild(NodeRecord *record) {
    Skeleton *skeleton = theExporterUtility.context.currentSkeleton;
    const BonePose pose = BoneRestPose(record->node, false);
    if (Bone *bone = MakeRestBone(pose)) {
        // Without a current skeleton (no root bone built yet, or none could be made) the bone is left
        // out as one whose parent is missing.
        const EngineBoneName name = MakeEngineBoneName(record->name);
        const EngineBoneName parent = MakeEngineBoneName(ParentBoneName(record));
        if (skeleton == nullptr || !AttachBoneToSkeleton(skeleton, parent.text, bone, name.text)) {
            ReleaseRefusedBone(bone);
        }
    }
    Remember(record, skeleton, pose);
    AddBoneTrack(record);
    return 1;
}

void WriteBoneChunk(NodeRecord *record, bool root) {
    OutputFile &file = theExporterUtility.context.outputFile;
    ObjectHeader header;
    if (root) {
        BoneCounter = 0;
        record->boneIndex = 0;
        header.flags = kRootBoneFlags;
        header.link = kNoParentLink;
    } else {
        BoneCounter += 1;
        record->boneIndex = BoneCounter;
        // The parent's own record: a name search could meet another node of that name (letter case
        // aside), a mesh "a1" for the bone "A1".
        const NodeRecord *parent = theExporterUtility.FindNodeRecord(record->parent);
        header.link = parent != nullptr ? static_cast<uint32_t>(parent->boneIndex) : kNoParentLink;
    }
    header.nodeIndex = static_cast<uint16_t>(record->boneIndex);
    const ChunkStart chunk = BeginChunk(file, Tag::BON, &header);
    if (root) RootBoneSeen = 1;

    const BonePose pose = BoneRestPose(record->node, root);
    WriteF32(file, pose.position.x);
    WriteF32(file, pose.position.y);
    WriteF32(file, pose.position.z);
    WriteF32(file, pose.rotation.x);
    WriteF32(file, pose.rotation.y);
    WriteF32(file, pose.rotation.z);
    WriteF32(file, pose.rotation.w);
    const size_t length = std::min(std::strlen(record->name), kFileNameLength);
    WriteU8(file, static_cast<uint8_t>(length));
    WriteBytes(file, record->name, length);

    if (theExporterUtility.BoneKeysWanted && ExportBoneKeys(FindBoneTrack(record), 0) != 0) {
        header.flags |= kKeyBlockFollows;
    }
    EndChunk(file, chunk, &header);
}

}  // namespace

EngineBoneName MakeEngineBoneName(const char *name) {
    EngineBoneName cut{};
    if (name != nullptr) std::memcpy(cut.text, name, strnlen(name, sizeof cut.text - 1));
    return cut;
}

Bone *FindSkeletonBone(Skeleton *skeleton, const char *name) {
    if (skeleton == nullptr) return nullptr;
    return GetBonePointerByName(skeleton, MakeEngineBoneName(name).text);
}

BonePose SampleBonePose(INode *node, TimeValue t, bool relative) {
    Matrix3 tm = UnscaledNodeTM(node, t);
    AffineParts world;
    decomp_affine(tm, &world);
    Quat q = world.q;
    if (relative && node->GetParentNode() != nullptr) {
        AffineParts local;
        decomp_affine(tm * Inverse(UnscaledNodeTM(node->GetParentNode(), t)), &local);
        q = local.q;
    }
    BonePose pose;
    pose.position = Vector3{world.t.x, world.t.z, world.t.y};
    pose.rotation = Quaternion{q.x, q.z, q.y, q.w};
    return pose;
}

BonePose BoneStartPose(INode *node, bool root) { return SampleBonePose(node, 0, !root && RootBoneSeen != 0); }

BonePose BoneRestPose(INode *node, bool root) {
    BonePose pose = BoneStartPose(node, root);
    // Back to the host's order for the round trip, then stored again.
    Quat q(pose.rotation.x, pose.rotation.z, pose.rotation.y, pose.rotation.w);
    float angles[3];
    QuatToEuler(q, angles);
    EulerToQuat(angles, q);
    pose.rotation = Quaternion{q.x, q.z, q.y, q.w};
    return pose;
}

bool StartsSkeleton(const NodeRecord *record) {
    if (IsRootBoneNode(record->node)) return true;
    return record->parent != nullptr && !IsBoneNode(record->parent);
}

std::vector<std::vector<NodeRecord *>> BonesBySkeleton() {
    ExporterUtility &u = theExporterUtility;
    std::vector<std::vector<NodeRecord *>> skeletons;
    std::vector<NodeRecord *> strays;
    // The walk records a parent before its children, so a bone's parent bone already has its entry.
    std::unordered_map<const NodeRecord *, SkeletonEntry, RecordKeyHash> entryOf;
    for (int i = 0; i < u.nodes.Count(); ++i) {
        NodeRecord *record = u.nodes[i];
        const uint32_t kind = record->kindFlags & NODE_KIND_MASK;
        if ((record->kindFlags & NODE_EXPORT) == 0 || (kind != NODE_ROOT_BONE && kind != NODE_BONE)) continue;
        if (StartsSkeleton(record)) {
            entryOf.emplace(record, SkeletonEntry{skeletons.size()});
            skeletons.push_back({record});
            continue;
        }
        const NodeRecord *parent = record->parent != nullptr ? u.FindNodeRecord(record->parent) : nullptr;
        const auto found = parent != nullptr ? entryOf.find(parent) : entryOf.end();
        if (found == entryOf.end()) {
            strays.push_back(record);
            continue;
        }
        entryOf.emplace(record, found->second);
        skeletons[found->second.index].push_back(record);
    }
    for (NodeRecord *record : strays) skeletons.push_back({record});
    return skeletons;
}

int32_t DecideBoneRoot(NodeRecord *record) {
    if (StartsSkeleton(record)) return 1;
    if (record->parent == nullptr) {
        MessageBoxA(nullptr, "Bone not ROOT without parent !!!", "Bones Error", MB_OK);
        return -1;
    }
    return 0;
}

int32_t ExportBone(NodeRecord *record, int32_t mode) {
    if (record == nullptr || record->node == nullptr) return 0;
    const int32_t root = DecideBoneRoot(record);
    if (root < 0) return 0;
    if (mode == 1) return root ? ExportPreviewRoot(record) : ExportPreviewChild(record);
    WriteBoneChunk(record, root != 0);
    return 1;
}
