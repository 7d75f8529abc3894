// Staged files: write beside, rename into place, or throw the staged copy away.
#include "files/staged_file.h"

#include <cstdio>
#include <cstring>

#include "format/output_file.h"

bool CreateStagedFile(const char *path, char (&staged)[STAGED_PATH_SIZE], OutputFile &file) {
    staged[0] = '\0';
    file.handle = INVALID_HANDLE_VALUE;
    file.failed = true;
    if (path == nullptr || path[0] == '\0') return false;
    constexpr int kLastName = 999;
    for (int number = 1; number <= kLastName; ++number) {
        const int length = number == 1 ? std::snprintf(staged, sizeof staged, "%s~", path)
                                       : std::snprintf(staged, sizeof staged, "%s~%d", path, number);
        if (length < 0 || static_cast<size_t>(length) >= sizeof staged) break;
        if (OpenNewOutputFile(file, staged)) return true;
        // Only a name that is taken is worth passing over; any other refusal holds for every name.
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    staged[0] = '\0';
    return false;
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
