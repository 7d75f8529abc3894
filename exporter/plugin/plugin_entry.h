// The library's entry routine, the host's four entry points, the string table and the class descriptor.
#pragma once

#include <iparamb2.h>

extern "C" {
// Records the module handle on every call; the first call also initialises the host's custom
// controls, the common controls and the engine's clock. Always TRUE.
__attribute__((visibility("default"))) BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
__attribute__((visibility("default"))) const MCHAR *LibDescription();   // string 1, null before DllMain
__attribute__((visibility("default"))) int LibNumberClasses();          // 1
__attribute__((visibility("default"))) ClassDesc *LibClassDesc(int i);  // the descriptor for 0, else null
__attribute__((visibility("default"))) ULONG LibVersion();              // the host version word of the build
}

// Loads one string of the string table into a shared 256-byte buffer; null before DllMain or for an
// absent string. LibDescription shares the buffer.
const char *GetResourceString(int id);
// The static class descriptor.
ClassDesc2 *GetExporterClassDesc();
