// Mesh conversion of both modes: the baked vertices, faces and materials, and the MSH chunk layout.
#include "convert/mesh_convert.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <decomp.h>
#include <triobj.h>

#include "animation/controller_sampling.h"
#include "animation/key_emitter.h"
#include "animation/key_track.h"
#include "convert/file_places_track.h"
#include "convert/mesh_skin.h"
#include "format/file_frame.h"
#include "format/output_file.h"
#include "scene/names.h"
#include "scene/record_tables.h"
#include "state/exporter_utility.h"
#include "state/preference_bits.h"

namespace {

// The node seen at time 0 as both modes need it: its triangle mesh, the decomposed pivot transform (the
// placement and the track's start) and the object transform that the vertices are baked with.
struct MeshSource {
    TriObject *tri = nullptr;
    int deleteTri = 0;
    Mesh *mesh = nullptr;
    bool mirrored = false;
    Vector3 position{};     // (tx, tz, ty) of the pivot
    Quaternion rotation{};  // q' = (qx, qz, qy, qw) of the pivot
    // The object transform's rows, without the pivot's translation: a vertex times these is its world
    // place less the mesh position, for any transform the host holds (shear and object offsets included).
    double bake[4][3] = {};

    ~MeshSource() {
        if (tri != nullptr && deleteTri) tri->DeleteMe();
    }

