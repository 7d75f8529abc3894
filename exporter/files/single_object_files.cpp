// SaveMesh, SaveSkinnedMesh and SaveBoneMotion over the chunk writers, with the writers' switches and
// the material file indices restored on every way out.
#include "files/single_object_files.h"

#include <cstdio>

#include <triobj.h>

#include "convert/bone_convert.h"
#include "convert/material_convert.h"
#include "convert/mesh_convert.h"
#include "convert/mesh_skin.h"
#include "convert/texture_convert.h"
#include "files/publish_wizard.h"
#include "files/save_dialog.h"
#include "files/scene_file.h"
#include "files/staged_file.h"
#include "format/file_frame.h"
#include "format/file_routines.h"
#include "scene/names.h"
#include "scene/record_tables.h"
#include "state/exporter_utility.h"
#include "state/sampling_clock.h"

namespace {

constexpr uint32_t kMotionWord = 30;

bool Ticked(const NodeRecord *record) { return (record->kindFlags & NODE_EXPORT) != 0; }

// The material a face uses, by the mesh converter's rule (FaceMaterialSlot): the node's material, or
// its sub-material at the face's material id modulo their count; so every slot the MSH chunk gives a
// face names a MAT chunk written here.
Mtl *FaceMaterial(Mtl *material, Mesh &mesh, int face) {
    if (material == nullptr || material->NumSubMtls() <= 0) return material;
    return material->GetSubMtl(mesh.getFaceMtlIndex(face) % material->NumSubMtls());
}

// MAT chunks of the materials the mesh's faces use, in order of first use, numbered from 0.
void WriteFaceMaterials(NodeRecord *record) {
    ExporterUtility &u = theExporterUtility;
    int deleteIt = 0;
    TriObject *tri = ConvertNodeToTriObject(record->node, u.GetExportTime(), deleteIt);
    if (tri == nullptr) return;
    Mtl *nodeMaterial = record->node->GetMtl();
    int32_t next = 0;
    for (int face = 0; face < tri->mesh.getNumFaces(); ++face) {
        const int index = FindRecordIndex(u.materials, FaceMaterial(nodeMaterial, tri->mesh, face));
        if (index < 0 || u.materials[index]->fileIndex != -1) continue;
        ExportMaterial(u.materials[index], 0);
        CountChunk(u.fileHeader, HDR_MATERIAL);
        u.materials[index]->fileIndex = next++;
    }
    if (deleteIt) tri->DeleteMe();
}

// TEX chunks of the textures the materials written use, in table order.
void WriteUsedTextures() {
    ExporterUtility &u = theExporterUtility;
    for (int i = 0; i < u.textures.Count(); ++i) {
        if ((u.textures[i]->flags & TEX_USED) && ExportTexture(u.textures[i], i, 0) == 1) {
            CountChunk(u.fileHeader, HDR_TEXTURE);
        }
    }
}

// The object flags of the chunk that starts at offset, read back from the closed file; 0 when they
// cannot be read.
uint32_t ReadObjectFlags(const char *path, uint32_t offset) {
    HANDLE file = FileOpenRead(path);
    if (file == INVALID_HANDLE_VALUE) return 0;
    uint32_t flags = 0;
    uint8_t bytes[4] = {};
    if (FileSeek(file, static_cast<LONG>(offset + 8), 0) == offset + 8 && FileRead(file, bytes, 4) == 4) {
        flags = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
    }
    FileClose(file);
    return flags;
}

// The box of a mesh file left out for its node, not for the disk: the node gave no mesh, or (hasMesh) its
// skin reads no weights for its vertices.
void ReportUnusableMesh(const NodeRecord *record, const char *path, bool hasMesh) {
    char text[RECORD_NAME_LENGTH + MAX_PATH + 160];
    if (hasMesh) {
        std::snprintf(text, sizeof text,
                      "The mesh %s has no usable skin: its skin gives no bone weights for its vertices. The file %s "
                      "was not written.",
                      record->name, path);
    } else {
        std::snprintf(text, sizeof text, "The node %s gives no mesh to write. The file %s was not written.",
                      record->name, path);
    }
    MessageBoxA(GetActiveWindow(), text, "KiRo", MB_OK | MB_ICONERROR);
}

// Closes the file and, when every step went well, puts it in place; otherwise throws the staged copy
// away and tells the user.
int32_t FinishStaged(bool good, const char *staged, const char *path) {
    OutputFile &file = theExporterUtility.context.outputFile;
    if (!FinishExportFile(file, theExporterUtility.fileHeader)) good = false;
    if (good && CommitStagedFile(staged, path)) return 1;
    DiscardStagedFile(staged);
    ReportFileFailure(path);
    return SAVE_FAILED;
}

// The mesh files' common steps: .msh (skinned false) and .skn. The switches and the material file
// indices come back as they were on every path.
int32_t WriteMeshFile(NodeRecord *record, const char *path, bool skinned, INode *skinRoot) {
    ExporterUtility &u = theExporterUtility;
    OutputFile &file = u.context.outputFile;
    char staged[STAGED_PATH_SIZE];
    if (skinned) u.BoneKeysWanted = 0;
    if (!CreateStagedFile(path, staged, file)) {
        ReportFileFailure(path);
        // The switches are left as after any mesh file.
        u.KeyTracksWanted = 1;
        u.SkinWanted = 1;
        u.SingleObjectSave = 0;
        if (skinned) u.BoneKeysWanted = 1;
        return SAVE_FAILED;
    }
    BeginExportFile(file, skinned ? Tag::SKN : Tag::MSH, TexturedFileBaseFlags(), u.fileHeader);
    u.SingleObjectSave = 1;
    SaveMaterialFileIndices(u.materials);
    WriteFaceMaterials(record);

    u.KeyTracksWanted = 0;
    if (skinned) {
        // The skin's skeleton: the bones of the skeleton that starts at the skin's root node. Known by
        // the node, not the name, which another skeleton's root may share but for letter case.
        for (const std::vector<NodeRecord *> &skeleton : BonesBySkeleton()) {
            if (skeleton.front()->node != skinRoot || !StartsSkeleton(skeleton.front())) continue;
            for (NodeRecord *bone : skeleton) {
                if (ExportBone(bone, 0) == 1) CountChunk(u.fileHeader, 0);
            }
            break;
        }
    }
    u.SkinWanted = skinned ? 1 : 0;
    const uint32_t meshStart = TellOutput(file);
    bool good = ExportMeshChunk(record, 0) == 1;
    if (good) CountChunk(u.fileHeader, HDR_MESH);
    u.SkinWanted = 1;
    WriteUsedTextures();

    const bool written = FinishExportFile(file, u.fileHeader);
    RestoreMaterialFileIndices(u.materials);
    u.KeyTracksWanted = 1;
    u.SingleObjectSave = 0;
    if (skinned) u.BoneKeysWanted = 1;

    // A mesh the skin could not be read for was written rigid: that is no skinned mesh.
    const bool skinRead = !skinned || !good || !written || (ReadObjectFlags(staged, meshStart) & MSH_SKIN_BLOCK) != 0;
    if (good && written && skinRead && CommitStagedFile(staged, path)) return 1;
    DiscardStagedFile(staged);
    // Every byte went out: what stopped the file is the node, and the user is told what is wrong with it.
    if (written && (!good || !skinRead)) ReportUnusableMesh(record, path, good);
    else ReportFileFailure(path);
    return SAVE_FAILED;
}

}  // namespace

