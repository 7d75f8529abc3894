// The stand-in host's side of a plug-in module: loading it as the host does, asking its entry points, and
// opening its utility in the Utilities panel.
#pragma once

#include <string>

#include <plugapi.h>
#include <utilapi.h>
#include <windows.h>

namespace kirohost {

// The module file of a host build: <folder>/Kiro<host>.so.
std::string ModulePath(const std::string &folder, int host);
// The folder of this build's modules.
std::string DefaultModuleFolder();

// One loaded module; unloaded by the destructor.
class PluginModule {
public:
    PluginModule() = default;
    ~PluginModule();
    PluginModule(const PluginModule &) = delete;
    PluginModule &operator=(const PluginModule &) = delete;

    // Loads the module (its entry routine runs) and checks its four entry points and the descriptor of its
    // one class; false with error set when any is missing.
    bool Load(const std::string &path);
    const std::string &Error() const { return error; }

    HMODULE Handle() const { return module; }
    ULONG Version() const { return version; }
    std::string Description() const { return description; }
    std::string ClassName() const { return className; }
    // The utility object the descriptor creates.
    UtilityObj *Utility() const { return utility; }

    // Opens the utility (BeginEditParams): the rollup page is added to the host's panel. The rollup's window,
    // or null with error set.
    HWND OpenUtility(Interface &host, IUtil &util);
    // Leaves the utility (EndEditParams), when it was opened.
    void CloseUtility(Interface &host, IUtil &util);

private:
    HMODULE module = nullptr;
    ULONG version = 0;
    std::string description;
    std::string className;
    UtilityObj *utility = nullptr;
    bool open = false;
    std::string error;
};

}  // namespace kirohost