    // The baked vertex of host vertex i in system axes.
    Vector3 Baked(int i) const {
        const Point3 &p = mesh->verts[i];
        double out[3];
        for (int j = 0; j < 3; ++j) out[j] = p.x * bake[0][j] + p.y * bake[1][j] + p.z * bake[2][j] + bake[3][j];
        return Vector3{static_cast<float>(out[0]), static_cast<float>(out[2]), static_cast<float>(out[1])};
    }
    // Corner c of a face in the order that keeps a mirrored node's outside facing out.
    int Corner(int c) const { return mirrored ? 2 - c : c; }
    bool Textured() const { return mesh->tVerts != nullptr && mesh->numTVerts > 0; }
};

bool OpenSource(NodeRecord *record, MeshSource &source) {
    INode *node = record->node;
    if (node == nullptr || node->EvalWorldState(0).obj == nullptr) return false;
    source.tri = ConvertNodeToTriObject(node, 0, source.deleteTri);
    if (source.tri == nullptr) return false;
    source.mesh = &source.tri->GetMesh();
    // A linked child is placed at its pivot, which its parent and its keys move it about; its geometry
    // keeps the object offset. Under the root, or a parent it is not linked to, the object transform
    // carries the space warps.
    const bool linked = LinkedToParent(record, 0);
    const Matrix3 pivot = linked ? node->GetNodeTM(0) : node->GetObjTMAfterWSM(0);
    const Matrix3 object = linked ? node->GetObjTMBeforeWSM(0) : pivot;
    source.mirrored = IsMirrored(object) != 0;
    AffineParts parts;
    decomp_affine(pivot, &parts);
    source.position = Vector3{parts.t.x, parts.t.z, parts.t.y};
    source.rotation = Quaternion{parts.q.x, parts.q.z, parts.q.y, parts.q.w};
    for (int r = 0; r < 4; ++r) {
        const Point3 row = object.GetRow(r);
        const Point3 shift = r == 3 ? pivot.GetTrans() : Point3(0.0f, 0.0f, 0.0f);
        source.bake[r][0] = static_cast<double>(row.x) - shift.x;
        source.bake[r][1] = static_cast<double>(row.y) - shift.y;
        source.bake[r][2] = static_cast<double>(row.z) - shift.z;
    }

    ExporterUtility &u = theExporterUtility;
    u.nodeTranslation = source.position;
    u.nodeRotation = source.rotation;
    u.nodeScale = Vector3{parts.k.x, parts.k.y, parts.k.z};
    u.nodeParity = parts.f;
    u.hostMesh = source.mesh;
    return true;
}

uint32_t ToRgb(DWORD bgr) { return (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF); }

void Widen(Vector3 &low, Vector3 &high, const Vector3 &p) {
    if (p.x < low.x) low.x = p.x;
    if (p.y < low.y) low.y = p.y;
    if (p.z < low.z) low.z = p.z;
    if (p.x > high.x) high.x = p.x;
    if (p.y > high.y) high.y = p.y;
    if (p.z > high.z) high.z = p.z;
}

// The note of faces whose material is number 255 or beyond: the face's byte keeps 0xFF for none.
void NoteLostFaceMaterials(NodeRecord *record, int faces, int32_t firstSlot) {
    const char *name = "";
    Tab<MaterialRecord *> &materials = theExporterUtility.materials;
    for (int i = 0; i < materials.Count(); ++i)
        if (materials[i]->fileIndex == firstSlot) name = materials[i]->name;
    char text[LOG_TEXT_LENGTH + 128];
    std::snprintf(text, sizeof text,
                  "%d faces use materials beyond the 255 a face can name (the first: %s): they are shown and "
                  "written without material.",
                  faces, name);
    AddLogEntry(&record->log, text);
}

Material *FaceMaterial(EngineMesh *mesh, int32_t slot) {
    ExportContext *context = theExportContext;
    if (context != nullptr && (context->preferences & PREF_DEPTH_COMPLEXITY) != 0)
        return &context->depthComplexityMaterial;
    Material *material = nullptr;
    if (slot >= 0 && slot != 0xFF && context != nullptr && context->mainScene != nullptr) {
        material = SearchMaterialByIndex(context->mainScene, slot);
    }
    return material != nullptr ? material : GetMeshDefaultMaterial(mesh);
}

// The bone spheres of a skinned mesh from the world positions of the vertices each bone moves.
void ComputeBoneSpheres(EngineMesh *mesh) {
    Skeleton *skeleton = mesh->skeleton;
    const size_t bones = skeleton->boneCount > 0 ? static_cast<size_t>(skeleton->boneCount) : 0;
    const size_t vertices = static_cast<size_t>(mesh->vertexCount);
    if (bones == 0 || vertices == 0 || vertices > SIZE_MAX / sizeof(Vector3) / bones) return;
    auto *points = static_cast<Vector3 *>(AllocateMemory(vertices * bones * sizeof(Vector3)));
    auto *counts = static_cast<int32_t *>(AllocateMemory(bones * sizeof(int32_t)));
    if (points != nullptr && counts != nullptr) {
        for (size_t i = 0; i < vertices; ++i) {
            const uint32_t packed = mesh->skinWeights[i].boneIndices;
            for (int m = 0; m < 3; ++m) {
                const uint32_t bone = packed >> (8 * m) & 0xFF;
                if (bone == 0xFF) break;
                if (bone >= bones) continue;
                points[bone * vertices + static_cast<size_t>(counts[bone]++)] = mesh->vertices[i].modelPosition;
            }
        }
        for (size_t b = 0; b < bones; ++b) {
            if (skeleton->bones[b] != nullptr && skeleton->bones[b]->sphere != nullptr && counts[b] > 0) {
                ComputeBVSphere(skeleton->bones[b]->sphere, points + b * vertices, counts[b]);
            }
        }
    }
    if (points != nullptr) FreeMemory(points);
    if (counts != nullptr) FreeMemory(counts);
}

void BuildKeyTrack(NodeRecord *record, const MeshSource &source) {
    ExporterUtility &u = theExporterUtility;
    KeyTrack *track = CreateKeyTrack(record);
    if (track == nullptr) return;
    track->position = Vector3{0.0f, 0.0f, 0.0f};
    track->rotation = source.rotation;
    const uint32_t hidden = record->node->GetVisibility(0) <= 0.0f ? 1u : 0u;
    track->hidden = hidden;
    record->hidden = static_cast<int32_t>(hidden);
    AddListElement(&u.nodeTracks, track);
    record->keyTrack[KEY_TRACK_NODE] = u.nodeTracks.count - 1;
    record->keyTrack[KEY_TRACK_TARGET] = NO_KEY_TRACK;
    const SamplingClock clock = RunSamplingClock();
    if (Control *tm = record->node->GetTMController()) {
        if (Control *position = tm->GetPositionController()) SamplePositionKeys(record, position, 0, track, clock);
        if (Control *rotation = tm->GetRotationController()) SampleRotationKeys(record, rotation, track, clock);
    }
    if (Control *visibility = record->node->GetVisController()) SampleVisibilityKeys(record, visibility, track, clock);
    KeyHiddenRangeStart(record, track, clock);
    ExportKeyTrack(track, 1);
}

int32_t BuildPreviewMesh(NodeRecord *record, MeshSource &source) {
    ExporterUtility &u = theExporterUtility;
    Mesh &host = *source.mesh;
    EngineMesh *mesh = CreateMesh(host.numVerts, host.numFaces, ToRgb(record->node->GetWireColor()));
    record->engineObject = nullptr;
    u.currentMesh = nullptr;
    if (mesh == nullptr) return 0;
    SetMeshName(mesh, record->name);
    record->position = Vector3{0.0f, 0.0f, 0.0f};
    record->rotation = Quaternion{0.0f, 0.0f, 0.0f, 1.0f};

    ExportContext *context = theExportContext;
    for (int i = 0; i < host.numVerts; ++i) {
        const Vector3 baked = source.Baked(i);
        mesh->vertices[i].modelPosition = baked;
        if (context != nullptr) {
            Widen(context->sceneMin, context->sceneMax,
                  Vector3{baked.x + source.position.x, baked.y + source.position.y, baked.z + source.position.z});
        }
    }
    const Quaternion identity{0.0f, 0.0f, 0.0f, 1.0f};
    SetMeshModelOrientation(mesh, &identity, 1);
    SetMeshModelPosition(mesh, source.position.x, source.position.y, source.position.z);

    const bool textured = source.Textured();
    int lostFaces = 0;  // faces whose material number the face's byte cannot hold
    int32_t firstLost = -1;
    for (int f = 0; f < host.numFaces; ++f) {
        const Face &face = host.faces[f];
        MeshPolygon &polygon = mesh->polygons[f];
        polygon.flags = kMeshPolygonFlags | (textured ? 0x7800000u : 0u) | FaceSmoothingValue(face.smGroup) << 12;
        for (int c = 0; c < 3; ++c) {
            polygon.vertexIndex[c] = face.v[source.Corner(c)];
            if (textured) {
                const UVVert &uv = host.tVerts[host.tvFace[f].t[source.Corner(c)]];
                polygon.corners[c].u0 = uv.x;
                polygon.corners[c].v0 = 1.0f - uv.y;
            }
        }
        const int32_t slot = FaceMaterialSlot(record->node, host, f);
        if (slot >= 0xFF && lostFaces++ == 0) firstLost = slot;
        Material *material = FaceMaterial(mesh, slot);
        polygon.frontMaterial = material;
        polygon.backMaterial = material;
    }
    if (lostFaces > 0) NoteLostFaceMaterials(record, lostFaces, firstLost);
    SetMeshRenderMode(mesh, 0x7800000);
    SetMeshShadeMode(mesh, 7);
    record->engineObject = mesh;
    u.currentMesh = mesh;

    const bool skinned = ExportSkin(record, 1) == 1;
    if (skinned) record->kindFlags |= NODE_SKINNED;  // when the build did not mark it first
    if (!skinned) {
        mesh->kind = MeshKindRigid;
        if (!record->node->GetBackCull()) SetMeshCullMode(mesh, MeshCullBoth);
    } else {
        for (int i = 0; i < mesh->vertexCount; ++i) {
            Vector3 &p = mesh->vertices[i].modelPosition;
            p = Vector3{p.x + source.position.x, p.y + source.position.y, p.z + source.position.z};
        }
        ComputeBoneSpheres(mesh);
        SetMeshModelOrientation(mesh, &identity, 1);
        SetMeshModelPosition(mesh, 0.0f, 0.0f, 0.0f);
        mesh->kind = MeshKindSkinned;
    }
    CalcMeshPolygonsNormal(mesh);
    CalcMeshVerticesNormal(mesh);
    mesh->box = CreateAABB(mesh);
    ActivateMesh(mesh);
    if (context == nullptr || context->mainScene == nullptr ||
        AssignMeshToScene(context->mainScene, mesh, 0) == nullptr) {
        // A mesh in no scene would be freed by nobody and drawn by nothing: the node has no preview.
        DeleteMesh(mesh);
        record->engineObject = nullptr;
        u.currentMesh = nullptr;
        return 0;
    }
    if (!skinned) BuildKeyTrack(record, source);
    return 1;
}

void WriteIndex(OutputFile &file, uint32_t index, int count) {
    if (count < 256) {
        WriteU8(file, static_cast<uint8_t>(index));
    } else if (count < 65536) {
        WriteU16(file, static_cast<uint16_t>(index));
    } else {
        WriteU32(file, index);
    }
}

uint32_t ParentLink(NodeRecord *record) {
    ExporterUtility &u = theExporterUtility;
    // A .msh or .skn holds this one mesh: any parent it links to would be a node the file lacks.
    if (u.SingleObjectSave) return MSH_NO_PARENT;
    // A skin stands where its bones put it: a reader moves skinned vertices by the mesh's world transform
    // on top of the bones, so a parent's motion, which the bones already carry, would move them twice.
    if ((record->kindFlags & NODE_SKINNED) != 0) return MSH_NO_PARENT;
    // An unticked parent writes no chunk: a link to it would name a node the file does not hold.
    const NodeRecord *parent = FindLinkCarrier(u.nodes, record->parent);
    return parent != nullptr ? static_cast<uint32_t>(parent->nodeIndex) & 0xFFFF : MSH_NO_PARENT;
}

int32_t WriteMeshChunk(NodeRecord *record, MeshSource &source) {
    ExporterUtility &u = theExporterUtility;
    OutputFile &file = theExportContext->outputFile;
    Mesh &host = *source.mesh;
    const bool textured = source.Textured();

    ObjectHeader header;
    header.flags = (record->node->GetBackCull() ? MSH_BACK_CULL : 0u) | (textured ? MSH_TEXTURED : 0u);
    header.nodeIndex = static_cast<uint16_t>(record->nodeIndex);
    header.link = ParentLink(record);
    const ChunkStart chunk = BeginChunk(file, Tag::MSH, &header);

    WriteU32(file, ToRgb(record->node->GetWireColor()));
    WriteU32(file, static_cast<uint32_t>(host.numVerts));
    WriteU32(file, static_cast<uint32_t>(host.numFaces));
    WriteF32(file, source.position.x);
    WriteF32(file, source.position.y);
    WriteF32(file, source.position.z);
    WriteF32(file, 0.0f);
    WriteF32(file, 0.0f);
    WriteF32(file, 0.0f);
    WriteF32(file, 1.0f);
    if (textured) WriteU32(file, static_cast<uint32_t>(host.numTVerts));
    const size_t nameLength = std::min<size_t>(std::strlen(record->name), 255);
    WriteU8(file, static_cast<uint8_t>(nameLength));
    WriteBytes(file, record->name, nameLength);
    for (int i = 0; i < host.numVerts; ++i) {
        const Vector3 baked = source.Baked(i);
        WriteF32(file, baked.x);
        WriteF32(file, baked.y);
        WriteF32(file, baked.z);
    }
    if (textured) {
        for (int i = 0; i < host.numTVerts; ++i) {
            WriteF32(file, host.tVerts[i].x);
            WriteF32(file, 1.0f - host.tVerts[i].y);
        }
    }
    for (int f = 0; f < host.numFaces; ++f) {
        const Face &face = host.faces[f];
        WriteU32(file,
                 MshFaceFlags(textured, FaceSmoothingValue(face.smGroup), FaceMaterialSlot(record->node, host, f)));
        for (int c = 0; c < 3; ++c) WriteIndex(file, face.v[source.Corner(c)], host.numVerts);
        if (textured) {
            for (int c = 0; c < 3; ++c) WriteIndex(file, host.tvFace[f].t[source.Corner(c)], host.numTVerts);
        }
    }

    if (u.SkinWanted && ExportSkin(record, 0) == 1) {
        header.flags |= MSH_SKIN_BLOCK;
    } else if (u.KeyTracksWanted && record->keyTrack[KEY_TRACK_NODE] >= 0 &&
               record->keyTrack[KEY_TRACK_NODE] < u.nodeTracks.count) {
        auto *track = static_cast<KeyTrack *>(u.nodeTracks.items[record->keyTrack[KEY_TRACK_NODE]]);
        if (track != nullptr && track->owner == record &&
            ExportKeyTrack(FilePlacesTrack(record, track, 0).Get(), 0) == 1) {
            header.flags |= MSH_KEY_BLOCK;
            u.fileHeader.flags |= HDR_SAMPLED_KEYS;
        }
    }
    EndChunk(file, chunk, &header);
    return 1;
}

}  // namespace

