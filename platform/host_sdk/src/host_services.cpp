// Host SDK stand-in: custom controls, window centring and the assertion routine.
#include "assert1.h"
#include "custcont.h"
#include "winutil.h"

// Custom control setup and reported assertions leave their trace only in these file-level statics,
// which the small accessors read back. No function here resets them, so the counts run for the
// life of the process. CenterWindow shares none of that state and works purely on the windows it
// is given.
static int customControlInits = 0;
static HINSTANCE customControlModule = nullptr;
static int assertionsReported = 0;

void InitCustomControls(HINSTANCE hInst) {
    ++customControlInits;
    customControlModule = hInst;
}

int HostCustomControlsInitCount() { return customControlInits; }
HINSTANCE HostCustomControlsLastModule() { return customControlModule; }

void CenterWindow(HWND hWndChild, HWND hWndParent) {
    RECT child, parent;
    if (!hWndChild || !GetWindowRect(hWndChild, &child)) return;
    if (!hWndParent || !GetWindowRect(hWndParent, &parent)) {
        parent.left = 0;
        parent.top = 0;
        parent.right = GetSystemMetrics(SM_CXSCREEN);
        parent.bottom = GetSystemMetrics(SM_CYSCREEN);
    }
    int width = child.right - child.left;
    int height = child.bottom - child.top;
    // Half the spare room goes on each side: a child 200 wide in a parent spanning 100 to 500
    // lands at 100 + (400 - 200) / 2 = 200.
    int x = parent.left + ((parent.right - parent.left) - width) / 2;
    int y = parent.top + ((parent.bottom - parent.top) - height) / 2;
    SetWindowPos(hWndChild, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

int assert1(int line, const char *file, const char *expression) {
    (void)line;
    (void)file;
    (void)expression;
    ++assertionsReported;
    return 0;
}

int HostAssertionCount() { return assertionsReported; }
