// The plug-in's module handle, recorded by the library's entry routine: every window class, dialog and
// resource of the plug-in is found through it.
#pragma once

#include <windows.h>

// The module handle recorded by DllMain (null before its first call).
HINSTANCE GetModuleHandleOfPlugin();
// Records the handle; DllMain calls it on every call.
void RecordModuleHandle(HINSTANCE instance);
