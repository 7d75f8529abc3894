// Host SDK: the host's assertion routine.
#pragma once

#include "maxtypes.h"

// Reports a failed assertion to the host, which records it and goes on; returns 0.
HSDK_API int assert1(int line, const char *file, const char *expression);
#define DbgAssert(expr) ((expr) ? 0 : assert1(__LINE__, __FILE__, #expr))

// Host side: failed assertions reported so far.
HSDK_API int HostAssertionCount();
