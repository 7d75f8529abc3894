// Skin weights of Physique and Skin modifiers: link gathering, selection, and the two destinations.
#include "convert/mesh_skin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <iskin.h>
#include <phyexp.h>

#include "convert/bone_convert.h"
#include "format/output_file.h"
#include "host_variant.h"
#include "scene/bone_tests.h"
#include "scene/names.h"
#include "scene/record_tables.h"
#include "state/exporter_utility.h"

namespace {

const Class_ID kPhysiqueClass(PHYSIQUE_CLASS_ID_A, PHYSIQUE_CLASS_ID_B);
const Class_ID kBipedBodyClass(0x9156, 0);

struct Link {
    INode *bone;
    float weight;
};

// The workers' third mode besides the file (0) and the preview (1): the preview's reading, done only to
// learn whether it binds, with nothing bound, written or logged.
constexpr int32_t kProbeMode = 2;

// A hash and a value of this file's own: the map's code then stays inside the module instead of being
// exported as a shared instantiation of the library's templates.
struct BoneKeyHash {
    size_t operator()(const INode *bone) const noexcept { return std::hash<const void *>{}(bone); }
};
struct BoneNumber {
    int index;  // -1: no index that fits a record
};

void Log(NodeRecord *record, int32_t mode, const char *format, int a, int b = 0) {
    if (mode == kProbeMode) return;
    char text[LOG_TEXT_LENGTH + 1];
    std::snprintf(text, sizeof text, format, a, b);
    AddLogEntry(&record->log, text);
}

// Collects one record per vertex, finds the skeleton at the first link, and hands the records to the
// preview mesh or the file only once every vertex was read, so that a refused skin leaves nothing
// behind and the root name always comes first in the block.
class SkinGatherer {
public:
    SkinGatherer(NodeRecord *record, int32_t mode) : record(record), mode(mode) {}

    // The vertex-count check: 1 when the modifier's count n matches the mesh being converted (for a probe,
    // the node's triangle mesh, which the preview mesh is made of).
    bool CountsAgree(int n) {
        if (mode == kProbeMode) {
            int deleteIt = 0;
            TriObject *tri = ConvertNodeToTriObject(record->node, 0, deleteIt);
            const int vertices = tri != nullptr ? tri->GetMesh().getNumVerts() : -1;
            if (tri != nullptr && deleteIt) tri->DeleteMe();
            return vertices > 0 && n == vertices;
        }
        if (mode == 1) {
            EngineMesh *mesh = static_cast<EngineMesh *>(record->engineObject);
            if (mesh == nullptr) return false;
            if (n < mesh->vertexCount) {
                Log(record, mode, "There are %d vertices that are not assigned.", mesh->vertexCount - n);
                return false;
            }
            if (n > mesh->vertexCount) {
                Log(record, mode, "There is more vertices assigned to the skeletons than in the whole mesh !!.", 0);
                return false;
            }
            return true;
        }
        Mesh *host = theExporterUtility.hostMesh;
        return host != nullptr && n == host->numVerts;
    }

    // The vertex's links in the modifier's order; false when the skeleton cannot be found. The skeleton
    // is the one of the first link whose node is a bone; links to nodes outside it move nothing.
    bool Store(const std::vector<Link> &links) {
        if (!skeletonFound) {
            for (const Link &link : links) {
                if (link.bone == nullptr || !IsBoneNode(link.bone)) continue;
                if (!FindSkeleton(link.bone)) return false;
                break;
            }
        }
        uint8_t bones[kMaxSkinLinks];
        float weights[kMaxSkinLinks];
        int count = 0;
        for (const Link &link : links) {
            const int index = BoneIndex(link.bone);
            if (index < 0) continue;  // a bone the skeleton cannot name moves nothing
            // Links to one bone are one influence: apart they could push a link of another bone out of
            // the three kept, though the vertex has no more than three bones.
            int slot = 0;
            while (slot < count && bones[slot] != index) ++slot;
            if (slot < count) {
                weights[slot] += link.weight;
                continue;
            }
            if (count == kMaxSkinLinks) continue;
            bones[count] = static_cast<uint8_t>(index);
            weights[count] = link.weight;
            ++count;
        }
        if (count > 0) anyBound = true;
        records.push_back(SelectSkinLinks(bones, weights, count));
        return true;
    }

