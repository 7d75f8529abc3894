// Host SDK: the host's custom controls.
#pragma once

#include "maxtypes.h"

// Registers the host's custom control classes for a module.
HSDK_API void InitCustomControls(HINSTANCE hInst);

// Host side: how often InitCustomControls ran, and with which module last.
HSDK_API int HostCustomControlsInitCount();
HSDK_API HINSTANCE HostCustomControlsLastModule();