int32_t SaveMesh(NodeRecord *record, const char *path) {
    if (record == nullptr || !Ticked(record)) return 1;
    const SamplingClockRun run;  // the host's clock, read once for the mesh and its materials
    const int32_t result = WriteMeshFile(record, path, false, nullptr);
    if (result == 1) RunPublishWizard(path);
    return result;
}

int32_t SaveSkinnedMesh(NodeRecord *record, const char *path) {
    if (record == nullptr || !Ticked(record)) return 1;
    const SamplingClockRun run;  // the host's clock, read once for the mesh, its materials and its bones
    INode *root = FindSkinBones(record, 0);
    if (root == nullptr) {
        MessageBoxA(nullptr, "No Skeleton attached to this mesh ...", "Eport Mesh Skin Error", MB_OK);
        return 0;
    }
    return WriteMeshFile(record, path, true, root);
}

int32_t SaveBoneMotion() {
    const SamplingClockRun run;  // the host's clock, read once for every skeleton's motion
    ExporterUtility &u = theExporterUtility;
    ExportContext &context = u.context;
    const char *chosen =
        AskSaveFileName(GetActiveWindow(), "act", "Files act|*.act||", context.lastSaveFolder, DefaultExportName());
    if (chosen == nullptr) return SAVE_CANCELLED;
    char path[FILE_PATH_SIZE];
    std::snprintf(path, sizeof path, "%s", chosen);
    std::snprintf(context.lastSaveFolder, sizeof context.lastSaveFolder, "%s", GetDirectory(path));

    char staged[STAGED_PATH_SIZE];
    OutputFile &file = context.outputFile;
    if (!CreateStagedFile(path, staged, file)) {
        ReportFileFailure(path);
        return SAVE_FAILED;
    }
    BeginExportFile(file, Tag::MOT, HDR_ACT_BASE, u.fileHeader);
    WriteU32(file, kMotionWord);
    u.BoneKeysWanted = 1;
    for (const std::vector<NodeRecord *> &skeleton : BonesBySkeleton()) {
        for (NodeRecord *record : skeleton) {
            if (ExportBone(record, 0) == 1) CountChunk(u.fileHeader, HDR_SKELETON);
        }
    }
    return FinishStaged(true, staged, path);
}
