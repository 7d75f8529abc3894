// A fixture that records a host scene built by the test into the exporter's tables.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kiro_testing/host_scene.h"
#include "recorded_nodes.h"
#include "scene/record_tables.h"
#include "state/exporter_utility.h"

// Ties the shared exporter utility to a scene that the test builds. SetUp resets the utility and
// points it at the scene's host; the test then adds its nodes and calls Record to fill the tables.
// The utility outlives the fixture, so TearDown empties it and clears ip before the scene member
// is destroyed.
class WalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        utility.ResetExporter(nullptr);
        utility.ip = &scene.Host();
    }
    void TearDown() override {
        utility.FreeAllRecords();
        utility.ip = nullptr;
        utility.context.preferences = 0;
    }

    void Record() { utility.RecordHostScene(); }

    // The recorded node names in table order.
    std::vector<std::string> NodeNames() {
        std::vector<std::string> names;
        for (int i = 0; i < utility.GetNodeCount(); ++i) names.push_back(utility.GetNodeRecordAt(i)->name);
        return names;
    }
    std::vector<std::string> MaterialNames() {
        std::vector<std::string> names;
        for (int i = 0; i < utility.GetMaterialCount(); ++i) names.push_back(utility.GetMaterialRecordAt(i)->name);
        return names;
    }
    uint32_t MaterialFlags(Mtl *material) {
        int index = FindRecordIndex(utility.materials, material);
        // All bits set marks a material that was not recorded, which keeps it apart from a
        // recorded one with no flags.
        return index >= 0 ? utility.GetMaterialFlagsAt(index) : 0xFFFFFFFFu;
    }

    kiro::testing::HostScene scene;
    ExporterUtility &utility = theExporterUtility;
};
