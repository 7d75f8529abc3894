// The host's view of a plug-in module: loading, the entry points, the class descriptor, the rollup page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <custcont.h>
#include <iparamb2.h>
#include <utilapi.h>

#include "kiro_testing/desktop_test.h"
#include "kiro_testing/host_scene.h"
#include "tested_build.h"

namespace {

using kiro::testing::HostScene;

// The built module is driven from outside: the suite loads it once, and the tests find its
// exported functions by name and get the class descriptor from LibClassDesc. The descriptor's
// Create leads to the utility object, whose rollup page is opened on a host scene and clicked.
// Since the module stays loaded between tests, its static objects outlive each test's scene.
typedef BOOL (*EntryRoutine)(HINSTANCE, DWORD, LPVOID);

// The module of this program's host release, loaded once for all tests as the host does.
class ModuleLoaderTest : public kiro::testing::ScriptedDesktopTest {
protected:
    // The count is taken before the load because the entry routine runs inside LoadLibraryA; the
    // tests look at the difference, so earlier initialisations don't matter.
    static void SetUpTestSuite() {
        initsBefore = HostCustomControlsInitCount();
        module = LoadLibraryA(TestedModulePath());
    }
    static void TearDownTestSuite() {
        if (module) FreeLibrary(module);
        module = nullptr;
    }
    // Gives null for a name the module does not export, so callers check the result before calling
    // it.
    template <class F>
    static F Entry(const char *name) {
        return reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(module, name)));
    }
    // Null when the entry point is missing, which the tests assert against before using the
    // descriptor.
    static ClassDesc *Descriptor() {
        auto libClassDesc = Entry<LibClassDescFunction>("LibClassDesc");
        return libClassDesc ? libClassDesc(0) : nullptr;
    }

    static inline HMODULE module = nullptr;
    static inline int initsBefore = 0;
};

TEST_F(ModuleLoaderTest, LoadingRunsTheEntryRoutineOnce) {
    ASSERT_NE(module, nullptr) << TestedModulePath();
    EXPECT_EQ(HostCustomControlsInitCount() - initsBefore, 1);
    EXPECT_EQ(HostCustomControlsLastModule(), module);
    EXPECT_TRUE(kiro::testing::CommonControlsInitialised());

    // Called again (a thread attaching, a detach), it records the handle but initialises nothing more.
    auto dllMain = Entry<EntryRoutine>("DllMain");
    ASSERT_NE(dllMain, nullptr);
    EXPECT_EQ(dllMain(module, DLL_THREAD_ATTACH, nullptr), TRUE);
    EXPECT_EQ(dllMain(module, DLL_THREAD_DETACH, nullptr), TRUE);
    EXPECT_EQ(HostCustomControlsInitCount() - initsBefore, 1);
    // LibClassDesc returns the base type, while HInstance is reached here through ClassDesc2. The
    // cast is unchecked and relies on the module's descriptor deriving from that class.
    auto *descriptor = static_cast<ClassDesc2 *>(Descriptor());
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->HInstance(), module);
}

TEST_F(ModuleLoaderTest, EntryPointsAnswerForTheBuild) {
    ASSERT_NE(module, nullptr);
    auto libVersion = Entry<LibVersionFunction>("LibVersion");
    auto libDescription = Entry<LibDescriptionFunction>("LibDescription");
    auto libNumberClasses = Entry<LibNumberClassesFunction>("LibNumberClasses");
    auto libClassDesc = Entry<LibClassDescFunction>("LibClassDesc");
    ASSERT_TRUE(libVersion && libDescription && libNumberClasses && libClassDesc);

    const int host = TestedHostVersion();
    // Hosts 3 and 4 have a value each; any other host version expects the last one.
    const ULONG expectedVersion = host == 3 ? 0x0C1C0700u : host == 4 ? 0x10680800u : 0x13880800u;
    EXPECT_EQ(libVersion(), expectedVersion);
    ASSERT_NE(libDescription(), nullptr);
    EXPECT_STREQ(libDescription(), "Vendrel Exporter Utility For Vendrel Script.");
    EXPECT_EQ(libNumberClasses(), 1);
    EXPECT_NE(libClassDesc(0), nullptr);
    // Two calls give the same pointer: the descriptor is one lasting object, not a new one for
    // each request.
    EXPECT_EQ(libClassDesc(0), libClassDesc(0));
    // With one class only index 0 is valid; both one past the end and a negative index must give
    // null.
    EXPECT_EQ(libClassDesc(1), nullptr);
    EXPECT_EQ(libClassDesc(-1), nullptr);
}

