// The library's entry routine and the four entry points the host calls.
#include "plugin/plugin_entry.h"

#include <commctrl.h>
#include <custcont.h>

#include "engine_access.h"
#include "host_variant.h"
#include "resources/resource.h"
#include "state/module_handle.h"

static bool controlsInitialised = false;
static LARGE_INTEGER clockStart;
static LARGE_INTEGER clockFrequency;

// The engine's clock reads the host system's performance counter, from the module's first entry on,
// so that the engine and the window timers keep one time.
static float ReadPerformanceClock() {
    LARGE_INTEGER now;
    if (!QueryPerformanceCounter(&now) || clockFrequency.QuadPart <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(now.QuadPart - clockStart.QuadPart) /
                              static_cast<double>(clockFrequency.QuadPart));
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reason;
    (void)reserved;
    RecordModuleHandle(instance);
    if (!controlsInitialised) {
        controlsInitialised = true;
        InitCustomControls(instance);
        InitCommonControls();
        if (QueryPerformanceFrequency(&clockFrequency) && QueryPerformanceCounter(&clockStart))
            TimerSetCustom(ReadPerformanceClock);
        TimerInit();
    }
    return TRUE;
}

const MCHAR *LibDescription() { return GetResourceString(IDS_LIB_DESCRIPTION); }

int LibNumberClasses() { return 1; }

ClassDesc *LibClassDesc(int i) { return i == 0 ? GetExporterClassDesc() : nullptr; }

ULONG LibVersion() { return host_variant::LibVersionWord; }

const char *GetResourceString(int id) {
    static char buffer[256];
    HINSTANCE module = GetModuleHandleOfPlugin();
    if (!module) return nullptr;
    buffer[0] = '\0';
    return LoadStringA(module, static_cast<UINT>(id), buffer, sizeof buffer) > 0 ? buffer : nullptr;
}
