// The scene file (.scn) with its name log (.Log) and synchro marker list (.Txt). Each is written under a
// staged name and renamed into place once complete, so that a failed export leaves any earlier file whole.
#include "files/scene_file.h"

#include <cstdio>
#include <cstring>

#include <maxapi.h>

#include "animation/synchro_log.h"
#include "animation/synchro_track.h"
#include "convert/bone_convert.h"
#include "convert/camera_convert.h"
#include "convert/dummy_convert.h"
#include "convert/light_convert.h"
#include "convert/material_convert.h"
#include "convert/mesh_convert.h"
#include "convert/texture_convert.h"
#include "files/name_log.h"
#include "files/publish_wizard.h"
#include "files/save_dialog.h"
#include "files/staged_file.h"
#include "format/file_frame.h"
#include "scene/names.h"
#include "scene/record_tables.h"
#include "state/exporter_utility.h"
#include "state/preference_bits.h"
#include "state/sampling_clock.h"

namespace {

constexpr uint32_t kSynchroBlockFollows = 0x80000000u;
constexpr uint32_t kSynchroWordOffset = 12;

uint32_t KindOf(const NodeRecord *record) { return record->kindFlags & NODE_KIND_MASK; }
bool Ticked(const NodeRecord *record) { return (record->kindFlags & NODE_EXPORT) != 0; }

// Steps 5 to 10: the synchro block and every chunk, in the file's order.
void WriteSceneBody(OutputFile &file, NameLogLists &lists) {
    ExporterUtility &u = theExporterUtility;
    FileHeaderState &header = u.fileHeader;
    const int n = u.nodes.Count();

    // Only the first SYNCHRO track with keys writes a block (see ExportSynchroTrack), so the word says
    // whether any of them wrote one.
    if (u.SynchroPresent) {
        bool block = false;
        for (int i = 0; i < n; ++i) {
            if (KindOf(u.nodes[i]) == NODE_SYNCHRO && ExportSynchroTrack(u.nodes[i], 0, 0) == 1) block = true;
        }
        if (block) {
            const uint32_t end = TellOutput(file);
            SeekOutput(file, kSynchroWordOffset);
            WriteU32(file, kSynchroBlockFollows);
            SeekOutput(file, end);
        }
    }

    ExportMaterials(&lists.materials, 0);  // counts its chunks and sets HDR_MATERIAL itself

    for (const std::vector<NodeRecord *> &skeleton : BonesBySkeleton()) {
        for (NodeRecord *record : skeleton) {
            if (ExportBone(record, 0) == 1) CountChunk(header, HDR_SKELETON);
        }
    }
    for (int i = 0; i < n; ++i) {
        NodeRecord *record = u.nodes[i];
        if (!Ticked(record)) continue;
        if (KindOf(record) == NODE_MESH && ExportMeshChunk(record, 0) == 1) {
            CountChunk(header, HDR_MESH);
            AddListElement(&lists.meshes, record);
        } else if (KindOf(record) == NODE_DUMMY && ExportDummy(record, 0) == 1) {
            CountChunk(header, HDR_HELPER);
        }
    }
    for (int i = 0; i < n; ++i) {
        NodeRecord *record = u.nodes[i];
        if (!Ticked(record)) continue;
        if (KindOf(record) == NODE_CAMERA && ExportCamera(record, 0) == 1) {
            CountChunk(header, HDR_CAMERA);
            AddListElement(&lists.cameras, record);
        } else if (KindOf(record) == NODE_LIGHT && ExportLight(record, 0) == 1) {
            CountChunk(header, HDR_LIGHT);
            AddListElement(&lists.lights, record);
        }
    }
    ExportTextures(0);  // counts its chunks and sets HDR_TEXTURE itself

    // Written by name, two images of one file name are one file where the scene is published.
    if ((u.context.preferences & PREF_INSERT_TEXTURES) == 0) {
        for (int i = 0; i < u.textures.Count(); ++i) {
            if ((u.textures[i]->flags & NODE_EXPORT) && TextureNameTaken(u.textures, i, NODE_EXPORT))
                AddListElement(&lists.textureNameCollisions, u.textures[i]);
        }
    }
}

// The .scn under its staged name, then in place. False when any step failed; the staged file is gone then.
bool WriteScene(const char *path, const SceneSettings &settings, NameLogLists &lists) {
    ExporterUtility &u = theExporterUtility;
    char staged[STAGED_PATH_SIZE];
    OutputFile &file = u.context.outputFile;
    if (!CreateStagedFile(path, staged, file)) return false;
    u.SkinWanted = 1;
    u.BoneKeysWanted = 1;
    // The flags start from the base, which also clears the mark of key blocks written.
    BeginExportFile(file, Tag::SCN, TexturedFileBaseFlags(), u.fileHeader);
    WriteU32(file, 0);  // the synchro word, set once a block was written
    WriteU32(file, settings.background);
    WriteI32(file, settings.animationStart);
    WriteI32(file, settings.animationEnd);
    WriteSceneBody(file, lists);
    if (!FinishExportFile(file, u.fileHeader)) {
        DiscardStagedFile(staged);
        return false;
    }
    return CommitStagedFile(staged, path);
}

bool WriteNameLogFile(const char *path, const NameLogLists &lists) {
    char staged[STAGED_PATH_SIZE];
    OutputFile file;
    if (!CreateStagedFile(path, staged, file)) return false;
    WriteNameLog(file, lists);
    if (!CloseOutputFile(file)) {
        DiscardStagedFile(staged);
        return false;
    }
    return CommitStagedFile(staged, path);
}

bool WriteMarkerListFile(const char *path) {
    char staged[STAGED_PATH_SIZE];
    OutputFile file;
    if (!CreateStagedFile(path, staged, file)) return false;
    if (WriteSynchroMarkerList(file) != 1) {
        DiscardStagedFile(staged);
        return false;
    }
    return CommitStagedFile(staged, path);
}

// A companion that cannot be written is reported; the scene file itself stays good.
void WriteCompanion(const char *scenePath, const char *extension, bool (*write)(const char *, const NameLogLists &),
                    const NameLogLists &lists) {
    char path[STAGED_PATH_SIZE];
    const bool named = CompanionPath(scenePath, extension, path, sizeof path);
    // The save refuses such a name first; should one come through, the scene is what must stay whole.
    if (named && CompareStringsNoCase(path, scenePath) == 0) return;
    if (!named || !write(path, lists)) ReportFileFailure(named ? path : scenePath);
}

// The companion that would be written over the scene file itself: names are the platform's, blind to
// letter case, so "X.LOG" is its own name log. Null when every companion has a name of its own.
const char *CompanionOverScene(const char *path) {
    if ((theExporterUtility.context.preferences & PREF_LOGS) == 0) return nullptr;
    struct Companion {
        const char *extension;
        const char *what;
        bool written;
    };
    const Companion companions[] = {
        {"Log", "name log", true},
        {"Txt", "synchro marker list", SynchroMarkerCount() > 0},
    };
    for (const Companion &companion : companions) {
        char named[STAGED_PATH_SIZE];
        if (companion.written && CompanionPath(path, companion.extension, named, sizeof named) &&
            CompareStringsNoCase(named, path) == 0) {
            return companion.what;
        }
    }
    return nullptr;
}

}  // namespace

