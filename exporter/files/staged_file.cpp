// Staged files: write beside, rename into place, or throw the staged copy away.
#include "files/staged_file.h"

#include <cstdio>
#include <cstring>

bool StagedPath(const char *path, char (&staged)[STAGED_PATH_SIZE]) {
    staged[0] = '\0';
    if (path == nullptr || path[0] == '\0') return false;
    const int length = std::snprintf(staged, sizeof staged, "%s~", path);
    if (length < 0 || static_cast<size_t>(length) >= sizeof staged) {
        staged[0] = '\0';
        return false;
    }
    return true;
}

bool CommitStagedFile(const char *staged, const char *path) {
    if (MoveFileExA(staged, path, MOVEFILE_REPLACE_EXISTING)) return true;
    DiscardStagedFile(staged);
    return false;
}

void DiscardStagedFile(const char *staged) {
    if (staged != nullptr && staged[0] != '\0') DeleteFileA(staged);
}

void ReportFileFailure(const char *path) {
    // A path is at most a few hundred characters; the box shows its first ones.
    char text[MAX_PATH + 64];
    std::snprintf(text, sizeof text, "The file %s could not be written.", path != nullptr ? path : "");
    MessageBoxA(GetActiveWindow(), text, "KiRo", MB_OK | MB_ICONERROR);
}
