// The module handle, null until the entry routine records it.
#include "state/module_handle.h"

static HINSTANCE moduleHandle = nullptr;

HINSTANCE GetModuleHandleOfPlugin() { return moduleHandle; }

void RecordModuleHandle(HINSTANCE instance) { moduleHandle = instance; }
