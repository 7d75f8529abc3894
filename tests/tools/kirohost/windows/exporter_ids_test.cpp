// kirohost's copy of the exporter's identifiers against the exporter's own headers: every name kirohost types
// a number for has that number in the headers, and a script names every control, button and menu command by
// the headers' names.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "exporter_ids.h"
#include "resources/resource.h"
#include "script.h"
#include "ui/exporter_dialog.h"
#include "ui/pages/page_state.h"
#include "ui/toolbar.h"

namespace {

#define KIRO_HEADER_ID(name) \
    { #name, name }

// The exporter's identifiers, as its headers define them.
const std::map<std::string, int> kHeaderIds = {
    KIRO_HEADER_ID(IDD_ROLLUP),
    KIRO_HEADER_ID(IDD_EXPORTER),
    KIRO_HEADER_ID(IDD_PREFERENCES),
    KIRO_HEADER_ID(IDD_ABOUT),
    KIRO_HEADER_ID(IDD_TREE_PAGE),
    KIRO_HEADER_ID(IDC_RUN),
    KIRO_HEADER_ID(IDC_PREFERENCES),
    KIRO_HEADER_ID(IDC_PREF_OK),
    KIRO_HEADER_ID(IDC_PAGES),
    KIRO_HEADER_ID(IDC_TIME_SLIDER),
    KIRO_HEADER_ID(IDC_LOOP_RANGE),
    KIRO_HEADER_ID(IDC_TREE),
    KIRO_HEADER_ID(IDC_SEEK_START),
    KIRO_HEADER_ID(IDC_PLAY),
    KIRO_HEADER_ID(IDC_PAUSE),
    KIRO_HEADER_ID(IDC_STOP),
    KIRO_HEADER_ID(IDC_SEEK_END),
    KIRO_HEADER_ID(ID_EXPORT_NODE),
    KIRO_HEADER_ID(ID_SAVE_MESH),
    KIRO_HEADER_ID(ID_SAVE_MESH_AS),
    KIRO_HEADER_ID(ID_PREVIEW_TEXTURE),
    KIRO_HEADER_ID(ID_STORE_IN_FILE),
    KIRO_HEADER_ID(ID_DITHER_TEXTURE),
    KIRO_HEADER_ID(ID_SAVE_SKINNED_MESH),
    KIRO_HEADER_ID(ID_SAVE_SKINNED_MESH_AS),
    KIRO_HEADER_ID(ID_SAVE_BONE_MOTION),
    KIRO_HEADER_ID(ID_SAVE_SCENE),
    KIRO_HEADER_ID(ID_CLOSE),
    KIRO_HEADER_ID(ID_PREVIEW_CAMERA),
    KIRO_HEADER_ID(ID_FRAME_VIEW),
    KIRO_HEADER_ID(ID_TOGGLE_GRID),
    KIRO_HEADER_ID(ID_SHADE_UNLIT),
    KIRO_HEADER_ID(ID_SHADE_FLAT),
    KIRO_HEADER_ID(ID_SHADE_GOURAUD),
    KIRO_HEADER_ID(ID_RENDER_POINTS),
    KIRO_HEADER_ID(ID_RENDER_WIRE),
    KIRO_HEADER_ID(ID_RENDER_SOLID),
    KIRO_HEADER_ID(ID_RENDER_TEXTURED),
    KIRO_HEADER_ID(ID_SHAPE_BOX),
    KIRO_HEADER_ID(ID_SHAPE_SPHERE),
    KIRO_HEADER_ID(ID_SHAPE_CYLINDER),
    KIRO_HEADER_ID(ID_SPIN_VIEW1),
    KIRO_HEADER_ID(ID_SPIN_VIEW2),
    KIRO_HEADER_ID(ID_SPIN_VIEW3),
    KIRO_HEADER_ID(ID_SPIN_VIEW4),
    KIRO_HEADER_ID(ID_HELP),
    KIRO_HEADER_ID(ID_PREFERENCES),
    KIRO_HEADER_ID(ID_ABOUT),
    KIRO_HEADER_ID(ID_RENDER_PREVIEW),
    KIRO_HEADER_ID(ID_TEXTURE_PREVIEW),
};

TEST(ExporterIds, EveryOneIsTheHeadersNumber) {
    for (const kirohost::NamedId &id : kirohost::kExporterIds) {
        SCOPED_TRACE(id.name);
        const auto header = kHeaderIds.find(id.name);
        ASSERT_NE(header, kHeaderIds.end()) << id.name << " is not checked against the exporter's headers";
        EXPECT_EQ(id.id, header->second);
    }
    // The first and last toolbar commands bound the toolbar's range on both sides.
    EXPECT_EQ(kirohost::kFirstToolbarButton, kFirstToolbarCommand);
    EXPECT_EQ(kirohost::kLastToolbarButton, kLastToolbarCommand);
}

// A script names every control, button and command by the headers' name; the templates are no controls.
TEST(ExporterIds, ScriptsNameThemAsTheHeadersDo) {
    for (const auto &[name, id] : kHeaderIds) {
        SCOPED_TRACE(name);
        EXPECT_EQ(kirohost::ControlIdByName(name), name.rfind("IDD_", 0) == 0 ? -1 : id);
    }
}

}  // namespace
