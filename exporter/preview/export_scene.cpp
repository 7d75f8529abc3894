// ExportScene: the common start and the preview build of the whole recorded scene.
#include "preview/export_scene.h"

#include <cstdio>
#include <cstring>

#include <maxapi.h>

#include "animation/key_track.h"
#include "animation/synchro_track.h"
#include "convert/bone_convert.h"
#include "convert/bone_motion.h"
#include "convert/camera_convert.h"
#include "convert/dummy_convert.h"
#include "convert/light_convert.h"
#include "convert/material_convert.h"
#include "convert/mesh_convert.h"
#include "convert/mesh_skin.h"
#include "convert/texture_convert.h"
#include "format/file_conventions.h"
#include "scene/record_tables.h"
#include "scene/records.h"
#include "state/exporter_utility.h"
#include "state/preference_bits.h"
#include "state/sampling_clock.h"

namespace {

// The progress bar's function: the host may poll it for a cancel, and nothing is ever cancelled.
DWORD WINAPI NoProgressCancel(LPVOID) { return 0; }

// The host's progress bar, when there is a host.
void BeginProgress(const char *title) {
    if (Interface *ip = theExporterUtility.ip) {
        char text[64];
        std::snprintf(text, sizeof text, "%s", title);
        ip->ProgressStart(text, TRUE, NoProgressCancel, nullptr);
    }
}
void StepProgress(int percent) {
    if (Interface *ip = theExporterUtility.ip) ip->ProgressUpdate(percent);
}
void EndProgress() {
    if (Interface *ip = theExporterUtility.ip) ip->ProgressEnd();
}

// (i × 100) / n in 64 bits, so that a long table cannot overflow the product.
int Percent(int i, int n) { return n > 0 ? static_cast<int>(int64_t{i} * 100 / n) : 0; }

uint32_t KindOf(const NodeRecord *record) { return record->kindFlags & NODE_KIND_MASK; }
bool Ticked(const NodeRecord *record) { return (record->kindFlags & NODE_EXPORT) != 0; }
bool IsBone(uint32_t kind) { return kind == NODE_ROOT_BONE || kind == NODE_BONE; }

// Step 4: a used material whose slots name a texture without a readable image file gets a note per slot;
// so does one whose texture, written by name, shares that name with another image file, which would be
// lost where the scene is published.
void NoteMissingTextures() {
    ExporterUtility &u = theExporterUtility;
    const bool byName = (u.context.preferences & PREF_INSERT_TEXTURES) == 0;
    for (int i = 0; i < u.materials.Count(); ++i) {
        MaterialRecord *material = u.materials[i];
        if ((material->flags & MAT_USED) == 0) continue;
        for (int slot = 0; slot < 3; ++slot) {
            const int number = material->textureSlots[slot];
            if (number == 0 || number > u.textures.Count()) continue;
            const TextureRecord *texture = u.textures[number - 1];
            // Room for the whole text; the log keeps its first LOG_TEXT_LENGTH characters.
            char text[LOG_TEXT_LENGTH + 128];
            if (texture->fileSize <= 0) {
                std::snprintf(text, sizeof text, "The texture %s has not been found on the hard drive.",
                              texture->fileName);
                AddLogEntry(&material->log, text);
            }
            if (byName && TextureNameTaken(u.textures, number - 1, 0)) {
                std::snprintf(text, sizeof text,
                              "The texture %s is written by name, as is another image file of that name: only "
                              "one of them can be published.",
                              texture->fileName);
                AddLogEntry(&material->log, text);
            }
        }
    }
}

// Step 6: the tracks of an earlier build go, and no record keeps an index into the old node list.
void FreePreviousTracks() {
    ExporterUtility &u = theExporterUtility;
    FreeKeyTracks(u.nodeTracks);
    FreeKeyTracks(u.boneTracks);
    for (int i = 0; i < u.nodes.Count(); ++i) {
        u.nodes[i]->keyTrack[KEY_TRACK_NODE] = NO_KEY_TRACK;
        u.nodes[i]->keyTrack[KEY_TRACK_TARGET] = NO_KEY_TRACK;
    }
}

// Room for the slots before a build appends to the list: the list grows one slot at a time, copying
// every item, so a build of many records would copy the list once per record. Without the memory the
// list just grows as it would have.
void ReserveListSlots(List *list, size_t slots) {
    if (slots <= static_cast<size_t>(list->capacity) || slots > INT32_MAX / sizeof(void *)) return;
    auto *items = static_cast<void **>(AllocateMemory(static_cast<uint32_t>(slots * sizeof(void *))));
    if (items == nullptr) return;
    if (list->count > 0) std::memcpy(items, list->items, static_cast<size_t>(list->count) * sizeof(void *));
    FreeMemory(list->items);
    list->items = items;
    list->capacity = static_cast<int32_t>(slots);
}

void BuildBones() {
    ExporterUtility &u = theExporterUtility;
    BeginProgress("Collecting Bones");
    const int n = u.nodes.Count();
    // By skeleton, as the files write them: each bone then goes to its own skeleton, which is the
    // current one while its bones are built.
    int built = 0;
    for (const std::vector<NodeRecord *> &skeleton : BonesBySkeleton()) {
        for (NodeRecord *record : skeleton) {
            record->engineObject = nullptr;  // set again by the build; never an object of an earlier one
            ExportBone(record, 1);
            StepProgress(Percent(built++, n));
        }
    }
    EndProgress();

    SampleBoneMotion();
    for (int32_t i = 0; i < u.boneTracks.count; ++i) ExportBoneKeys(static_cast<KeyTrack *>(u.boneTracks.items[i]), 1);

    // The bone build leaves the skeleton in each record; from here on a record holds its own bone, or
    // nothing when the skeleton has no bone of its name (a bone the engine refused).
    for (int i = 0; i < n; ++i) {
        NodeRecord *record = u.nodes[i];
        if (!Ticked(record) || !IsBone(KindOf(record))) continue;
        record->engineObject = FindSkeletonBone(static_cast<Skeleton *>(record->engineObject), record->name);
    }

    if (Scene *scene = u.context.mainScene) {
        for (int32_t i = 0; i < scene->skeletons.count; ++i) {
            CreateBoneMeshes(static_cast<Skeleton *>(scene->skeletons.items[i]));
        }
    }
}

void BuildNodes() {
    ExporterUtility &u = theExporterUtility;
    BeginProgress("Creating Node List");
    const int n = u.nodes.Count();
    // Which meshes are skinned is known before any is converted: a skinned mesh carries no links, and a
    // camera's target may hang under a mesh that comes later in the table.
    for (int i = 0; i < n; ++i) {
        NodeRecord *record = u.nodes[i];
        if (Ticked(record) && KindOf(record) == NODE_MESH) MarkSkinnedMesh(record);
    }
    for (int i = 0; i < n; ++i) {
        NodeRecord *record = u.nodes[i];
        if (Ticked(record)) {
            switch (KindOf(record)) {
            case NODE_MESH:
                if (ExportMeshChunk(record, 1) == 1) u.context.objectCount += 1;
                break;
            case NODE_CAMERA: ExportCamera(record, 1); break;
            case NODE_DUMMY:
                if (ExportDummy(record, 1) == 1) u.context.objectCount += 1;
                break;
            default: break;
            }
        }
        StepProgress(Percent(i, n));
    }
    EndProgress();

    BeginProgress("Creating Lights List");
    for (int i = 0; i < n; ++i) {
        NodeRecord *record = u.nodes[i];
        if (Ticked(record) && KindOf(record) == NODE_LIGHT) ExportLight(record, 1);
        StepProgress(Percent(i, n));
    }
    EndProgress();

    BeginProgress("Creating the Node Hierarchy");
    for (int i = 0; i < n; ++i) {
        if (Ticked(u.nodes[i])) LinkPreviewHierarchy(u.nodes[i]);
        StepProgress(Percent(i, n));
    }
    EndProgress();
}

// The engine node of a record that children may hang under: a built mesh or dummy that is not skinned, else
// null.
NodeHeader *CarrierNode(INode *node) {
    if (node == nullptr) return nullptr;
    NodeRecord *record = theExporterUtility.FindNodeRecord(node);
    if (record == nullptr || record->engineObject == nullptr || (record->kindFlags & NODE_SKINNED) != 0) return nullptr;
    const uint32_t kind = KindOf(record);
    if (kind != NODE_MESH && kind != NODE_DUMMY) return nullptr;
    return &static_cast<EngineMesh *>(record->engineObject)->node;
}

}  // namespace

