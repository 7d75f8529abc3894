// AskSaveFileName over GetSaveFileNameA.
#include "files/save_dialog.h"

#include <commdlg.h>

#include <cstddef>

namespace {

constexpr size_t kPathChars = 256;
// The filters the writers pass are a few dozen characters; a longer one is cut, still closed by its
// double terminator.
constexpr size_t kFilterChars = 256;

char savePath[kPathChars];

void CopyBounded(char *to, size_t room, const char *from) {
    size_t i = 0;
    if (from != nullptr) {
        for (; i + 1 < room && from[i] != '\0'; ++i) to[i] = from[i];
    }
    to[i] = '\0';
}

}  // namespace

char *AskSaveFileName(HWND owner, const char *defaultExtension, const char *filter, const char *initialFolder,
                      const char *defaultName) {
    CopyBounded(savePath, kPathChars, defaultName);

    char filters[kFilterChars] = {};
    size_t length = 0;
    if (filter != nullptr) {
        // Two bytes stay free for the closing double terminator.
        for (; length + 2 < kFilterChars && filter[length] != '\0'; ++length) {
            filters[length] = filter[length] == '|' ? '\0' : filter[length];
        }
    }
    filters[length] = '\0';
    filters[length + 1] = '\0';

    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filters;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = savePath;
    dialog.nMaxFile = kPathChars;
    dialog.lpstrInitialDir = initialFolder;
    dialog.lpstrDefExt = defaultExtension;
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameA(&dialog)) return nullptr;
    return savePath;
}
