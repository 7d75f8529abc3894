/* The stand-in's headers read as C11 as well: a C client compiles against them. */
#include <commctrl.h>
#include <commdlg.h>
#include <kiro_dialog_template.h>
#include <shellapi.h>
#include <windows.h>

int main(void) {
    OPENFILENAMEA ofn = {0};
    TVINSERTSTRUCTA insert = {0};
    ofn.lStructSize = sizeof ofn;
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_SORT;
    return (ofn.lStructSize == sizeof ofn && insert.hInsertAfter == TVI_SORT && DWLP_USER == 2 * (int)sizeof(void *) &&
            LOWORD(MAKELONG(3, 4)) == 3)
               ? 0
               : 1;
}
