// The walk that records the host scene into the node, material and texture tables, and the reset.
#include <cstring>
#include <vector>

#include <stdmat.h>
#include <triobj.h>

#include "scene/bone_tests.h"
#include "scene/names.h"
#include "scene/record_tables.h"
#include "state/exporter_utility.h"
#include "state/preference_bits.h"

namespace {

template <class Record>
Record *NewRecord() {
    return static_cast<Record *>(AllocateMemory(sizeof(Record)));
}

// A plain record of one material (no look at its sub-materials).
int AppendMaterialRecord(Tab<MaterialRecord *> &table, Mtl *material) {
    MaterialRecord *record = NewRecord<MaterialRecord>();
    if (!record) return 0;
    record->material = material;
    record->flags = NODE_EXPORT;
    record->fileIndex = -1;
    record->savedFileIndex = -1;
    CopyString(record->name, SanitizeName(material->GetName().data()));
    table.Append(1, &record);
    return 1;
}

// The link to a node's host parent: none under the scene root.
INode *ParentLink(INode *node) {
    if (node->IsRootNode()) return nullptr;
    INode *parent = node->GetParentNode();
    return parent && !parent->IsRootNode() ? parent : nullptr;
}

// The node a camera's or light's target hangs under: none when that is the scene root.
INode *TargetLink(INode *target) {
    if (!target || target->IsRootNode()) return nullptr;
    INode *parent = target->GetParentNode();
    return parent && !parent->IsRootNode() ? parent : nullptr;
}

// Records one node of the walk by its evaluated object, and tells whether the walk goes on below it: a
// target and a biped footprint end their branch.
bool RecordNodeOfWalk(ExporterUtility &u, INode *node) {
    const ObjectState &state = node->EvalWorldState(u.GetExportTime());
    Object *object = state.obj;
    if (object) {
        Class_ID cid = object->ClassID();
        if (cid == Class_ID(TARGET_CLASS_ID, 0) || cid == FOOTPRINT_CLASS_ID) return false;
    }
    if (IsBoneState(node, state)) {
        u.AddNodeRecord(u.nodes, node, IsRootBoneNode(node) ? NODE_ROOT_BONE : NODE_BONE);
    } else if (!IsFootstepNode(node, state) && object) {
        uint32_t kind = 0;
        switch (object->SuperClassID()) {
        case GEOMOBJECT_CLASS_ID: kind = NODE_MESH; break;
        case CAMERA_CLASS_ID: kind = NODE_CAMERA; break;
        case LIGHT_CLASS_ID: kind = NODE_LIGHT; break;
        case SHAPE_CLASS_ID: kind = NODE_SHAPE; break;
        case HELPER_CLASS_ID:
            if (object->ClassID() == Class_ID(DUMMY_CLASS_ID, 0)) kind = NODE_DUMMY;
            break;
        default: break;
        }
        if (kind != 0) u.AddNodeRecord(u.nodes, node, kind);
    }
    return true;
}

}  // namespace

void ExporterUtility::ResetExporter(HWND rollup) {
    (void)rollup;
    theExportContext = &context;
    ExportContext &c = context;
    c.currentFrameBuffer = c.defaultFrameBuffer = c.renderFrameBuffer = nullptr;
    c.currentViewport = c.mainViewport = c.renderViewport = nullptr;
    c.mainScene = c.bonesScene = nullptr;
    c.mainCamera = c.bonesCamera = nullptr;
    c.currentSkeleton = nullptr;
    c.nodesGrid = c.bonesGrid = nullptr;
    c.backgroundTexture = nullptr;
    for (MaterialPreviewView &view : c.materialViews) {
        view.viewport = nullptr;
        view.scene = nullptr;
        view.camera = nullptr;
        view.light = nullptr;
        view.sample = nullptr;
        view.angles = Vector3{0.0f, 0.0f, 0.0f};
    }
    c.trueColor = 0;
    c.synchroKeyCount = 0;
    c.preferences = 0;
    c.currentPath[0] = '\0';
    c.fileNameChosen = 0;
    c.playState = PLAY_STOPPED;
    c.firstFrame = 0;
    c.lastFrame = 0;
    KeyTracksWanted = 1;
    SingleObjectSave = 0;
    FreeAllRecords();
}