uint32_t FaceSmoothingValue(uint32_t smGroup) {
    if (smGroup == 0) return 1;
    if ((smGroup & (smGroup - 1)) != 0) return 0;
    return static_cast<uint32_t>(BitIndex(smGroup));
}

uint32_t MshFaceFlags(bool textured, uint32_t smoothing, int32_t slot) {
    const uint32_t slotByte = slot >= 0 && slot < 0xFF ? static_cast<uint32_t>(slot) : 0xFFu;
    return (textured ? 1u : 0u) | (smoothing & 0x1F) << 3 | 0xE00u | 0xFF000u | slotByte << 24;
}

int32_t FaceMaterialSlot(INode *node, Mesh &mesh, int face) {
    Mtl *material = node != nullptr ? node->GetMtl() : nullptr;
    if (material == nullptr) return -1;
    if (material->NumSubMtls() > 0) material = material->GetSubMtl(mesh.getFaceMtlIndex(face) % material->NumSubMtls());
    if (material == nullptr) return -1;
    Tab<MaterialRecord *> &materials = theExporterUtility.materials;
    const int index = FindRecordIndex(materials, material);
    if (index < 0) return -1;
    return GetMaterialFileIndex(materials, index);
}

int32_t ExportMeshChunk(NodeRecord *record, int32_t mode) {
    if (record == nullptr) return 0;
    MeshSource source;
    if (!OpenSource(record, source)) return 0;
    int32_t result = 0;
    if (mode == 1) {
        result = BuildPreviewMesh(record, source);
    } else if (theExportContext != nullptr) {
        result = WriteMeshChunk(record, source);
    }
    theExporterUtility.hostMesh = nullptr;  // the triangle object goes with the source
    return result;
}
