/* Win32 stand-in: the shell's calls (starting programs and opening documents), added with their first user. */
#ifndef KIRO_WIN32_SHELLAPI_H
#define KIRO_WIN32_SHELLAPI_H

#include <windows.h>

#endif /* KIRO_WIN32_SHELLAPI_H */
