// Table lookups outside the tables, file indices, and lookups by name.
#include <assert1.h>

#include "walk_fixture.h"

TEST_F(WalkTest, LookupsOutsideATableGiveNothing) {
    scene.AddMesh("Box01").WithMaterial(scene.AddMaterial("Wood"));
    Record();
    int assertionsBefore = HostAssertionCount();
    for (int index : {-1, 1, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(utility.GetNodeRecordAt(index), nullptr);
        EXPECT_EQ(utility.GetNodeKindFlags(index), 0u);
        EXPECT_EQ(utility.GetMaterialRecordAt(index), nullptr);
        EXPECT_EQ(utility.GetMaterialFlagsAt(index), 0u);
        EXPECT_EQ(GetMaterialFileIndex(utility.materials, index), -1);
        SetMaterialFileIndex(utility.materials, index, 7);
        EXPECT_EQ(utility.GetTextureRecord(index), nullptr);
    }
    EXPECT_NE(utility.GetNodeRecordAt(0), nullptr);
    EXPECT_EQ(GetMaterialFileIndex(utility.materials, 0), -1);
    int reported = HostAssertionCount() - assertionsBefore;
    if (KIRO_HOST_VERSION <= 4) EXPECT_EQ(reported, 3 * 7);
    else EXPECT_EQ(reported, 0);
    EXPECT_EQ(FindRecordIndex(utility.nodes, static_cast<INode *>(nullptr)), -1);
    EXPECT_EQ(utility.FindNodeRecord(scene.Root()), nullptr);
}

TEST_F(WalkTest, FileIndicesAreSavedAndRestored) {
    scene.AddMesh("A").WithMaterial(scene.AddMaterial("M0"));
    scene.AddMesh("B").WithMaterial(scene.AddMaterial("M1"));
    Record();
    SetMaterialFileIndex(utility.materials, 0, 4);
    SetMaterialFileIndex(utility.materials, 1, 5);
    SaveMaterialFileIndices(utility.materials);
    EXPECT_EQ(GetMaterialFileIndex(utility.materials, 0), -1);
    EXPECT_EQ(GetMaterialFileIndex(utility.materials, 1), -1);
    SetMaterialFileIndex(utility.materials, 0, 0);
    RestoreMaterialFileIndices(utility.materials);
    EXPECT_EQ(GetMaterialFileIndex(utility.materials, 0), 4);
    EXPECT_EQ(GetMaterialFileIndex(utility.materials, 1), 5);
}

TEST_F(WalkTest, NodesAreFoundByNameWithoutLetterCase) {
    scene.AddMesh("Box01");
    scene.AddMesh("box01");
    scene.AddMesh("Ball");
    Record();
    EXPECT_EQ(FindNodeIndexByName(utility.nodes, "BOX01"), 0);
    EXPECT_EQ(FindNodeIndexByName(utility.nodes, "ball"), 2);
    EXPECT_EQ(FindNodeIndexByName(utility.nodes, "Box"), -1);
    EXPECT_EQ(FindNodeIndexByName(utility.nodes, nullptr), -1);
    EXPECT_EQ(utility.FindNodeRecord(scene.Root()->GetChildNode(2)), utility.GetNodeRecordAt(2));
}

TEST_F(WalkTest, LogEntriesAreCutAndFreedWithTheirRecord) {
    scene.AddMesh("Box01");
    Record();
    NodeRecord *record = utility.GetNodeRecordAt(0);
    std::string longText(300, 'w');
    EXPECT_EQ(AddLogEntry(&record->log, "The position keys had been sampled."), 1);
    EXPECT_EQ(AddLogEntry(&record->log, longText.c_str()), 1);
    ASSERT_EQ(record->log.count, 2);
    EXPECT_STREQ(static_cast<LogEntry *>(record->log.items[0])->text, "The position keys had been sampled.");
    EXPECT_EQ(std::string(static_cast<LogEntry *>(record->log.items[1])->text), longText.substr(0, 255));
    utility.FreeAllRecords();  // the sanitizer build reports the entries if they leak
    EXPECT_EQ(utility.GetNodeCount(), 0);
}
