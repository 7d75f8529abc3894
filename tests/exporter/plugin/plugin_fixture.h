// A fixture that runs the plug-in's code linked into the test: its resources registered as a module,
// its entry routine called, the rollup page opened on a host scene of the test.
#pragma once

#include <kiro_dialog_template.h>

#include <memory>

#include "kiro_testing/desktop_test.h"
#include "kiro_testing/host_scene.h"
#include "plugin/plugin_entry.h"
#include "state/exporter_utility.h"

extern "C" const ModuleResources *KiroModuleResources(void);

class PluginTest : public kiro::testing::ScriptedDesktopTest {
protected:
    void SetUp() override {
        ScriptedDesktopTest::SetUp();
        hostScene = std::make_unique<kiro::testing::HostScene>();  // its windows belong to the fresh desktop
        module = RegisterModuleResources(nullptr, KiroModuleResources());
        ASSERT_NE(module, nullptr);
        DllMain(module, DLL_PROCESS_ATTACH, nullptr);
    }
    void TearDown() override {
        hostScene.reset();
        UnregisterModuleResources(module);
        ScriptedDesktopTest::TearDown();
    }

    // Opens the utility on the scene; returns the rollup page.
    HWND OpenUtility() {
        theExporterUtility.BeginEditParams(&scene().Host(), &iu);
        return theExporterUtility.GetRollupWindow();
    }
    void CloseUtility() { theExporterUtility.EndEditParams(&scene().Host(), &iu); }

    HINSTANCE module = nullptr;
    kiro::testing::HostScene &scene() { return *hostScene; }
    std::unique_ptr<kiro::testing::HostScene> hostScene;
    IUtil iu;
};
