/* Win32 stand-in: the shell's calls (starting programs and opening documents), added with their first user. */
#ifndef KIRO_WIN32_SHELLAPI_H
#define KIRO_WIN32_SHELLAPI_H

#include <windows.h>

#define SHSTDAPI_(type) KIRO_WIN32_API type WINAPI

/* ShellExecute's failures: a result of 32 or less. */
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

KIRO_WIN32_BEGIN_DECLS

/* Starts lpFile with the default verb (NULL or "open"), lpParameters as its command line's arguments. A result
   above 32 means the start was requested; 32 or less is the error (SE_ERR_FNF when the file does not exist,
   SE_ERR_NOASSOC for another verb or a file that is no program). The stand-in records every call; it starts a
   real process only when the scripting surface allows it (off by default), and then never through a shell:
   the arguments are split by the Windows command-line rules into the new process's argument vector. The program
   is looked for only in the folder lpFile names, letter case ignored as for files; "X.exe" there is the file
   itself when it is executable, else the program "X" beside it (kiro_testing/scripted_shell.h). */
SHSTDAPI_(HINSTANCE)
ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory, INT nShowCmd);

KIRO_WIN32_END_DECLS

#define ShellExecute ShellExecuteA

#endif /* KIRO_WIN32_SHELLAPI_H */
