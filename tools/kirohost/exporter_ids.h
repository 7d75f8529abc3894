// The exporter's identifiers that kirohost uses: its dialog templates, controls, toolbar buttons and menu
// commands, each typed once here beside the name the exporter's headers give it. A test holds every one
// against those headers; the rest of kirohost takes them by name.
#pragma once

#include <string_view>

namespace kirohost {

struct NamedId {
    const char *name;
    int id;
};

inline constexpr NamedId kExporterIds[] = {
    // Dialog templates.
    {"IDD_ROLLUP", 101},
    {"IDD_EXPORTER", 118},
    {"IDD_PREFERENCES", 185},
    {"IDD_ABOUT", 186},
    {"IDD_TREE_PAGE", 202},
    // Controls of the templates.
    {"IDC_RUN", 1005},
    {"IDC_PREFERENCES", 1006},
    {"IDC_PREF_OK", 1108},
    {"IDC_PAGES", 1080},
    {"IDC_TIME_SLIDER", 1106},
    {"IDC_LOOP_RANGE", 1113},
    {"IDC_TREE", 1120},
    // The exporter window's playback buttons, made at run time.
    {"IDC_SEEK_START", 20000},
    {"IDC_PLAY", 20001},
    {"IDC_PAUSE", 20002},
    {"IDC_STOP", 20003},
    {"IDC_SEEK_END", 20004},
    // Commands of the pages' menus.
    {"ID_EXPORT_NODE", 40029},
    {"ID_SAVE_MESH", 40031},
    {"ID_SAVE_MESH_AS", 40032},
    {"ID_PREVIEW_TEXTURE", 40033},
    {"ID_STORE_IN_FILE", 40034},
    {"ID_DITHER_TEXTURE", 40035},
    {"ID_SAVE_SKINNED_MESH", 40036},
    {"ID_SAVE_SKINNED_MESH_AS", 40037},
    {"ID_SAVE_BONE_MOTION", 40038},
    // The toolbar's buttons, from the first to the last.
    {"ID_SAVE_SCENE", 50000},
    {"ID_CLOSE", 50001},
    {"ID_PREVIEW_CAMERA", 50002},
    {"ID_FRAME_VIEW", 50003},
    {"ID_TOGGLE_GRID", 50004},
    {"ID_SHADE_UNLIT", 50005},
    {"ID_SHADE_FLAT", 50006},
    {"ID_SHADE_GOURAUD", 50007},
    {"ID_RENDER_POINTS", 50008},
    {"ID_RENDER_WIRE", 50009},
    {"ID_RENDER_SOLID", 50010},
    {"ID_RENDER_TEXTURED", 50011},
    {"ID_SHAPE_BOX", 50012},
    {"ID_SHAPE_SPHERE", 50013},
    {"ID_SHAPE_CYLINDER", 50014},
    {"ID_SPIN_VIEW1", 50015},
    {"ID_SPIN_VIEW2", 50016},
    {"ID_SPIN_VIEW3", 50017},
    {"ID_SPIN_VIEW4", 50018},
    {"ID_HELP", 50019},
    {"ID_PREFERENCES", 50020},
    {"ID_ABOUT", 50021},
    {"ID_RENDER_PREVIEW", 50022},
    {"ID_TEXTURE_PREVIEW", 50023},
};

// The identifier of one of the names above, at compile time: a name the table lacks stops the build.
consteval int ExporterId(std::string_view name) {
    for (const NamedId &n : kExporterIds)
        if (name == n.name) return n.id;
    throw "no exporter identifier of that name";
}

// Those that kirohost's code uses by themselves.
constexpr int kRollupDialog = ExporterId("IDD_ROLLUP");
constexpr int kExporterDialog = ExporterId("IDD_EXPORTER");
constexpr int kPreferencesDialog = ExporterId("IDD_PREFERENCES");
constexpr int kAboutDialog = ExporterId("IDD_ABOUT");
constexpr int kPageDialogId = ExporterId("IDD_TREE_PAGE");
constexpr int kRunButton = ExporterId("IDC_RUN");
constexpr int kPageTabsId = ExporterId("IDC_PAGES");
constexpr int kPageTreeId = ExporterId("IDC_TREE");
constexpr int kFirstToolbarButton = ExporterId("ID_SAVE_SCENE");
constexpr int kCloseButton = ExporterId("ID_CLOSE");
constexpr int kLastToolbarButton = ExporterId("ID_TEXTURE_PREVIEW");

}  // namespace kirohost
