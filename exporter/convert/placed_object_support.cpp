// Shared helpers of the camera, dummy and light converters.
#include "convert/placed_object_support.h"

#include <decomp.h>

#include "scene/record_tables.h"
#include "state/exporter_utility.h"

Vector3 NodeWorldPosition(INode *node, TimeValue t) {
    if (node == nullptr) return Vector3{0.0f, 0.0f, 0.0f};
    AffineParts parts;
    // The translation is read from the decomposed parts, and swapping its last two components
    // gives engine axes: a host position of (1, 2, 3) comes back as (1, 3, 2).
    decomp_affine(node->GetNodeTM(t), &parts);
    return Vector3{parts.t.x, parts.t.z, parts.t.y};
}

int32_t AppendNodeTrack(KeyTrack *track) {
    if (track == nullptr) return NO_KEY_TRACK;
    List &list = theExporterUtility.nodeTracks;
    const int32_t before = list.count;
    AddListElement(&list, track);
    // The count is the test of success: it must have grown by exactly one, and the old count is
    // then the new track's index, so the first track gets 0.
    if (list.count != before + 1) {
        // The track is gone after this, so a caller that gets NO_KEY_TRACK must not touch its
        // pointer again.
        FreeKeyTrack(track);
        return NO_KEY_TRACK;
    }
    return before;
}

KeyTrack *NodeTrackAt(int32_t index) {
    const List &list = theExporterUtility.nodeTracks;
    if (index < 0 || index >= list.count) return nullptr;
    return static_cast<KeyTrack *>(list.items[index]);
}

uint32_t LinkHalf(INode *node) {
    if (node == nullptr) return 0xFFFF;
    Tab<NodeRecord *> &nodes = theExporterUtility.nodes;
    const NodeRecord *record = GetTableRecord(nodes, FindRecordIndex(nodes, node));
    if (record == nullptr) return 0xFFFF;
    const uint32_t kind = record->kindFlags & NODE_KIND_MASK;
    if (kind != NODE_MESH && kind != NODE_DUMMY) return 0xFFFF;
    // An unticked parent writes no chunk: a link to it would name a node the file does not hold.
    if ((record->kindFlags & NODE_EXPORT) == 0) return 0xFFFF;
    // Only the low 16 bits fit the half: index 5 gives 0x0005, while -1 gives 0xFFFF, which reads
    // as no parent.
    return static_cast<uint32_t>(record->nodeIndex) & 0xFFFF;
}

TimeValue CurrentExportTime() { return theExporterUtility.GetExportTime(); }

EngineMesh *FinishMarkerMesh(EngineMesh *mesh, uint32_t cullMode, const char *name) {
    if (mesh == nullptr || theExportContext == nullptr || theExportContext->mainScene == nullptr) return nullptr;
    mesh = ValidateMesh(mesh);
    if (mesh == nullptr) return nullptr;
    SetMeshRenderMode(mesh, 0x300000);
    SetMeshShadeMode(mesh, 1);
    if (cullMode != 0) SetMeshCullMode(mesh, cullMode);
    // Locked last: the setters above would leave a locked mesh alone.
    mesh->flags |= MESH_FLAG_LOCKED;
    // A mesh the scene does not take is deleted here, so on null the caller must not keep the
    // pointer it passed in.
    if (AssignMeshToScene(theExportContext->mainScene, mesh, 0) == nullptr) {
        DeleteMesh(mesh);
        return nullptr;
    }
    SetMeshName(mesh, name);
    return mesh;
}
