/* Win32 stand-in: the common save-file dialog, answered from the scripted desktop's queue. */
#ifndef KIRO_WIN32_COMMDLG_H
#define KIRO_WIN32_COMMDLG_H

#include <windows.h>

typedef UINT_PTR(CALLBACK *LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagOFNA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter; /* pairs of terminated texts, closed by an empty one */
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile; /* in: the default name; out: the chosen full path */
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
    void *pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
} OPENFILENAMEA, *LPOPENFILENAMEA;
typedef OPENFILENAMEA OPENFILENAME;
typedef LPOPENFILENAMEA LPOPENFILENAME;

/* The size of the structure before its last three fields, which older callers pass. */
#define OPENFILENAME_SIZE_VERSION_400A offsetof(OPENFILENAMEA, pvReserved)
#define OPENFILENAME_SIZE_VERSION_400 OPENFILENAME_SIZE_VERSION_400A

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_ENABLETEMPLATEHANDLE 0x00000080
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_SHAREAWARE 0x00004000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NOTESTFILECREATE 0x00010000
#define OFN_NONETWORKBUTTON 0x00020000
#define OFN_NOLONGNAMES 0x00040000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLESIZING 0x00800000
#define OFN_DONTADDTORECENT 0x02000000
#define OFN_FORCESHOWHIDDEN 0x10000000

/* CommDlgExtendedError codes. */
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

KIRO_WIN32_BEGIN_DECLS

/* Shows the save dialog: the call is recorded (owner, the whole filter with its double terminator, filter index,
   the default name in lpstrFile, initial folder, title, flags, default extension) and answered from the scripted
   queue. An answer is what the user picked: a name without folder is taken in lpstrInitialDir, a name without
   extension gets ".lpstrDefExt". The full path goes to lpstrFile with nFileOffset and nFileExtension, and TRUE
   returns; without OFN_NOCHANGEDIR the current directory becomes the file's folder, as on Windows. FALSE when the
   answer is a cancel or the queue is empty (that is an unexpected dialog, recorded as an error), when lStructSize
   is wrong (CDERR_STRUCTSIZE) or when the path does not fit nMaxFile (FNERR_BUFFERTOOSMALL, the size needed in
   the first two bytes of lpstrFile). */
KIRO_WIN32_API BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA lpofn);
/* The reason of the last FALSE from GetSaveFileNameA; 0 after a cancel or a success. */
KIRO_WIN32_API DWORD WINAPI CommDlgExtendedError(void);

KIRO_WIN32_END_DECLS

#define GetSaveFileName GetSaveFileNameA

#endif /* KIRO_WIN32_COMMDLG_H */
