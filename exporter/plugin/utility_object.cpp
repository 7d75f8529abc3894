// The utility object's life, its rollup page, and the export run that "Run" starts.
#include "state/exporter_utility.h"

#include "host_variant.h"
#include "plugin/dialogs.h"
#include "plugin/plugin_entry.h"
#include "resources/resource.h"
#include "scene/record_tables.h"
#include "state/module_handle.h"
#include "ui/exporter_dialog.h"

// RunExport reads this pointer at each run, so a replacement takes effect from the next "Run".
DLGPROC theExporterWindowProc = ExporterDlgProc;

// Every field starts zero; then the rotation of the decomposition is the identity.
ExporterUtility::ExporterUtility()
    : context{},
      totalBoneKeys(0),
      currentMesh(nullptr),
      currentMeshScratch(nullptr),
      cameraScratch(0),
      currentMaterial(nullptr),
      materialScratch{0, 0},
      fileHeader{},
      BoneKeysWanted(0),
      nodeTranslation{0.0f, 0.0f, 0.0f},
      nodeRotation{0.0f, 0.0f, 0.0f, 1.0f},
      nodeScale{0.0f, 0.0f, 0.0f},
      nodeParity(0.0f),
      hostMesh(nullptr),
      SynchroPresent(0),
      nodeTracks{},
      boneTracks{},
      rollupWindow(nullptr),
      iu(nullptr),
      ip(nullptr),
      exportTime(0),
      KeyTracksWanted(0),
      SkinWanted(0),
      SingleObjectSave(0) {}

// The records go before the lists shrink, since the lists are what lead to them.
ExporterUtility::~ExporterUtility() {
    FreeAllRecords();
    nodes.Shrink();
    materials.Shrink();
    textures.Shrink();
}

void ExporterUtility::BeginEditParams(Interface *hostInterface, IUtil *util) {
    ip = hostInterface;
    iu = util;
    // Both interface pointers are set by now, because the page's WM_INITDIALOG, which calls
    // ResetExporter, can arrive inside this call, before rollupWindow has its value.
    rollupWindow = host_variant::AddRollupPage(ip, GetModuleHandleOfPlugin(), IDD_ROLLUP, RollupDlgProc,
                                               GetResourceString(IDS_PARAMETERS));
}

void ExporterUtility::EndEditParams(Interface *hostInterface, IUtil *util) {
    (void)util;
    iu = nullptr;
    ip = nullptr;
    // The ip member is already null here, so the page is deleted through the parameter.
    if (hostInterface) hostInterface->DeleteRollupPage(rollupWindow);
    rollupWindow = nullptr;
}

// The scene is recorded before the dialog opens, so the dialog finds the tables filled. The dialog
// is modal: the call returns once it closes, and the result is 1 however it ended.
int ExporterUtility::RunExport(HWND rollup) {
    RecordHostScene();
    DialogBoxParamA(GetModuleHandleOfPlugin(), MAKEINTRESOURCEA(IDD_EXPORTER), rollup, theExporterWindowProc, 0);
    return 1;
}

void ExporterUtility::RecordHostScene() {
    // Reset even when there is no host or root node, so no state of an earlier scene survives.
    SynchroPresent = 0;
    context.ready = 0;
    INode *root = ip ? ip->GetRootNode() : nullptr;
    if (root) {
        // A hidden root skips the whole material pass, while the nodes below are still collected.
        if (!root->IsHidden()) {
            // The root's own material is added here because the walk starts at its children.
            AddMaterialRecord(materials, root->GetMtl());
            for (int i = 0; i < root->NumberOfChildren(); ++i) CollectMaterials(root->GetChildNode(i));
        }
        for (int i = 0; i < root->NumberOfChildren(); ++i) CollectNodes(root->GetChildNode(i));
    }
}