void ExporterUtility::CollectMaterials(INode *node) {
    // Each node before its children, the children in the host's order and their number read again before
    // each step, as a recursive walk would; the way down is kept on the heap, so that no depth of the
    // host's tree can overflow the stack.
    struct Level {
        INode *node;
        int next;
    };
    std::vector<Level> path;
    INode *at = node;
    for (;;) {
        if (at && !at->IsHidden()) {  // a hidden node's whole subtree is left out
            AddMaterialRecord(materials, at->GetMtl());
            path.push_back({at, 0});
        }
        at = nullptr;
        while (!path.empty() && path.back().next >= path.back().node->NumberOfChildren()) path.pop_back();
        if (path.empty()) return;
        Level &level = path.back();
        at = level.node->GetChildNode(level.next++);
    }
}

int ExporterUtility::CollectNodes(INode *node) {
    // As CollectMaterials, with each node's number of children read once, when the node is recorded.
    struct Level {
        INode *node;
        int next;
        int count;
    };
    std::vector<Level> path;
    INode *at = node;
    for (;;) {
        if (at && RecordNodeOfWalk(*this, at)) path.push_back({at, 0, at->NumberOfChildren()});
        while (!path.empty() && path.back().next >= path.back().count) path.pop_back();
        if (path.empty()) return 1;
        Level &level = path.back();
        at = level.node->GetChildNode(level.next++);
    }
}

int ExporterUtility::AddNodeRecord(Tab<NodeRecord *> &table, INode *node, uint32_t kind) {
    if (!node || FindRecordIndex(table, node) >= 0) return 0;
    char name[RECORD_NAME_LENGTH + 1];
    CopyString(name, SanitizeName(node->GetName()));
    NodeRecord *record = NewRecord<NodeRecord>();
    if (!record) return 0;
    record->node = node;
    record->nodeIndex = table.Count();
    record->kindFlags = kind;
    record->keyTrack[KEY_TRACK_NODE] = NO_KEY_TRACK;
    record->keyTrack[KEY_TRACK_TARGET] = NO_KEY_TRACK;
    InitList(&record->log);

    bool refused = false;
    switch (kind) {
    case NODE_MESH: {
        int deleteIt = 0;
        TriObject *tri = nullptr;
        if (std::strstr(name, "Footstep") || node->IsHidden()) {
            refused = true;
        } else if (!(tri = ConvertNodeToTriObject(node, exportTime, deleteIt))) {
            refused = true;
        } else {
            Mesh &mesh = tri->GetMesh();
            if (mesh.getNumVerts() == 0 || mesh.getNumFaces() == 0) {
                refused = true;
            } else {
                record->kindFlags |= NODE_EXPORT;
                record->parent = ParentLink(node);
                Mtl *material = node->GetMtl();
                if (material) {
                    // A mesh under a hidden node was left out of the material walk; its material is
                    // recorded now so that the mesh keeps it.
                    AddMaterialRecord(materials, material);
                    int slots = material->NumSubMtls();
                    if (slots == 0) {
                        MarkMaterialRecord(materials, material, MAT_USED);
                    } else {
                        for (int f = 0; f < mesh.getNumFaces(); ++f)
                            MarkMaterialRecord(materials, material->GetSubMtl(mesh.faces[f].getMatID() % slots),
                                               MAT_USED);
                    }
                }
            }
        }
        if (tri && deleteIt) tri->DeleteMe();
        break;
    }
    case NODE_CAMERA:
        if (!node->GetTarget()) {
            refused = true;
            break;
        }
        record->kindFlags |= NODE_EXPORT;
        record->parent = ParentLink(node);
        record->targetLink = TargetLink(node->GetTarget());
        break;
    case NODE_LIGHT:
        record->kindFlags |= NODE_EXPORT;
        record->parent = ParentLink(node);
        record->targetLink = TargetLink(node->GetTarget());
        break;
    case NODE_DUMMY:
        if (CompareStringsNoCase(name, "SYNCHRO") == 0) {
            record->kindFlags = NODE_SYNCHRO | NODE_EXPORT;
            SynchroPresent = 1;
        } else {
            record->parent = ParentLink(node);
            if (node->IsHidden()) record->kindFlags |= NODE_HIDDEN;
            record->kindFlags |= NODE_EXPORT;
        }
        break;
    case NODE_ROOT_BONE: record->kindFlags |= NODE_EXPORT; break;
    case NODE_BONE:
        record->kindFlags |= NODE_EXPORT;
        record->parent = ParentLink(node);
        break;
    default:  // shapes and anything else are not recorded, silently
        FreeMemory(record);
        return 1;
    }
    if (refused) {
        FreeMemory(record);
        return 0;
    }
    CopyString(record->name, name);
    if (record->kindFlags & NODE_EXPORT) table.Append(1, &record);
    else FreeMemory(record);
    return 1;
}

