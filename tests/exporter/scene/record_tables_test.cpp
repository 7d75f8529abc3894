// Table lookups outside the tables, file indices, and lookups by name.
#include <assert1.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "tested_build.h"
#include "walk_fixture.h"

// Checks the record tables from two sides. The first tests build a small host scene, call Record
// and look at what the tables answer, at valid positions and outside them. The last one fills the
// node table by hand and compares FindRecordIndex and FindNodeIndexByName with plain walks after
// each change, because the two must agree however the table came to its present content.
TEST_F(WalkTest, LookupsOutsideATableGiveNothing) {
    scene.AddMesh("Box01").WithMaterial(scene.AddMaterial("Wood"));
    Record();
    // Taken before the loop so that the difference below counts only assertions raised from here
    // on.
    int assertionsBefore = HostAssertionCount();
    // One mesh and one material leave only position 0 valid: -1 lies below it, 1 just past it and
    // 1000 far past it.
    for (int index : {-1, 1, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(utility.GetNodeRecordAt(index), nullptr);
        EXPECT_EQ(utility.GetNodeKindFlags(index), 0u);
        EXPECT_EQ(utility.GetMaterialRecordAt(index), nullptr);
        EXPECT_EQ(utility.GetMaterialFlagsAt(index), 0u);
        EXPECT_EQ(GetMaterialFileIndex(utility.materials, index), -1);
        // A write outside the table must not land in a neighbour; the check of material 0 below
        // still expects -1.
        SetMaterialFileIndex(utility.materials, index, 7);
        EXPECT_EQ(utility.GetTextureRecord(index), nullptr);
    }
    EXPECT_NE(utility.GetNodeRecordAt(0), nullptr);
    EXPECT_EQ(GetMaterialFileIndex(utility.materials, 0), -1);
    int reported = HostAssertionCount() - assertionsBefore;
    // Seven calls for each of three bad indices make 21 assertions up to host 4. The two valid
    // calls after the loop fall inside the count and must add none.
    if (TestedHostVersion() <= 4) EXPECT_EQ(reported, 3 * 7);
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
    // Saving has also reset both indices to -1. Only material 0 gets a new value here, so the
    // restore has to replace a changed index as well as an untouched one.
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
    // Records 0 and 1 both match without case, and the first one wins.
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
    // The record pointer dangles after this. TearDown frees the records once more, so freeing
    // empty tables has to work.
    utility.FreeAllRecords();  // the sanitizer build reports the entries if they leak
    EXPECT_EQ(utility.GetNodeCount(), 0);
}

namespace {

// The first record of the node by a walk of the table: the oracle of the remembered look-ups.
int WalkForNode(const Tab<NodeRecord *> &table, const INode *node) {
    for (int i = 0; i < table.Count(); ++i)
        if (node != nullptr && table[i]->node == node) return i;
    return -1;
}

// Gives the nodeIndex stored in the record, where WalkForNode gives the position in the table.
int WalkForName(const Tab<NodeRecord *> &table, const char *name) {
    for (int i = 0; i < table.Count(); ++i)
        if (CompareStringsNoCase(table[i]->name, name) == 0) return table[i]->nodeIndex;
    return -1;
}

}  // namespace

// Look-ups by key and by name give what a walk of the table gives while the table grows record by
// record and after it is emptied and filled again in another order; names differ in letter case,
// repeat, and carry bytes above 127 that have no small form.
TEST_F(WalkTest, LookupsGiveWhatAWalkOfTheTableGives) {
    // 0xC4 and 0xE4 lie 0x20 apart, just as 'A' and 'a' do, so a fold that merely sets that bit
    // would join two names that have to stay apart.
    const char *names[] = {"Box01", "BOX01", "box01", "Ball", "\xC4rm", "\xE4rm", "Arm", "arm", "Z_9", "z_9"};
    std::vector<INode *> nodes;
    for (int i = 0; i < 40; ++i) nodes.push_back(scene.AddDummy("N" + std::to_string(i)));
    const std::vector<std::string> probes = {"box01", "BALL", "\xC4RM", "\xE4rm", "ARM", "z_9", "absent", ""};
    Tab<NodeRecord *> &table = utility.nodes;
    auto append = [&](int n) {
        auto *record = static_cast<NodeRecord *>(AllocateMemory(sizeof(NodeRecord)));
        ASSERT_NE(record, nullptr);
        record->node = nodes[static_cast<size_t>(n) % nodes.size()];  // nodes repeat after 40 records
        // Ten times the position, so record 3 carries 30 and a look-up by name that returned the
        // position would be noticed.
        record->nodeIndex = table.Count() * 10;
        // 7 and 10 share no factor, so ten successive n reach all ten names: 0, 7, 4, 1, 8 and so
        // on.
        std::snprintf(record->name, sizeof record->name, "%s", names[static_cast<size_t>(n * 7) % std::size(names)]);
        InitList(&record->log);
        table.Append(1, &record);
    };
    auto compare = [&](const char *step) {
        SCOPED_TRACE(step);
        for (INode *node : nodes) ASSERT_EQ(FindRecordIndex(table, node), WalkForNode(table, node));
        ASSERT_EQ(FindRecordIndex(table, scene.Root()), -1);
        for (const std::string &probe : probes)
            ASSERT_EQ(FindNodeIndexByName(table, probe.c_str()), WalkForName(table, probe.c_str())) << probe;
    };
    for (int n = 0; n < 60; ++n) {
        append(n);
        compare("growing");
    }
    FreeNodeRecords(table);
    compare("emptied");
    // Record n now sits at position 59 - n. The node of n = 19 and n = 59 is therefore first found
    // at 0, where the first filling had it at 19.
    for (int n = 59; n >= 5; --n) append(n);
    compare("refilled in another order");
    FreeNodeRecords(table);
    // The table goes from 55 records to 70 with no look-up in between, so a look-up that noticed
    // only a shrunken count would answer from stale entries.
    for (int n = 0; n < 70; ++n) append(n * 3 + 1);
    compare("emptied and refilled longer without a look-up between");
}