uint32_t PackBackgroundColor(float red, float green, float blue, bool trueColor) {
    const uint32_t r = ColorChannelToByte(red);
    const uint32_t g = ColorChannelToByte(green);
    const uint32_t b = ColorChannelToByte(blue);
    if (trueColor) return (r << 16) | (g << 8) | b;
    return ((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3);
}

SceneSettings ReadSceneSettings() {
    ExporterUtility &u = theExporterUtility;
    SceneSettings settings{};
    Interface *ip = u.ip;
    if (ip == nullptr) return settings;
    const TimeValue t = u.GetExportTime();
    Interval valid = FOREVER;
    const Point3 ambient = ip->GetAmbient(t, valid);
    settings.ambient = Vector3{ambient.x, ambient.y, ambient.z};
    u.context.sceneAmbient = settings.ambient;
    valid = FOREVER;
    const Point3 background = ip->GetBackGround(t, valid);
    settings.background = PackBackgroundColor(background.x, background.y, background.z, u.context.trueColor == 1);
    const SamplingClock clock = RunSamplingClock();
    settings.animationStart = clock.start;
    settings.animationEnd = clock.end;
    return settings;
}

void LinkPreviewHierarchy(NodeRecord *record) {
    if (record->engineObject == nullptr) return;
    switch (KindOf(record)) {
    case NODE_MESH:
    case NODE_DUMMY:
        if ((record->kindFlags & NODE_SKINNED) != 0) break;  // placed by its bones alone (NODE_SKINNED)
        if (NodeHeader *parent = CarrierNode(record->parent)) {
            AttachChildToNode(parent, &static_cast<EngineMesh *>(record->engineObject)->node);
        }
        break;
    case NODE_CAMERA: {
        auto *camera = static_cast<Camera *>(record->engineObject);
        if (NodeHeader *parent = CarrierNode(record->parent)) AttachChildToNode(parent, &camera->node);
        if (NodeHeader *parent = CarrierNode(record->targetLink)) AttachChildToNode(parent, &camera->targetNode);
        break;
    }
    case NODE_LIGHT: {
        auto *light = static_cast<Light *>(record->engineObject);
        if (NodeHeader *parent = CarrierNode(record->parent)) AttachChildToNode(parent, &light->node);
        if (NodeHeader *parent = CarrierNode(record->targetLink)) AttachChildToNode(parent, &light->targetNode);
        break;
    }
    default: break;
    }
}

int32_t BuildPreviewScene(const SceneSettings &settings) {
    ExporterUtility &u = theExporterUtility;
    ExportContext &context = u.context;

    // The first mesh sets both corners.
    context.sceneMin = Vector3{5000.0f, 5000.0f, 5000.0f};
    context.sceneMax = Vector3{-5000.0f, -5000.0f, -5000.0f};
    if (context.mainViewport != nullptr) {
        context.mainViewport->clearColor = (context.preferences & PREF_DEPTH_COMPLEXITY) ? 0 : settings.background;
    }

    BeginProgress("Collecting Materials");
    ExportMaterials(nullptr, 1);
    StepProgress(50);
    ExportTextures(1);
    EndProgress();
    NoteMissingTextures();

    context.objectCount = 0;
    if (u.SynchroPresent) {
        for (int i = 0; i < u.nodes.Count(); ++i) {
            if (KindOf(u.nodes[i]) == NODE_SYNCHRO) ExportSynchroTrack(u.nodes[i], 0, 1);
        }
    }

    FreePreviousTracks();
    // A record has at most two node tracks (a camera's or light's eye and target) or one bone track.
    ReserveListSlots(&u.nodeTracks, 2 * static_cast<size_t>(u.nodes.Count()));
    ReserveListSlots(&u.boneTracks, static_cast<size_t>(u.nodes.Count()));
    BuildBones();
    BuildNodes();

    if (context.mainScene != nullptr) {
        auto *group = static_cast<KfGroup *>(context.mainScene->clientData);
        // The keyframer refuses a range that does not run forwards, and the group keeps its own then.
        if (group != nullptr) {
            KfGroupSetRange(group, static_cast<float>(settings.animationStart) / 4800.0f,
                            static_cast<float>(settings.animationEnd) / 4800.0f);
        }
    }
    return 1;
}

int32_t ExporterUtility::ExportScene(int32_t mode) {
    const SamplingClockRun run;  // the host's clock, read once for the whole scene
    const SceneSettings settings = ReadSceneSettings();
    if (mode == 1) return BuildPreviewScene(settings);
    return WriteSceneFile(settings);
}
