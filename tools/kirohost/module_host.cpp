// Loading a plug-in module and opening its utility, through the entry points the host looks up by name.
#include "module_host.h"

#include <dlfcn.h>

#include <maxapi.h>

namespace kirohost {

// Takes a plug-in module from its file name to an open utility page. Load resolves the entry
// points, checks the descriptor of class 0 and has it create the utility object; OpenUtility and
// CloseUtility then hand that object the host's begin and end calls. A failed check leaves its
// reason in error. Load has to succeed before OpenUtility can give a window.
std::string ModulePath(const std::string &folder, int host) { return folder + "/Kiro" + std::to_string(host) + ".so"; }

std::string DefaultModuleFolder() {
#ifdef KIROHOST_MODULE_DIR
    return KIROHOST_MODULE_DIR;
#else
    return ".";
#endif
}

PluginModule::~PluginModule() {
    // Load keeps the handle when a check after loading fails, so such a module is unloaded here
    // too. EndEditParams is not called from here: CloseUtility has to come first.
    if (module) FreeLibrary(module);
}

namespace {
template <class F>
F Entry(HMODULE module, const char *name) {
    return reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}
}  // namespace

bool PluginModule::Load(const std::string &path) {
    module = LoadLibraryA(path.c_str());
    if (!module) {
        // The loader's own reason is the last dlerror of the load, or the module's entry routine refused.
        const DWORD code = GetLastError();
        // dlerror hands out its message once and then forgets it, so it is read a single time and
        // kept.
        const char *loader = code == ERROR_MOD_NOT_FOUND ? dlerror() : nullptr;
        error = "cannot load the plug-in module " + path + ": " +
                (loader                          ? std::string(loader)
                 : code == ERROR_DLL_INIT_FAILED ? std::string("its entry routine DllMain refused to load")
                 : code == ERROR_MOD_NOT_FOUND   ? std::string("the loader gives no reason")
                                                 : "error " + std::to_string(code));
        return false;
    }
    auto libVersion = Entry<LibVersionFunction>(module, "LibVersion");
    auto libDescription = Entry<LibDescriptionFunction>(module, "LibDescription");
    auto libNumberClasses = Entry<LibNumberClassesFunction>(module, "LibNumberClasses");
    auto libClassDesc = Entry<LibClassDescFunction>(module, "LibClassDesc");
    if (!libVersion || !libDescription || !libNumberClasses || !libClassDesc) {
        error = path +
                " is no plug-in: an entry point (LibVersion, LibDescription, LibNumberClasses, LibClassDesc) "
                "is missing";
        return false;
    }
    version = libVersion();
    const MCHAR *text = libDescription();
    description = text ? text : "";
    if (libNumberClasses() < 1) {
        error = path + " offers no class";
        return false;
    }
    ClassDesc *descriptor = libClassDesc(0);
    if (!descriptor) {
        error = path + " gives no descriptor for its class 0";
        return false;
    }
    const MCHAR *name = descriptor->ClassName();
    className = name ? name : "";
    // Checked before Create, whose untyped result is cast to UtilityObj without any test.
    if (descriptor->SuperClassID() != static_cast<SClass_ID>(UTILITY_CLASS_ID)) {
        error = path + ": its class is no utility";
        return false;
    }
    utility = static_cast<UtilityObj *>(descriptor->Create(FALSE));
    if (!utility) {
        error = path + ": its descriptor creates no utility object";
        return false;
    }
    return true;
}

HWND PluginModule::OpenUtility(Interface &host, IUtil &util) {
    if (!utility) return nullptr;
    // The count before the call tells a new page from older ones: with 2 records before and 3
    // after, the window of record 2 is returned.
    const int before = host.NumRollupPageRecords();
    utility->BeginEditParams(&host, &util);
    // Set before the page is checked, so that CloseUtility still ends a utility that began but
    // added no page.
    open = true;
    if (host.NumRollupPageRecords() == before || !host.GetRollupPageRecord(host.NumRollupPageRecords() - 1).hwnd) {
        error = "the utility added no rollup page to the Utilities panel";
        return nullptr;
    }
    return host.GetRollupPageRecord(host.NumRollupPageRecords() - 1).hwnd;
}

void PluginModule::CloseUtility(Interface &host, IUtil &util) {
    if (utility && open) utility->EndEditParams(&host, &util);
    open = false;
}

}  // namespace kirohost
