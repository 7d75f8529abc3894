// Placeholder bodies of the stand-in, replaced call by call as behaviour lands.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include "kiro_dialog_template.h"
#include "kiro_testing/scripted_desktop.h"

extern "C" {
// Value-initialising a DWORD gives 0, which is ERROR_SUCCESS. SetLastError drops its argument, so
// the codes CreateToolbarEx sets before returning null cannot be read back here.
DWORD WINAPI GetLastError(void) { return {}; }
void WINAPI SetLastError(DWORD dwErrCode) {}
// A null module is the failure value of LoadLibraryA, so callers that test the handle take their
// failure path and have nothing to free.
HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) { return {}; }
BOOL WINAPI FreeLibrary(HMODULE hLibModule) { return {}; }
FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) { return {}; }
HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) { return {}; }
// Returns a length of 0 and leaves the buffer unwritten, so a caller must not read lpFilename
// without testing the result.
DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) { return {}; }
// The clock reads 0 on every call, so the difference between two readings is 0 and a loop that
// waits for ticks to pass would not end.
DWORD WINAPI GetTickCount(void) { return {}; }
// Returns FALSE without writing through the pointer. The caller's LARGE_INTEGER keeps its earlier
// contents, and a frequency used as a divisor needs a check first.
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER *lpPerformanceCount) { return {}; }
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER *lpFrequency) { return {}; }
DWORD WINAPI timeGetTime(void) { return {}; }
// The result is a null handle, whereas CreateFileA signals failure with INVALID_HANDLE_VALUE,
// which is -1. A caller that compares only with that constant goes on with a null handle.
HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) { return {}; }
// FALSE means failure, and lpNumberOfBytesRead is not set to 0, so the count is meaningful only if
// the caller initialised it.
BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) { return {}; }
BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) { return {}; }
// 0 reads as a position at the start of the file, since failure would be INVALID_SET_FILE_POINTER,
// 0xFFFFFFFF.
DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) { return {}; }
// 0 reads as an empty file, not as an error, because INVALID_FILE_SIZE is 0xFFFFFFFF. The high
// part is not written.
DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) { return {}; }
BOOL WINAPI SetEndOfFile(HANDLE hFile) { return {}; }
BOOL WINAPI FlushFileBuffers(HANDLE hFile) { return {}; }
BOOL WINAPI CloseHandle(HANDLE hObject) { return {}; }
BOOL WINAPI DeleteFileA(LPCSTR lpFileName) { return {}; }
// INVALID_FILE_ATTRIBUTES is 0xFFFFFFFF, so 0 passes the usual existence test for any path, while
// the directory bit is clear.
DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) { return {}; }
DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) { return {}; }
BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName) { return {}; }
// For the registry calls 0 is ERROR_SUCCESS, the opposite sense to the BOOL functions above.
// phkResult is not written, so a caller sees success with whatever key it put there beforehand.
LONG WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) { return {}; }
LONG WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions, REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult, LPDWORD lpdwDisposition) { return {}; }
// Reports success while type, data and size stay as the caller left them; a default stored in the
// buffer before the call therefore remains in effect.
LONG WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) { return {}; }
LONG WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE *lpData, DWORD cbData) { return {}; }
LONG WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) { return {}; }
LONG WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) { return {}; }
LONG WINAPI RegCloseKey(HKEY hKey) { return {}; }
// An atom of 0 is the failure value of class registration, and the class description is not kept.
ATOM WINAPI RegisterClassA(const WNDCLASSA *lpWndClass) { return {}; }
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA *lpWndClass) { return {}; }
BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance) { return {}; }
// Null is the failure value. CreateToolbarEx tests for it and returns before it sends any set-up
// message.
HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) { return {}; }
BOOL WINAPI DestroyWindow(HWND hWnd) { return {}; }
BOOL WINAPI IsWindow(HWND hWnd) { return {}; }
BOOL WINAPI IsWindowVisible(HWND hWnd) { return {}; }
BOOL WINAPI IsWindowEnabled(HWND hWnd) { return {}; }
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) { return {}; }
BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) { return {}; }
BOOL WINAPI UpdateWindow(HWND hWnd) { return {}; }
BOOL WINAPI InvalidateRect(HWND hWnd, const RECT *lpRect, BOOL bErase) { return {}; }
BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) { return {}; }
BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) { return {}; }
// FALSE with the rectangle unwritten; the same holds for GetClientRect, so a RECT declared without
// an initialiser stays indeterminate.
BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) { return {}; }
BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) { return {}; }
BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) { return {}; }
BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) { return {}; }
// The points are left as they are. 0 is also what two windows with the same origin give, so the
// result alone does not show a failure.
int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) { return {}; }
BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) { return {}; }
HWND WINAPI GetParent(HWND hWnd) { return {}; }
HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent) { return {}; }
HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) { return {}; }
HWND WINAPI GetDesktopWindow(void) { return {}; }
HWND WINAPI GetActiveWindow(void) { return {}; }
HWND WINAPI SetActiveWindow(HWND hWnd) { return {}; }
HWND WINAPI GetFocus(void) { return {}; }
HWND WINAPI SetFocus(HWND hWnd) { return {}; }
HWND WINAPI GetCapture(void) { return {}; }
HWND WINAPI SetCapture(HWND hWnd) { return {}; }
BOOL WINAPI ReleaseCapture(void) { return {}; }
BOOL WINAPI GetCursorPos(LPPOINT lpPoint) { return {}; }
BOOL WINAPI SetCursorPos(int X, int Y) { return {}; }
int WINAPI GetSystemMetrics(int nIndex) { return {}; }
BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) { return {}; }
int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) { return {}; }
int WINAPI GetWindowTextLengthA(HWND hWnd) { return {}; }
int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount) { return {}; }
LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex) { return {}; }
LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) { return {}; }
LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex) { return {}; }
LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong) { return {}; }
// Returns 0 without calling a window procedure. For a message whose 0 is a valid answer, such as
// TCM_GETCURSEL, this cannot be told from a real reply.
LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) { return {}; }
BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) { return {}; }
LRESULT WINAPI CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) { return {}; }
// Gives 0 for each message. The status bar, tab control and toolbar procedures end in this call
// for what they do not handle, so 0 is also their answer there.
LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) { return {}; }
LRESULT WINAPI DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) { return {}; }
UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) { return {}; }
BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) { return {}; }
// Returns at once with 0 and never calls lpDialogFunc, so the dialog gets no WM_INITDIALOG and
// dwInitParam is not used.
INT_PTR WINAPI DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam) { return {}; }
HWND WINAPI CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam) { return {}; }
BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) { return {}; }
HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) { return {}; }
int WINAPI GetDlgCtrlID(HWND hWnd) { return {}; }
LRESULT WINAPI SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) { return {}; }
BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString) { return {}; }
// A length of 0 comes without a terminating null in the buffer, so the buffer is a valid string
// only if the caller made it one.
UINT WINAPI GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) { return {}; }
BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) { return {}; }
// 0 is also a legitimate number, and lpTranslated, which would tell the two apart, is not written.
UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL *lpTranslated, BOOL bSigned) { return {}; }
BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) { return {}; }
UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) { return {}; }
BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) { return {}; }
BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect) { return {}; }
LONG WINAPI GetDialogBaseUnits(void) { return {}; }
// 0 matches none of the button codes, since IDOK is 1 and the others are higher; a test such as
// result == IDYES is false.
int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) { return {}; }
int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) { return {}; }
HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName) { return {}; }
HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) { return {}; }
HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) { return {}; }
BOOL WINAPI DestroyIcon(HICON hIcon) { return {}; }
BOOL WINAPI DeleteObject(HGDIOBJ ho) { return {}; }
// Gives 0 whatever the operands, so a size scaled through it collapses to 0. The error value of
// MulDiv would be -1.
int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator) { return {}; }
void WINAPI InitCommonControls(void) {}
BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX *picce) { return {}; }
// FALSE here together with 0 from CommDlgExtendedError is how Windows reports that the user
// cancelled, so callers that check both see a cancel and not an error.
BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA lpofn) { return {}; }
DWORD WINAPI CommDlgExtendedError(void) { return {}; }
// Returns a null instance, not the one passed in, and keeps no pointer to the resources.
HINSTANCE RegisterModuleResources(HINSTANCE instance, const ModuleResources *resources) { return {}; }
BOOL UnregisterModuleResources(HINSTANCE instance) { return {}; }
}

