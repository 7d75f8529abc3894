// Modules and their resources: loading, entry routine, string table, bitmaps and icons, common controls.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "desktop.h"

using kiro::win32::Desktop;
using kiro::win32::Module;
using kiro::win32::Picture;

namespace kiro::win32 {

// A null instance stands for the process itself. Its module is made on first request, with no
// library and no path, and found through processModule from then on, so a null argument does not
// yield null. The result belongs to the modules map and is valid until that entry is erased.
Module *Desktop::FindModule(HINSTANCE instance) {
    if (!instance) {
        if (!processModule) {
            auto module = std::make_unique<Module>();
            module->handle = reinterpret_cast<HINSTANCE>(NewObjectHandle());
            module->references = 1;
            processModule = module->handle;
            modules[reinterpret_cast<uintptr_t>(processModule)] = std::move(module);
        }
        instance = processModule;
    }
    auto found = modules.find(reinterpret_cast<uintptr_t>(instance));
    return found == modules.end() ? nullptr : found->second.get();
}

// The result points into the table the module published, not to a copy. A negative id counts as no
// match, and with duplicate ids the first entry wins.
const DialogTemplate *Desktop::FindDialogTemplate(HINSTANCE instance, LPCSTR name) {
    Module *module = FindModule(instance);
    int id = ResourceId(name);
    if (!module || !module->resources || id < 0) return nullptr;
    const ModuleResources &table = *module->resources;
    for (size_t i = 0; i < table.dialogCount; ++i)
        if (table.dialogs[i].id == id) return &table.dialogs[i];
    return nullptr;
}

// Bitmaps and icons sit in separate tables, so the same id can stand for one of each.
const BitmapResource *Desktop::FindBitmap(HINSTANCE instance, LPCSTR name, bool icon) {
    Module *module = FindModule(instance);
    int id = ResourceId(name);
    if (!module || !module->resources || id < 0) return nullptr;
    const ModuleResources &table = *module->resources;
    const BitmapResource *entries = icon ? table.icons : table.bitmaps;
    size_t count = icon ? table.iconCount : table.bitmapCount;
    for (size_t i = 0; i < count; ++i)
        if (entries[i].id == id) return &entries[i];
    return nullptr;
}

}  // namespace kiro::win32

namespace {

using EntryRoutine = BOOL (*)(HINSTANCE, DWORD, LPVOID);

// Builds a new picture from a resource and stores it in the desktop's table. Each call makes a
// separate copy with its own handle, to be released by DestroyIcon for icons and DeleteObject for
// bitmaps.
HANDLE MakePicture(const BitmapResource &resource, bool icon) {
    Desktop &desktop = Desktop::Get();
    // Must come before the multiplication: a negative side converted to size_t would ask for an
    // enormous buffer. A 16 by 16 picture needs 256 pixels.
    if (resource.width <= 0 || resource.height <= 0) return nullptr;
    size_t count = static_cast<size_t>(resource.width) * static_cast<size_t>(resource.height);
    Picture picture;
    picture.icon = icon;
    picture.width = resource.width;
    picture.height = resource.height;
    picture.bitsPerPixel = resource.bitsPerPixel ? resource.bitsPerPixel : 32;
    picture.pixels.assign(count, 0);
    // Ready-made pixels take precedence over the paint routine, which draws into the buffer
    // already sized and zeroed above. A resource with neither gives a picture of zeros.
    if (resource.pixels) std::copy(resource.pixels, resource.pixels + count, picture.pixels.begin());
    else if (resource.paint) resource.paint(picture.pixels.data(), resource.width, resource.height);
    uintptr_t handle = desktop.NewObjectHandle();
    desktop.pictures[handle] = std::move(picture);
    return reinterpret_cast<HANDLE>(handle);
}

HANDLE LoadPicture(HINSTANCE instance, LPCSTR name, bool icon) {
    const BitmapResource *resource = Desktop::Get().FindBitmap(instance, name, icon);
    if (!resource) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return MakePicture(*resource, icon);
}

}  // namespace