    // Binds or writes what was gathered; 0 when no vertex has a bone of the skeleton: such a mesh is
    // no skin of it.
    int32_t Finish() {
        if (!skeletonFound || !anyBound) return 0;
        if (mode == kProbeMode) return 1;
        if (mode == 1) {
            EngineMesh *mesh = static_cast<EngineMesh *>(record->engineObject);
            if (AssignSkeletonToMesh(mesh, skeleton) != 1 || mesh->skinWeights == nullptr) return 0;
            for (size_t i = 0; i < records.size(); ++i) {
                const SkinRecord &r = records[i];
                SkinWeight &w = mesh->skinWeights[i];
                uint32_t influences = 0;
                for (int m = 0; m < 3; ++m) {
                    w.weights[m] = r.weights[m];
                    if (r.bones[m] != kNoSkinBone) ++influences;
                }
                w.boneIndices = static_cast<uint32_t>(r.bones[0]) | static_cast<uint32_t>(r.bones[1]) << 8 |
                                static_cast<uint32_t>(r.bones[2]) << 16 | static_cast<uint32_t>(r.bones[3]) << 24;
                MeshVertex &v = mesh->vertices[i];
                v.word = (v.word & ~static_cast<uint32_t>(VertexInfluenceMask)) | influences;
            }
            return 1;
        }
        OutputFile &file = theExportContext->outputFile;
        WriteU8(file, static_cast<uint8_t>(rootName.size()));
        WriteBytes(file, rootName.data(), rootName.size());
        for (const SkinRecord &r : records) {
            for (float weight : r.weights) WriteF32(file, weight);
            WriteBytes(file, r.bones, 4);
        }
        return 1;
    }

private:
    bool FindSkeleton(INode *bone) {
        INode *root = FindBoneRoot(bone);
        if (root == nullptr) return false;
        rootNode = root;
        const char *name = SanitizeName(root->GetName());
        if (mode != 0) {
            if (theExportContext == nullptr || theExportContext->mainScene == nullptr) return false;
            // The engine keeps names cut; the skeleton is known by its root bone's name as stored.
            skeleton = SearchSkeletonByName(theExportContext->mainScene, MakeEngineBoneName(name).text);
            if (skeleton == nullptr) return false;
        } else {
            rootName.assign(name, std::min<size_t>(std::strlen(name), kSkinRootNameLength));
        }
        skeletonFound = true;
        return true;
    }

    // The bone's index in the skeleton, or -1 when it has no index that fits a record: a node that is no
    // bone of this skeleton, or one the skeleton does not number. Found once per bone, from the bone's
    // own record, never by a name search that can meet another node.
    int BoneIndex(INode *bone) {
        if (bone == nullptr) return -1;
        const auto known = indices.find(bone);
        if (known != indices.end()) return known->second.index;
        int index = -1;
        if (IsBoneNode(bone) && FindBoneRoot(bone) == rootNode) {
            if (mode != 0) {
                const int8_t found =
                    GetBoneIndexByName(skeleton, MakeEngineBoneName(SanitizeName(bone->GetName())).text);
                index = found < 0 ? -1 : found;
            } else if (const NodeRecord *boneRecord = theExporterUtility.FindNodeRecord(bone)) {
                const int32_t number = boneRecord->boneIndex;
                index = number >= 0 && number < kNoSkinBone ? number : -1;
            }
        }
        indices.emplace(bone, BoneNumber{index});
        return index;
    }

    NodeRecord *record;
    int32_t mode;
    bool skeletonFound = false;
    bool anyBound = false;
    INode *rootNode = nullptr;
    Skeleton *skeleton = nullptr;
    std::unordered_map<INode *, BoneNumber, BoneKeyHash> indices;
    std::string rootName;
    std::vector<SkinRecord> records;
};

// The modifier of that class among the modifiers of the node's pipeline, top first.
Modifier *FindModifierOfClass(INode *node, const Class_ID &cid) {
    Object *object = node != nullptr ? node->GetObjectRef() : nullptr;
    while (object != nullptr && object->SuperClassID() == GEN_DERIVOB_CLASS_ID) {
        IDerivedObject *derived = static_cast<IDerivedObject *>(object);
        for (int i = 0; i < derived->NumModifiers(); ++i) {
            Modifier *modifier = derived->GetModifier(i);
            if (modifier != nullptr && modifier->ClassID() == cid) return modifier;
        }
        object = derived->GetObjRef();
    }
    return nullptr;
}

bool IsPhysique(Modifier *modifier) { return modifier->ClassID() == kPhysiqueClass; }

}  // namespace