namespace kiro::testing {
void ResetDesktop() {}
// Stays at 0 even after AdvanceTime, which discards its milliseconds.
uint64_t Now() { return {}; }
void AdvanceTime(uint32_t ms) {}
void PumpMessages() {}
void SetScreenSize(int width, int height) {}
void SetCursorPosition(POINT screenPoint) {}
void OnDialog(int templateId, DialogHandler handler) {}
std::vector<int> ModalDialogsRun() { return {}; }
void QueueMessageBoxAnswer(int answer, std::optional<std::string> expectedText, std::optional<std::string> expectedCaption) {}
// The function returns a reference, so it needs an object that outlives the call; the local static
// provides one, and each call refers to the same empty vector. SaveFileCalls and DesktopErrors do
// this for the same reason.
const std::vector<MessageBoxCall>& MessageBoxCalls() { static std::vector<MessageBoxCall> v; return v; }
void QueueSaveFileAnswer(const std::string& path) {}
void QueueSaveFileCancel() {}
const std::vector<SaveFileCall>& SaveFileCalls() { static std::vector<SaveFileCall> v; return v; }
std::vector<std::string> FilterParts(const std::string& filter) { return {}; }
const std::vector<std::string>& DesktopErrors() { static std::vector<std::string> v; return v; }
void ClearDesktopErrors() {}
std::vector<WindowInfo> Windows() { return {}; }
// Empty braces make an optional without a value, not a WindowInfo with default fields, so callers
// must test it before they dereference it.
std::optional<WindowInfo> WindowInfoOf(HWND window) { return {}; }
HWND FindDialog(int templateId) { return {}; }
HWND FindControl(HWND ancestor, int id) { return {}; }
// Returned by value, so the caller owns its vector and a later call cannot change it.
std::vector<RECT> Invalidations(HWND window) { return {}; }
size_t LiveBitmapCount() { return {}; }
void StartMessageLog() {}
void StopMessageLog() {}
std::vector<LoggedMessage> MessageLog() { return {}; }
std::vector<LoggedMessage> MessagesTo(HWND window, std::optional<UINT> message) { return {}; }
void ClickButton(HWND button) {}
void TypeText(HWND edit, const std::string& text) {}
void DragTrackbar(HWND trackbar, int pos) {}
void PressTrackbarKey(HWND trackbar, UINT virtualKey) {}
void MouseDown(HWND window, int button, POINT client) {}
void MouseUp(HWND window, int button, POINT client) {}
void MouseMove(HWND window, POINT client) {}
void MouseDoubleClick(HWND window, int button, POINT client) {}
void MouseWheel(HWND window, int delta, POINT client) {}
void PaintWindow(HWND window) {}
std::vector<CustomDrawRecord> LastPaint(HWND control) { return {}; }
std::vector<TreeItemInfo> TreeItems(HWND tree) { return {}; }
HTREEITEM FindTreeItem(HWND tree, const std::vector<std::string>& path) { return {}; }
void ClickTreeItem(HWND tree, HTREEITEM item) {}
void DoubleClickTreeItem(HWND tree, HTREEITEM item) {}
void RightClickTreeItem(HWND tree, HTREEITEM item) {}
// All four sides are 0, which makes an empty rectangle; no point lies inside it.
RECT TreeItemRow(HWND tree, HTREEITEM item) { return {}; }
// No value at all, which differs from a present value holding an empty string or a zero DWORD.
std::optional<RegistryValue> ReadRegistryValue(HKEY root, const std::string& key, const std::string& name) { return {}; }
void WriteRegistryValue(HKEY root, const std::string& key, const std::string& name, const RegistryValue& value) {}
void WriteRegistryDword(HKEY root, const std::string& key, const std::string& name, DWORD value) {}
void WriteRegistryString(HKEY root, const std::string& key, const std::string& name, const std::string& value) {}
bool RegistryKeyExists(HKEY root, const std::string& key) { return {}; }
size_t OpenRegistryKeyCount() { return {}; }
void PersistRegistry(const std::string& folder) {}
std::string RegistryFilePath(const std::string& folder) { return {}; }
void MapDrive(char letter, const std::string& posixFolder) {}
// An empty optional means no translation; it is not the same as an empty path.
std::optional<std::string> TranslatePath(const std::string& win32Path) { return {}; }
void SetDiskSpaceLimit(std::optional<uint64_t> bytes) {}
size_t OpenFileCount() { return {}; }
size_t LoadedModuleCount() { return {}; }
std::vector<std::pair<HINSTANCE, DWORD>> DllMainCalls() { return {}; }
bool CommonControlsInitialised() { return {}; }
HWND ModalDialog::Item(int id) const { return {}; }
std::string ModalDialog::ItemText(int id) const { return {}; }
bool ModalDialog::IsChecked(int id) const { return {}; }
void ModalDialog::Click(int id) const {}
void ModalDialog::Command(int id, WORD code) const {}
void ModalDialog::Type(int id, const std::string& text) const {}
void ModalDialog::Close() const {}
// Stays false after Close too, so a loop that runs until Ended would not finish.
bool ModalDialog::Ended() const { return {}; }
INT_PTR ModalDialog::Result() const { return {}; }
}  // namespace kiro::testing