int ExporterUtility::AddMaterialRecord(Tab<MaterialRecord *> &table, Mtl *material) {
    if (!material || FindRecordIndex(table, material) >= 0) return 0;
    int slots = material->NumSubMtls();
    if (slots == 0) return AppendMaterialRecord(table, material);
    for (int i = 0; i < slots; ++i) {
        Mtl *sub = material->GetSubMtl(i);
        if (sub && FindRecordIndex(table, sub) < 0) AppendMaterialRecord(table, sub);
    }
    return 1;
}

int ExporterUtility::AddTextureRecord(Tab<TextureRecord *> &table, Texmap *map, uint32_t mapKind) {
    if (!map || map->ClassID() != Class_ID(BMTEX_CLASS_ID, 0)) return 0;
    char key[RECORD_NAME_LENGTH + 1];
    CopyString(key, TextureFileKey(static_cast<BitmapTex *>(map)->GetMapName()));
    if (key[0] == '\0') return 0;
    if (FindTextureIndex(table, map, mapKind) >= 0) return 1;
    TextureRecord *record = NewRecord<TextureRecord>();
    if (!record) return 0;
    record->map = map;
    record->flags = mapKind | NODE_EXPORT;
    if (context.preferences & PREF_INSERT_TEXTURES) record->flags |= TEX_STORE_IN_FILE;
    if ((context.preferences & PREF_DITHER_TEXTURES) && (mapKind & MAP_KIND_MASK) != MAP_OPACITY)
        record->flags |= TEX_DITHER;
    CopyString(record->fileName, key);
    table.Append(1, &record);
    return 1;
}

// --- The exporter's own tables --------------------------------------------------------------------

NodeRecord *ExporterUtility::GetNodeRecordAt(int index) { return GetNodeRecord(nodes, index); }
uint32_t ExporterUtility::GetNodeKindFlags(int index) { return GetRecordKindFlags(nodes, index); }

NodeRecord *ExporterUtility::FindNodeRecord(INode *node) {
    int index = FindRecordIndex(nodes, node);
    return index >= 0 ? nodes[index] : nullptr;
}

MaterialRecord *ExporterUtility::GetMaterialRecordAt(int index) { return GetTableRecord(materials, index); }
uint32_t ExporterUtility::GetMaterialFlagsAt(int index) { return GetRecordFlags(materials, index); }
TextureRecord *ExporterUtility::GetTextureRecord(int index) { return GetTableRecord(textures, index); }

const char *ExporterUtility::GetTextureMapName(int index) {
    static char buffer[RECORD_NAME_LENGTH + 1];
    buffer[0] = '\0';
    TextureRecord *record = GetTableRecord(textures, index);
    if (record && record->map && record->map->ClassID() == Class_ID(BMTEX_CLASS_ID, 0))
        CopyString(buffer, TextureFileKey(static_cast<BitmapTex *>(record->map)->GetMapName()));
    return buffer;
}

void ExporterUtility::FreeAllRecords() {
    // The pages' selections point into the tables: a later window must not find a record of this one.
    context.selectedNode = nullptr;
    context.selectedMaterial = nullptr;
    context.selectedMaterialItem = nullptr;
    context.selectedTexture = nullptr;
    FreeNodeRecords(nodes);
    FreeTextureRecords(textures);
    FreeMaterialRecords(materials);
}
