// Host SDK: window helpers.
#pragma once

#include "maxtypes.h"

// Moves hWndChild so that it is centred over hWndParent (over the screen when the parent is null).
HSDK_API void CenterWindow(HWND hWndChild, HWND hWndParent);