uint32_t TexturedFileBaseFlags() {
    const uint32_t preferences = theExporterUtility.context.preferences;
    uint32_t flags = HDR_BASE;
    if ((preferences & PREF_INSERT_TEXTURES) == 0) flags |= HDR_TEXTURE_NAMES;
    if (preferences & PREF_DITHER_TEXTURES) flags |= HDR_DITHER;
    return flags;
}

bool CompanionPath(const char *path, const char *extension, char *out, size_t size) {
    if (path == nullptr || extension == nullptr || out == nullptr || size == 0) return false;
    const char *name = path;
    for (const char *c = path; *c != '\0'; ++c) {
        if (*c == '\\' || *c == '/') name = c + 1;
    }
    const char *dot = std::strrchr(name, '.');
    const size_t stem = dot != nullptr && dot != name ? static_cast<size_t>(dot - path) : std::strlen(path);
    const int length = std::snprintf(out, size, "%.*s.%s", static_cast<int>(stem), path, extension);
    if (length < 0 || static_cast<size_t>(length) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

const char *DefaultExportName() {
    Interface *ip = theExporterUtility.ip;
    const char *current = ip != nullptr ? ip->GetCurFileName().data() : "";
    return StripExtension(StripDirectory(current));
}

int32_t WriteSceneFile(const SceneSettings &settings) {
    const SamplingClockRun run;  // the host's clock, read once for the file and its objects
    ExporterUtility &u = theExporterUtility;
    ExportContext &context = u.context;
    const char *chosen =
        AskSaveFileName(GetActiveWindow(), "scn", "Files scn|*.scn||", context.lastSaveFolder, DefaultExportName());
    if (chosen == nullptr) return 0;
    char path[FILE_PATH_SIZE];
    std::snprintf(path, sizeof path, "%s", chosen);
    std::snprintf(context.lastSaveFolder, sizeof context.lastSaveFolder, "%s", GetDirectory(path));

    if (const char *companion = CompanionOverScene(path)) {
        char text[FILE_PATH_SIZE + 160];
        std::snprintf(text, sizeof text,
                      "The scene cannot be saved as %s: its %s would be written over it. Save it under a name "
                      "ending in .scn.",
                      path, companion);
        MessageBoxA(GetActiveWindow(), text, "KiRo", MB_OK | MB_ICONERROR);
        return 0;
    }

    NameLogLists lists{};
    if (!WriteScene(path, settings, lists)) {
        FreeNameLogLists(lists);
        ReportFileFailure(path);
        return -1;
    }
    if (context.preferences & PREF_LOGS) {
        WriteCompanion(path, "Log", WriteNameLogFile, lists);
        if (SynchroMarkerCount() > 0) {
            WriteCompanion(
                path, "Txt", [](const char *txt, const NameLogLists &) { return WriteMarkerListFile(txt); }, lists);
        }
    }
    FreeNameLogLists(lists);
    RunPublishWizard(path);
    return 1;
}
