// The four host builds: the sample scene records in each, and a table of their documented differences,
// checked against the build's constants, its module as the host loads it, and what its walk records.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include <iskin.h>
#include <phyexp.h>

#include "convert/mesh_skin.h"
#include "host_variant.h"
#include "kiro_testing/desktop_test.h"
#include "kiro_testing/host_scene.h"
#include "module_host.h"
#include "sample_scene.h"
#include "scene/record_tables.h"
#include "scene/records.h"
#include "scene_json/scene_json.h"
#include "state/exporter_utility.h"

namespace {

// What the builds document as their differences, one row per host release.
struct BuildRow {
    int host;
    uint32_t versionWord;  // LibVersion
    bool rollupCategory;   // the rollup page is added with the category 4000
    bool assertsIndices;   // table indices outside a table go to the host's assertion routine
    bool boneObject;       // the bone object of the later hosts records as a bone
    bool skinModifier;     // the Skin modifier is read (Physique is read by every build)
};
constexpr BuildRow kBuilds[] = {
    {3, 0x0C1C0700u, false, true, false, false},
    {4, 0x10680800u, true, true, true, true},
    {5, 0x13880800u, true, false, true, true},
    {6, 0x13880800u, true, false, true, true},
};

const BuildRow &ThisBuild() {
    for (const BuildRow &row : kBuilds)
        if (row.host == KIRO_HOST_VERSION) return row;
    return kBuilds[1];
}

class HostBuildTest : public kiro::testing::ScriptedDesktopTest {
protected:
    void SetUp() override {
        ScriptedDesktopTest::SetUp();
        folder = std::filesystem::path(::testing::TempDir()) /
                 ("kirohost builds " + std::to_string(KIRO_HOST_VERSION) + " " + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        hostScene = std::make_unique<kiro::testing::HostScene>();  // its windows belong to the fresh desktop
        theExporterUtility.ResetExporter(nullptr);
        theExporterUtility.ip = &scene().Host();
    }
    void TearDown() override {
        theExporterUtility.FreeAllRecords();
        theExporterUtility.ip = nullptr;
        hostScene.reset();
        ScriptedDesktopTest::TearDown();
        std::filesystem::remove_all(folder);
    }

    NodeRecord *Record(const char *name) {
        const int index = FindNodeIndexByName(theExporterUtility.nodes, name);
        return index >= 0 ? theExporterUtility.GetNodeRecordAt(index) : nullptr;
    }

    std::filesystem::path folder;
    std::unique_ptr<kiro::testing::HostScene> hostScene;
    kiro::testing::HostScene &scene() { return *hostScene; }
};

TEST_F(HostBuildTest, TheSampleSceneRecordsInThisBuild) {
    const std::string bitmap = (folder / kirohost::kSampleBitmapName).string();
    ASSERT_TRUE(kirohost::WriteSampleBitmap(bitmap));
    kirohost::SceneSummary summary;
    const auto error =
        kirohost::BuildSceneFromText(kirohost::SampleSceneText(bitmap), "sample", folder.string(), scene(), summary);
    ASSERT_FALSE(error) << error->Text();
    theExporterUtility.RecordHostScene();

    struct Expected {
        const char *name;
        uint32_t kind;
    };
    const Expected expected[] = {
        {"Floor", NODE_MESH},      {"Box01", NODE_MESH},          {"Character", NODE_MESH}, {"Camera01", NODE_CAMERA},
        {"Omni01", NODE_LIGHT},    {"Sun", NODE_LIGHT},           {"Helpers", NODE_DUMMY},  {"Turntable", NODE_DUMMY},
        {"SYNCHRO", NODE_SYNCHRO}, {"Bip Spine", NODE_ROOT_BONE}, {"Bip Neck", NODE_BONE},  {"Bip Head", NODE_BONE},
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.name);
        NodeRecord *record = Record(e.name);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->kindFlags & NODE_KIND_MASK, e.kind);
    }
    EXPECT_EQ(theExporterUtility.SynchroPresent, 1u);
    EXPECT_EQ(theExporterUtility.GetMaterialCount(), 3) << "the nodes' materials: Checker, Box Sides and Skin";

    // The character is skinned by Physique, which every build reads, on the sample's bone chain.
    NodeRecord *character = Record("Character");
    Modifier *physique = FindSkinModifier(character->node);
    ASSERT_NE(physique, nullptr);
    INode *root = FindPhysiqueRootBone(character, physique);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName(), "Bip Spine");
}

TEST_F(HostBuildTest, TheBuildsDifferAsDocumented) {
    const BuildRow &row = ThisBuild();
    ASSERT_EQ(row.host, KIRO_HOST_VERSION);
    EXPECT_EQ(host_variant::LibVersionWord, row.versionWord);
    EXPECT_EQ(host_variant::RollupHasCategory, row.rollupCategory);
    EXPECT_EQ(host_variant::AssertTableIndices, row.assertsIndices);
    EXPECT_EQ(host_variant::HasBoneObject, row.boneObject);
    EXPECT_EQ(host_variant::SkinModifierRecognised, row.skinModifier);

    // The walk: a bone object is a bone where the host has one; a bone helper is a bone in every build.
    scene().AddBoneObject("Bone Object");
    scene().AddBoneHelper("Bone Helper");
    TriObject *tri = CreateNewTriObject();
    tri->mesh = kiro::testing::MakeMesh(3, 1);
    auto *derived = new IDerivedObject(tri);
    derived->AddModifier(new SkinModifier);
    INode *skinned = scene().AddNode("Skinned", derived);
    theExporterUtility.RecordHostScene();
    NodeRecord *boneObject = Record("Bone Object");
    const bool recordedAsBone =
        boneObject != nullptr && (boneObject->kindFlags & NODE_KIND_MASK & (NODE_ROOT_BONE | NODE_BONE)) != 0;
    EXPECT_EQ(recordedAsBone, row.boneObject);
    NodeRecord *helper = Record("Bone Helper");
    ASSERT_NE(helper, nullptr);
    EXPECT_NE(helper->kindFlags & (NODE_ROOT_BONE | NODE_BONE), 0u);
    EXPECT_EQ(FindSkinModifier(skinned) != nullptr, row.skinModifier);
}

// The module as kirohost loads it: the version word it reports and how it adds its rollup page.
TEST_F(HostBuildTest, TheModuleReportsItsBuild) {
    const BuildRow &row = ThisBuild();
    kirohost::PluginModule module;
    ASSERT_TRUE(module.Load(KIRO_MODULE_PATH)) << module.Error();
    EXPECT_EQ(module.Version(), row.versionWord);
    EXPECT_EQ(module.Description(), "Vendrel Exporter Utility For Vendrel Script.");
    EXPECT_EQ(module.ClassName(), "Vendrel Exporter");
    IUtil util;
    HWND rollup = module.OpenUtility(scene().Host(), util);
    ASSERT_NE(rollup, nullptr) << module.Error();
    const RollupPageRecord &page = scene().Host().GetRollupPageRecord(0);
    EXPECT_EQ(page.categoryGiven != FALSE, row.rollupCategory);
    module.CloseUtility(scene().Host(), util);
    EXPECT_TRUE(scene().Host().GetRollupPageRecord(0).deleted);
}

}  // namespace