SkinRecord SelectSkinLinks(const uint8_t *bones, const float *weights, int count) {
    SkinRecord record{{0.0f, 0.0f, 0.0f}, {kNoSkinBone, kNoSkinBone, kNoSkinBone, kNoSkinBone}};
    if (count <= 0) return record;
    if (count > kMaxSkinLinks) count = kMaxSkinLinks;
    uint32_t order[kMaxSkinLinks];
    ResetRadixSort(count, order);
    RadixFloatSorter(count, weights, order);
    // The engine sums weight x bone matrix x point, so the kept weights must sum to 1 or the vertex
    // shrinks toward the origin: they are scaled whenever their sum is positive.
    const int kept = count < 3 ? count : 3;
    float sum = 0.0f;
    for (int m = 0; m < kept; ++m) sum += weights[order[count - 1 - m]];
    const float scale = sum > 0.0f ? 1.0f / sum : 0.0f;
    for (int m = 0; m < 3 && m < count; ++m) {
        const uint32_t link = order[count - 1 - m];
        record.weights[m] = weights[link] * scale;
        record.bones[m] = bones[link];
    }
    return record;
}

INode *FindBoneRoot(INode *bone) {
    if (bone == nullptr || !IsBoneNode(bone)) return nullptr;
    INode *node = bone;
    while (true) {
        Control *tm = node->GetTMController();
        if (tm != nullptr && tm->ClassID() == kBipedBodyClass) return node;
        INode *parent = node->GetParentNode();
        // The top bone of a chain starts the skeleton, as the bone writers start one there: under the
        // scene root, or under a node that is no bone (a dummy or a mesh).
        if (parent == nullptr || parent->IsRootNode() || !IsBoneNode(parent)) return node;
        node = parent;
    }
}

Modifier *FindSkinModifier(INode *node) {
    if (Modifier *physique = FindModifierOfClass(node, kPhysiqueClass)) return physique;
    if constexpr (host_variant::SkinModifierRecognised) return FindModifierOfClass(node, SKIN_CLASSID);
    return nullptr;
}

int32_t ExportSkin(NodeRecord *record, int32_t mode) {
    if (record == nullptr) return 0;
    Modifier *modifier = FindSkinModifier(record->node);
    if (modifier == nullptr) return 0;
    return IsPhysique(modifier) ? ExportPhysiqueWeights(record, modifier, mode)
                                : ExportSkinWeights(record, modifier, mode);
}

int32_t ExportPhysiqueWeights(NodeRecord *record, Modifier *physique, int32_t mode) {
    auto *phy = static_cast<IPhysiqueExport *>(physique->GetInterface(I_PHYINTERFACE));
    if (phy == nullptr) return 0;
    IPhyContextExport *context = phy->GetContextInterface(record->node);
    if (context == nullptr) {
        physique->ReleaseInterface(I_PHYINTERFACE, phy);
        return 0;
    }
    context->ConvertToRigid(TRUE);
    context->AllowBlending(TRUE);
    const int n = context->GetNumberVertices();
    SkinGatherer gatherer(record, mode);
    bool ok = gatherer.CountsAgree(n);
    std::vector<Link> links;
    for (int i = 0; ok && i < n; ++i) {
        links.clear();
        IPhyVertexExport *vertex = context->GetVertexInterface(i);
        if (vertex != nullptr && vertex->GetVertexType() == RIGID_TYPE) {
            INode *bone = static_cast<IPhyRigidVertex *>(vertex)->GetNode();
            if (bone != nullptr) links.push_back(Link{bone, 1.0f});
        } else if (vertex != nullptr && vertex->GetVertexType() == RIGID_BLENDED_TYPE) {
            auto *blended = static_cast<IPhyBlendedRigidVertex *>(vertex);
            const int count = blended->GetNumberNodes();
            if (count > 3) Log(record, mode, "%d bones were assigned to the vertex %d.", count, i + 1);
            for (int j = 0; j < count; ++j) {
                INode *bone = blended->GetNode(j);
                if (bone != nullptr) links.push_back(Link{bone, blended->GetWeight(j)});
            }
        }
        ok = gatherer.Store(links);
        if (vertex != nullptr) context->ReleaseVertexInterface(vertex);
    }
    phy->ReleaseContextInterface(context);
    physique->ReleaseInterface(I_PHYINTERFACE, phy);
    return ok ? gatherer.Finish() : 0;
}