extern "C" {

// Loads a shared library, publishes it as a module and then runs its DllMain. The order matters:
// handle, resources and map entry are in place before the entry routine runs, so it can already
// look up its own strings and dialogs.
HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
    Desktop &desktop = Desktop::Get();
    if (!lpLibFileName || !*lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string path = lpLibFileName;
    // Only names with a backslash or a drive letter are translated. Anything else goes to dlopen
    // unchanged, which searches the library path when the name has no slash.
    if (path.find('\\') != std::string::npos || (path.size() > 1 && path[1] == ':')) {
        DWORD error = 0;
        auto posix = kiro::win32::ToPosixPath(path, &error);
        if (!posix) {
            SetLastError(error);
            return nullptr;
        }
        path = *posix;
    }
    void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // dlopen returns the same pointer for a library that is already loaded. Such a load only adds
    // a reference, gets the first handle back and does not run DllMain again.
    for (auto &entry : desktop.modules) {
        if (entry.second->library == library) {
            ++entry.second->references;  // one dlopen reference per load, dropped by FreeLibrary
            return entry.second->handle;
        }
    }
    auto module = std::make_unique<Module>();
    module->handle = reinterpret_cast<HINSTANCE>(desktop.NewObjectHandle());
    module->path = path;
    module->library = library;
    module->references = 1;
    // The symbol is optional; a library without it is still a valid module, but resource lookups
    // in it find nothing.
    if (auto publish = reinterpret_cast<KiroModuleResourcesFunc>(dlsym(library, KIRO_MODULE_RESOURCES_SYMBOL)))
        module->resources = publish();
    HINSTANCE handle = module->handle;
    desktop.modules[reinterpret_cast<uintptr_t>(handle)] = std::move(module);
    if (auto entry = reinterpret_cast<EntryRoutine>(dlsym(library, "DllMain"))) {
        desktop.dllMainCalls.push_back({handle, DLL_PROCESS_ATTACH});
        // A refused attach undoes the load: the module leaves the map and the dlopen reference is
        // given back, without a detach call. The error is set last so that the clean-up cannot
        // overwrite it.
        if (!entry(handle, DLL_PROCESS_ATTACH, nullptr)) {
            desktop.modules.erase(reinterpret_cast<uintptr_t>(handle));
            dlclose(library);
            SetLastError(ERROR_DLL_INIT_FAILED);
            return nullptr;
        }
    }
    return handle;
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
    Desktop &desktop = Desktop::Get();
    auto found = desktop.modules.find(reinterpret_cast<uintptr_t>(hLibModule));
    // The process module and modules made by RegisterModuleResources have no library and cannot be
    // freed here.
    if (found == desktop.modules.end() || !found->second->library) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Module &module = *found->second;
    // Copied out because the module is destroyed by the erase below, while dlclose still needs the
    // pointer.
    void *library = module.library;
    // Only the last reference runs the detach call, and it does so while the module is still
    // registered and its code still mapped. After two loads, the first FreeLibrary just lowers the
    // count to 1.
    if (--module.references == 0) {
        if (auto entry = reinterpret_cast<EntryRoutine>(dlsym(library, "DllMain"))) {
            desktop.dllMainCalls.push_back({hLibModule, DLL_PROCESS_DETACH});
            entry(hLibModule, DLL_PROCESS_DETACH, nullptr);
        }
        desktop.modules.erase(found);
    }
    // Runs on every call, not just the last, to balance the dlopen each LoadLibraryA made.
    dlclose(library);
    return TRUE;
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    Module *module = Desktop::Get().FindModule(hModule);
    // Lookup by ordinal is not supported. A null handle means the process module, which has no
    // library, so it ends in ERROR_PROC_NOT_FOUND and not in an invalid handle.
    if (!module || !module->library || !lpProcName || IS_INTRESOURCE(lpProcName)) {
        SetLastError(module ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void *address = dlsym(module->library, lpProcName);
    if (!address) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(address);
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
    Desktop &desktop = Desktop::Get();
    // Needs no null check, since FindModule creates the process module when asked for null.
    if (!lpModuleName) return desktop.FindModule(nullptr)->handle;
    std::string wanted = lpModuleName;
    for (auto &entry : desktop.modules) {
        const std::string &path = entry.second->path;
        // A module matches by its full path or by the part after the last slash, so /opt/node.so
        // is found as node.so. Modules without a path are passed over. The reference count stays
        // as it is, so the result must not be given to FreeLibrary on its own account.
        std::string base = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
        if (!path.empty() && (kiro::win32::SameText(base, wanted) || kiro::win32::SameText(path, wanted)))
            return entry.second->handle;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    Module *module = Desktop::Get().FindModule(hModule);
    if (!module || !lpFilename || nSize == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    std::string path = module->path;
    // The process module and registered modules have no path, so they report the running
    // executable.
    if (path.empty()) {
        char self[4096];
        // readlink does not terminate its result, so the string is built from the returned length.
        // A failure leaves the path empty.
        ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
        path = length > 0 ? std::string(self, static_cast<size_t>(length)) : std::string();
    }
    // Room is kept for the terminator, so the result is terminated even when cut: a 10-character
    // path with a size of 5 yields 4 characters. The last error tells the cases apart, as it is
    // reset to 0 when everything fitted.
    size_t count = std::min(path.size(), static_cast<size_t>(nSize - 1));
    std::memcpy(lpFilename, path.data(), count);
    lpFilename[count] = 0;
    SetLastError(count < path.size() ? ERROR_INSUFFICIENT_BUFFER : 0);
    return static_cast<DWORD>(count);
}

// With an instance, replaces that module's table; with null, makes a new module without a library,
// unlike FindModule, where null means the process. The table is kept by pointer and must outlive
// the module.
HINSTANCE RegisterModuleResources(HINSTANCE instance, const ModuleResources *resources) {
    Desktop &desktop = Desktop::Get();
    if (instance) {
        kiro::win32::Module *module = desktop.FindModule(instance);
        if (!module) return nullptr;
        module->resources = resources;
        return instance;
    }
    auto module = std::make_unique<Module>();
    module->handle = reinterpret_cast<HINSTANCE>(desktop.NewObjectHandle());
    module->resources = resources;
    module->references = 1;
    HINSTANCE handle = module->handle;
    desktop.modules[reinterpret_cast<uintptr_t>(handle)] = std::move(module);
    return handle;
}

BOOL UnregisterModuleResources(HINSTANCE instance) {
    Desktop &desktop = Desktop::Get();
    auto found = desktop.modules.find(reinterpret_cast<uintptr_t>(instance));
    // Loaded libraries must go through FreeLibrary so that DllMain and dlclose run, and the
    // process module stays registered because processModule keeps its handle.
    if (found == desktop.modules.end() || found->second->library || instance == desktop.processModule) return FALSE;
    desktop.modules.erase(found);
    return TRUE;
}

int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
    Module *module = Desktop::Get().FindModule(hInstance);
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const char *text = nullptr;
    if (module->resources) {
        const ModuleResources &table = *module->resources;
        // Stops at the first entry with this id that has a text.
        for (size_t i = 0; i < table.stringCount && !text; ++i)
            if (table.strings[i].id == uID) text = table.strings[i].text;
    }
    if (!text) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    if (!lpBuffer || cchBufferMax <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The buffer size includes the terminator: Export in a buffer of 4 becomes Exp and returns 3.
    // Longer text is cut without an error.
    size_t count = std::min(std::strlen(text), static_cast<size_t>(cchBufferMax - 1));
    std::memcpy(lpBuffer, text, count);
    lpBuffer[count] = 0;
    return static_cast<int>(count);
}

HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName) {
    return static_cast<HBITMAP>(LoadPicture(hInstance, lpBitmapName, false));
}

HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) {
    (void)cx;
    (void)cy;
    // Files and cursors are not supported here. The requested size is ignored as well, so the
    // picture has the dimensions of its resource.
    if ((fuLoad & LR_LOADFROMFILE) || (type != IMAGE_BITMAP && type != IMAGE_ICON)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return LoadPicture(hInst, name, type == IMAGE_ICON);
}

// LoadCursorA also comes here when it is given a module, so a module's cursors are looked up among
// its icons.
HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
    return static_cast<HICON>(LoadPicture(hInstance, lpIconName, true));
}

BOOL WINAPI DestroyIcon(HICON hIcon) {
    Desktop &desktop = Desktop::Get();
    auto found = desktop.pictures.find(reinterpret_cast<uintptr_t>(hIcon));
    // The icon flag set by MakePicture keeps the two kinds apart: a bitmap handle is refused here,
    // as an icon is in DeleteObject.
    if (found == desktop.pictures.end() || !found->second.icon) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    desktop.pictures.erase(found);
    return TRUE;
}

BOOL WINAPI DeleteObject(HGDIOBJ ho) {
    Desktop &desktop = Desktop::Get();
    auto found = desktop.pictures.find(reinterpret_cast<uintptr_t>(ho));
    // Handles that are not in the picture table, such as those from GetStockObject, also end here
    // and get FALSE with no error set.
    if (found == desktop.pictures.end() || found->second.icon) return FALSE;
    desktop.pictures.erase(found);
    return TRUE;
}

void WINAPI InitCommonControls(void) { Desktop::Get().commonControls = true; }

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX *picce) {
    // The structure's size field must match exactly. The set of control classes asked for is not
    // looked at; either call sets the same flag.
    if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
    Desktop::Get().commonControls = true;
    return TRUE;
}

}  // extern "C"
