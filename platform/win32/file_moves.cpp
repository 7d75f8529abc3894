// Renaming files over POSIX rename(): one step of the file system, so a replaced file is either the old
// one or the new one, never a mixture.
#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cstring>

#include "desktop.h"

namespace {

// RenameError answers EXDEV with this code.
constexpr DWORD kNotSameDevice = 17;  // ERROR_NOT_SAME_DEVICE

using kiro::win32::Desktop;
using kiro::win32::OpenFile;

// Whether a handle is open on the file without letting others delete (or rename) it.
bool HeldWithoutDeleteSharing(const struct stat &info) {
    // Files are matched by device and inode, so a handle opened under another spelling or through
    // a hard link still counts. One handle whose share mode lacks FILE_SHARE_DELETE is enough.
    for (const auto &entry : Desktop::Get().files) {
        const OpenFile &file = entry.second;
        if (file.device == static_cast<uint64_t>(info.st_dev) && file.inode == static_cast<uint64_t>(info.st_ino) &&
            !(file.share & FILE_SHARE_DELETE)) {
            return true;
        }
    }
    return false;
}

// MoveFileExA checks the source with stat() before it renames, so an ENOENT from rename() speaks
// of the destination's folder and becomes ERROR_PATH_NOT_FOUND. rename() cannot cross file
// systems, and no copy is tried in its place. Codes not listed end as ERROR_ACCESS_DENIED.
DWORD RenameError(int error) {
    switch (error) {
    case ENOENT: return ERROR_PATH_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EXDEV: return kNotSameDevice;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return 206;  // ERROR_FILENAME_EXCED_RANGE
    default: return ERROR_ACCESS_DENIED;
    }
}

}  // namespace

BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
    if (lpExistingFileName == nullptr || lpNewFileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD error = 0;
    const auto from = kiro::win32::ToPosixPath(lpExistingFileName, &error);
    if (!from) {
        SetLastError(error);
        return FALSE;
    }
    const auto to = kiro::win32::ToPosixPath(lpNewFileName, &error);
    if (!to) {
        SetLastError(error);
        return FALSE;
    }
    struct stat source {};
    if (stat(from->c_str(), &source) != 0) {
        // Here ENOENT is about the source itself, so it is answered as a missing file, where
        // RenameError would name a missing path.
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : RenameError(errno));
        return FALSE;
    }
    if (HeldWithoutDeleteSharing(source)) {
        kiro::win32::NoteFileFailure(*from, "the file is open without leave to move it");
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    struct stat target {};
    if (stat(to->c_str(), &target) == 0) {
        // The same device and inode on both sides ends the call before the replace flag or the
        // target's share modes are looked at.
        if (source.st_dev == target.st_dev && source.st_ino == target.st_ino) return TRUE;  // one file, two names
        if (!(dwFlags & MOVEFILE_REPLACE_EXISTING)) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        // Folders are refused even with the replace flag, and a folder outranks a held target when
        // the error is picked.
        if (S_ISDIR(target.st_mode) || S_ISDIR(source.st_mode) || HeldWithoutDeleteSharing(target)) {
            kiro::win32::NoteFileFailure(*to, S_ISDIR(target.st_mode) || S_ISDIR(source.st_mode)
                                                  ? std::strerror(EISDIR)
                                                  : "the file is open without leave to replace it");
            SetLastError(S_ISDIR(target.st_mode) || S_ISDIR(source.st_mode) ? ERROR_ACCESS_DENIED
                                                                            : ERROR_SHARING_VIOLATION);
            return FALSE;
        }
    }
    if (rename(from->c_str(), to->c_str()) != 0) {
        // errno is copied at once, since recording the failure may change it.
        const int renameError = errno;
        kiro::win32::NoteFileFailure(*to, std::strerror(renameError));
        SetLastError(RenameError(renameError));
        return FALSE;
    }
    kiro::win32::NoteFileMoved(*from, *to);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