int32_t ExportSkinWeights(NodeRecord *record, Modifier *skinModifier, int32_t mode) {
    if constexpr (!host_variant::SkinModifierRecognised) {
        (void)record;
        (void)skinModifier;
        (void)mode;
        return 0;
    } else {
        auto *skin = static_cast<ISkin *>(skinModifier->GetInterface(I_SKIN));
        if (skin == nullptr) return 0;
        ISkinContextData *context = skin->GetContextInterface(record->node);
        if (context == nullptr) {
            skinModifier->ReleaseInterface(I_SKIN, skin);
            return 0;
        }
        const int n = context->GetNumPoints();
        SkinGatherer gatherer(record, mode);
        bool ok = gatherer.CountsAgree(n);
        std::vector<Link> links;
        for (int i = 0; ok && i < n; ++i) {
            links.clear();
            const int assigned = context->GetNumAssignedBones(i);
            for (int j = 0; j < assigned; ++j) {
                const int boneIndex = context->GetAssignedBone(i, j);
                if (boneIndex < 0) continue;
                links.push_back(Link{skin->GetBone(boneIndex), context->GetBoneWeight(i, j)});
            }
            if (links.size() > 3)
                Log(record, mode, "%d bones were assigned to the vertex %d.", static_cast<int>(links.size()), i + 1);
            if (links.empty()) {
                Log(record, mode, "0 bones assigned to the vertex %d.", i + 1);
                if (i == 0) {
                    ok = false;
                    break;
                }
            }
            ok = gatherer.Store(links);
        }
        skinModifier->ReleaseInterface(I_SKIN, skin);
        return ok ? gatherer.Finish() : 0;
    }
}

void MarkSkinnedMesh(NodeRecord *record) {
    if (record == nullptr) return;
    record->kindFlags &= ~NODE_SKINNED;
    if ((record->kindFlags & NODE_KIND_MASK) == NODE_MESH && ExportSkin(record, kProbeMode) == 1) {
        record->kindFlags |= NODE_SKINNED;
    }
}

INode *FindSkinBones(NodeRecord *record, int32_t mode) {
    (void)mode;
    if (record == nullptr) return nullptr;
    Modifier *modifier = FindSkinModifier(record->node);
    if (modifier == nullptr) return nullptr;
    return IsPhysique(modifier) ? FindPhysiqueRootBone(record, modifier) : FindSkinRootBone(record, modifier);
}

INode *FindPhysiqueRootBone(NodeRecord *record, Modifier *physique) {
    auto *phy = static_cast<IPhysiqueExport *>(physique->GetInterface(I_PHYINTERFACE));
    if (phy == nullptr) return nullptr;
    INode *root = nullptr;
    if (IPhyContextExport *context = phy->GetContextInterface(record->node)) {
        context->ConvertToRigid(TRUE);
        context->AllowBlending(TRUE);
        if (IPhyVertexExport *vertex = context->GetNumberVertices() > 0 ? context->GetVertexInterface(0) : nullptr) {
            INode *bone = nullptr;
            if (vertex->GetVertexType() == RIGID_TYPE) bone = static_cast<IPhyRigidVertex *>(vertex)->GetNode();
            if (vertex->GetVertexType() == RIGID_BLENDED_TYPE) {
                auto *blended = static_cast<IPhyBlendedRigidVertex *>(vertex);
                if (blended->GetNumberNodes() > 0) bone = blended->GetNode(0);
            }
            root = FindBoneRoot(bone);
            context->ReleaseVertexInterface(vertex);
        }
        phy->ReleaseContextInterface(context);
    }
    physique->ReleaseInterface(I_PHYINTERFACE, phy);
    return root;
}

INode *FindSkinRootBone(NodeRecord *record, Modifier *skinModifier) {
    if constexpr (!host_variant::SkinModifierRecognised) {
        (void)record;
        (void)skinModifier;
        return nullptr;
    } else {
        auto *skin = static_cast<ISkin *>(skinModifier->GetInterface(I_SKIN));
        if (skin == nullptr) return nullptr;
        INode *root = nullptr;
        if (ISkinContextData *context = skin->GetContextInterface(record->node)) {
            int deleteIt = 0;
            TriObject *tri = ConvertNodeToTriObject(record->node, 0, deleteIt);
            const int vertices = tri != nullptr ? tri->GetMesh().getNumVerts() : -1;
            if (tri != nullptr && deleteIt) tri->DeleteMe();
            if (context->GetNumPoints() == vertices && vertices > 0 && context->GetNumAssignedBones(0) > 0) {
                root = FindBoneRoot(skin->GetBone(context->GetAssignedBone(0, 0)));
            }
        }
        skinModifier->ReleaseInterface(I_SKIN, skin);
        return root;
    }
}