TEST_F(ModuleLoaderTest, TheDescriptorPresentsOnePublicUtility) {
    auto *descriptor = static_cast<ClassDesc2 *>(Descriptor());
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->IsPublic(), TRUE);
    // Create hands out one shared object whatever its argument, and also when the argument is left
    // out.
    void *created = descriptor->Create(FALSE);
    EXPECT_NE(created, nullptr);
    EXPECT_EQ(descriptor->Create(TRUE), created);
    EXPECT_EQ(descriptor->Create(), created);
    EXPECT_STREQ(descriptor->ClassName(), "Vendrel Exporter");
    EXPECT_EQ(descriptor->SuperClassID(), static_cast<SClass_ID>(UTILITY_CLASS_ID));
    EXPECT_EQ(descriptor->Category(), nullptr);
    // The id must be the same from call to call, and the next line rules out the all-zero id.
    EXPECT_EQ(descriptor->ClassID(), descriptor->ClassID());
    EXPECT_NE(descriptor->ClassID(), Class_ID(0, 0));
    EXPECT_STREQ(descriptor->InternalName(), "Kiro");
    // The host's defaults stay for what the plug-in does not override.
    EXPECT_EQ(descriptor->OkToCreate(nullptr), TRUE);
    EXPECT_EQ(descriptor->HasClassParams(), FALSE);
}

TEST_F(ModuleLoaderTest, OpeningAndLeavingTheUtilityAddsAndRemovesTheRollup) {
    auto *descriptor = Descriptor();
    ASSERT_NE(descriptor, nullptr);
    HostScene scene;
    IUtil iu;
    auto *utility = static_cast<UtilityObj *>(descriptor->Create(FALSE));
    utility->BeginEditParams(&scene.Host(), &iu);

    // Asserted, not just expected, because the record at index 0 is read next.
    ASSERT_EQ(scene.Host().NumRollupPageRecords(), 1);
    const RollupPageRecord &page = scene.Host().GetRollupPageRecord(0);
    EXPECT_EQ(page.hInst, module);
    EXPECT_EQ(page.dlgTemplate, 101u);
    EXPECT_STREQ(page.title, "Parameters");
    EXPECT_EQ(page.param, 0);
    EXPECT_EQ(page.flags, 0u);
    if (TestedHostVersion() == 3) {
        EXPECT_FALSE(page.categoryGiven) << "host 3 has no rollup categories";
    } else {
        EXPECT_TRUE(page.categoryGiven);
        EXPECT_EQ(page.category, 4000);
    }
    ASSERT_NE(page.hwnd, nullptr);
    // The window found by its template number must be the very one the host recorded, not a second
    // copy of the page.
    EXPECT_EQ(kiro::testing::FindDialog(101), page.hwnd);
    EXPECT_NE(kiro::testing::FindControl(page.hwnd, 1005), nullptr);
    EXPECT_NE(kiro::testing::FindControl(page.hwnd, 1006), nullptr);

    utility->EndEditParams(&scene.Host(), &iu);
    // The host keeps the record of a removed page and marks it deleted, so index 0 can still be
    // read; the next check shows that the window itself is gone.
    EXPECT_TRUE(scene.Host().GetRollupPageRecord(0).deleted);
    EXPECT_EQ(kiro::testing::FindDialog(101), nullptr);
    utility->DeleteThis();
    // The pointer stays valid after DeleteThis, so the host can open the utility again later.
    EXPECT_EQ(descriptor->Create(FALSE), utility) << "DeleteThis leaves the static object";
}

TEST_F(ModuleLoaderTest, RunRecordsTheSceneAndOpensTheExporterWindow) {
    auto *descriptor = Descriptor();
    ASSERT_NE(descriptor, nullptr);
    HostScene scene;
    // One node of each kind, with the mesh linked under the dummy and given a material, so that
    // the run meets a hierarchy as well as single nodes.
    Mtl *wood = scene.AddMaterial("Wood");
    INode *dummy = scene.AddDummy("Dummy01");
    scene.AddMesh("Box01", 8, 12).Under(dummy).WithMaterial(wood);
    scene.AddCamera("Camera01");
    scene.AddLight("Omni01");
    IUtil iu;
    auto *utility = static_cast<UtilityObj *>(descriptor->Create(FALSE));
    utility->BeginEditParams(&scene.Host(), &iu);
    HWND rollup = scene.Host().GetRollupPageRecord(0).hwnd;
    ASSERT_NE(rollup, nullptr);

    // The exporter window runs until the user closes it.
    kiro::testing::OnDialog(118, [](kiro::testing::ModalDialog &dialog) {
        // The handler is installed before the click because the dialog is modal: the click returns
        // only after the dialog has closed. Time moves on first, so the window is closed after
        // running for a while and not at once.
        dialog.AdvanceTime(100);
        dialog.Close();
    });
    // The second run shows that the window opens again after being closed; the one handler serves
    // both, hence two entries of 118.
    for (int run = 0; run < 2; ++run) {
        kiro::testing::ClickButton(kiro::testing::FindControl(rollup, 1005));
    }
    EXPECT_EQ(kiro::testing::ModalDialogsRun(), (std::vector<int>{118, 118}));

    // The page hands mouse messages to the host's rollup handling.
    kiro::testing::MouseMove(rollup, POINT{10, 10});
    // The host belongs to this test's scene, so its count started at zero and the single move
    // accounts for the one message.
    EXPECT_EQ(scene.Host().NumRollupMouseMessages(), 1);
    // The utility object outlives the scene, so its page is closed while the scene's host still
    // exists.
    utility->EndEditParams(&scene.Host(), &iu);
}

}  // namespace
