/* A loadable module for the loader tests: counts its entry routine's calls and publishes one string and one
   dialog, like the plug-in does. */
#include <kiro_dialog_template.h>
#include <windows.h>

#define MODULE_API __attribute__((visibility("default")))

static int attachCount;
static int detachCount;
static HINSTANCE recorded;

static const StringTableEntry strings[] = {{1, "Loaded module string"}};
static const DialogItemTemplate items[] = {
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 10, 10, 50, 14}};
static const DialogTemplate dialogs[] = {
    {300, WS_POPUP | WS_CAPTION, 0, 0, 0, 100, 50, "Module dialog", "MS Sans Serif", 8, items, 1}};
static const ModuleResources resources = {dialogs, 1, strings, 1, NULL, 0, NULL, 0};

MODULE_API const ModuleResources *KiroModuleResources(void) { return &resources; }

MODULE_API BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reserved;
    recorded = instance;
    if (reason == DLL_PROCESS_ATTACH) ++attachCount;
    if (reason == DLL_PROCESS_DETACH) ++detachCount;
    return TRUE;
}

MODULE_API int TestModuleAttachCount(void) { return attachCount; }
MODULE_API HINSTANCE TestModuleInstance(void) { return recorded; }

/* Runs dialog 300 of this module modally; its procedure ends it with 7 on OK. */
static INT_PTR CALLBACK ModuleDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        EndDialog(window, 7);
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

MODULE_API INT_PTR TestModuleRunDialog(void) {
    return DialogBoxParamA(recorded, MAKEINTRESOURCEA(300), NULL, ModuleDialogProc, 0);
}
