// The exporter's one utility object: the host's utility interface, the export context and the record tables.
//
// theExporterUtility is static: constructed when the module loads, destroyed when it unloads. Most of
// the exporter's functions are its operations; each is defined in the folder of its concern (the walk and
// the tables in scene/, ExportScene in preview/, the host links and the run in plugin/), which this
// header, at the bottom of the exporter's layers, does not include.
#pragma once

#include <cstdint>

#include <max.h>
#include <utilapi.h>

#include "engine_access.h"
#include "state/export_context.h"
#include "state/file_state.h"

struct NodeRecord;
struct MaterialRecord;
struct TextureRecord;

class ExporterUtility : public UtilityObj {
public:
    ExporterUtility();
    ~ExporterUtility();
    ExporterUtility(const ExporterUtility &) = delete;
    ExporterUtility &operator=(const ExporterUtility &) = delete;

    // UtilityObj.
    void BeginEditParams(Interface *ip, IUtil *iu) override;
    void EndEditParams(Interface *ip, IUtil *iu) override;
    void DeleteThis() override {}  // the object is static

    // Host links.
    TimeValue GetExportTime() const { return exportTime; }
    Interface *GetHostInterface() const { return ip; }
    HWND GetRollupWindow() const { return rollupWindow; }

    // An export run of the rollup's "Run": records the scene, then opens the exporter window modally
    // over the rollup page. Returns 1 when the window has closed.
    int RunExport(HWND rollup);
    // Steps of the run before the window opens: the materials, then the nodes, of the host scene below
    // the root of the interface kept by BeginEditParams.
    void RecordHostScene();

    // The walk and the reset.
    void ResetExporter(HWND rollup);
    void CollectMaterials(INode *node);
    int CollectNodes(INode *node);
    int AddNodeRecord(Tab<NodeRecord *> &table, INode *node, uint32_t kind);
    int AddMaterialRecord(Tab<MaterialRecord *> &table, Mtl *material);
    int AddTextureRecord(Tab<TextureRecord *> &table, Texmap *map, uint32_t mapKind);

    // The exporter's own tables.
    int GetNodeCount() const { return nodes.Count(); }
    NodeRecord *GetNodeRecordAt(int index);
    uint32_t GetNodeKindFlags(int index);
    NodeRecord *FindNodeRecord(INode *node);
    int GetMaterialCount() const { return materials.Count(); }
    MaterialRecord *GetMaterialRecordAt(int index);
    uint32_t GetMaterialFlagsAt(int index);
    int GetTextureCount() const { return textures.Count(); }
    TextureRecord *GetTextureRecord(int index);
    const char *GetTextureMapName(int index);  // sanitised file name without folder, shared buffer
    // Frees every record and forgets the selections that point into the tables.
    void FreeAllRecords();

    // The scene export driver. Mode 1 builds the preview from the records (1); mode 0 asks for a .scn
    // path and writes the scene file: 1 when written, 0 when the user cancelled the save dialog, -1 when
    // the file could not be created or written (reported with an error box).
    int32_t ExportScene(int32_t mode);

    // --- Fields, by group ---------------------------------------------------------------------

    ExportContext context;

    // Conversion work fields: valid only while one conversion runs.
    int32_t totalBoneKeys;     // running total of bone keys
    EngineMesh *currentMesh;   // the engine mesh being built
    void *currentMeshScratch;  // its scratch block
    uintptr_t cameraScratch;
    Mtl *currentMaterial;  // the host material whose parameters are being sampled
    uintptr_t materialScratch[2];

    // Record tables.
    Tab<NodeRecord *> nodes;
    Tab<MaterialRecord *> materials;
    Tab<TextureRecord *> textures;

    // The file header being built: its flags and chunk count, written last.
    FileHeaderState fileHeader;

    int32_t BoneKeysWanted;  // bone chunks carry the bone's key block

    // Decomposition of the node transform being converted, and the host mesh being converted.
    Vector3 nodeTranslation;
    Quaternion nodeRotation;
    Vector3 nodeScale;
    float nodeParity;
    Mesh *hostMesh;

    int32_t SynchroPresent;  // the walk recorded a "SYNCHRO" dummy

    // Key tracks.
    List nodeTracks;
    List boneTracks;

    // Host links.
    HWND rollupWindow;
    IUtil *iu;
    Interface *ip;
    TimeValue exportTime;  // 0 at construction and never changed

    // Switches of the writers.
    int32_t KeyTracksWanted;   // mesh chunks carry their node's key block
    int32_t SkinWanted;        // mesh chunks carry the skin block when skinned
    int32_t SingleObjectSave;  // material chunks carry no material animation
};

extern ExporterUtility theExporterUtility;
