// A module's engine keeps to itself: with the shared engine library loaded globally in the same
// process, each copy works on its own keyframer state.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <windows.h>

#include "tested_build.h"

namespace {

// The same C names are looked up in the shared engine and in the plug-in module, and a sequence is
// then set as the last one through each copy in turn. A value set in one copy must not show in the
// other. Both copies are initialised before use and released before their libraries are unloaded.
typedef int32_t (*InitFunction)();
typedef void *(*CreateFunction)();
typedef void (*SetLastFunction)(void *);
typedef void *(*GetLastFunction)();
typedef void (*ReleaseFunction)();

TEST(EngineSeparation, TheModuleAndTheSharedEngineDoNotShareState) {
    // Loaded first and with RTLD_GLOBAL, the engine's symbols are open to libraries loaded later.
    // A module that left its engine calls to the dynamic linker could then bind to this copy,
    // which is the case the test has to provoke.
    void *engine = dlopen(KIRO_ENGINE_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(engine, nullptr) << dlerror();
    HMODULE module = LoadLibraryA(TestedModulePath());
    ASSERT_NE(module, nullptr);

    // The step through void * avoids a direct cast between unrelated function pointer types.
    auto moduleInit = reinterpret_cast<InitFunction>(reinterpret_cast<void *>(GetProcAddress(module, "KfInit")));
    auto moduleCreate =
        reinterpret_cast<CreateFunction>(reinterpret_cast<void *>(GetProcAddress(module, "KfSequenceCreate")));
    auto moduleSetLast =
        reinterpret_cast<SetLastFunction>(reinterpret_cast<void *>(GetProcAddress(module, "KfSetLastSequence")));
    auto moduleGetLast =
        reinterpret_cast<GetLastFunction>(reinterpret_cast<void *>(GetProcAddress(module, "KfGetLastSequence")));
    auto moduleRelease =
        reinterpret_cast<ReleaseFunction>(reinterpret_cast<void *>(GetProcAddress(module, "KfRelease")));
    auto engineInit = reinterpret_cast<InitFunction>(dlsym(engine, "KfInit"));
    auto engineSetLast = reinterpret_cast<SetLastFunction>(dlsym(engine, "KfSetLastSequence"));
    auto engineGetLast = reinterpret_cast<GetLastFunction>(dlsym(engine, "KfGetLastSequence"));
    auto engineRelease = reinterpret_cast<ReleaseFunction>(dlsym(engine, "KfRelease"));
    ASSERT_TRUE(moduleInit && moduleCreate && moduleSetLast && moduleGetLast && moduleRelease);
    ASSERT_TRUE(engineInit && engineSetLast && engineGetLast && engineRelease);
    // Equal addresses would mean that both lookups had found a single copy, and the state checks
    // below would have nothing to tell apart.
    ASSERT_NE(reinterpret_cast<void *>(moduleInit), reinterpret_cast<void *>(engineInit));

    EXPECT_EQ(engineInit(), 1);
    EXPECT_EQ(moduleInit(), 1);
    void *sequence = moduleCreate();
    ASSERT_NE(sequence, nullptr);
    moduleSetLast(sequence);
    EXPECT_EQ(moduleGetLast(), sequence);
    EXPECT_EQ(engineGetLast(), nullptr) << "the shared engine saw the module's sequence";
    engineSetLast(sequence);  // not registered with the shared engine: it clears its setting only
    EXPECT_EQ(engineGetLast(), nullptr);
    EXPECT_EQ(moduleGetLast(), sequence);

    // The releases are called through pointers into the libraries, so they must come before the
    // unloading.
    moduleRelease();
    engineRelease();
    FreeLibrary(module);
    dlclose(engine);
}

}  // namespace
