/* Win32 stand-in: the multimedia clock (declared with the base calls; this header only completes the set). */
#ifndef KIRO_WIN32_MMSYSTEM_H
#define KIRO_WIN32_MMSYSTEM_H

#include <windows.h>

#endif /* KIRO_WIN32_MMSYSTEM_H */
