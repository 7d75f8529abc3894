// Files over POSIX: Win32 paths on mapped drives, creation dispositions, share modes, reads, writes (with a
// scripted disk limit), seeks and sizes.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "desktop.h"

namespace kiro::win32 {

namespace {

constexpr DWORD kBadNetPath = 53;  // ERROR_BAD_NETPATH
// CreateFileA keeps this flag among the bits of OpenFile::access and CloseHandle tests it there.
// It lies outside the GENERIC_ bits, so Reads and Writes are not misled by it.
constexpr DWORD kDeleteOnClose = FILE_FLAG_DELETE_ON_CLOSE;

// A path split into an upper-case drive letter and the names below its root, with no "." or ".."
// parts and no separators left. An empty list of names is the root itself.
struct Resolved {
    char drive = 0;
    std::vector<std::string> parts;
};

bool InvalidName(const std::string &part) {
    // The bytes are taken as unsigned so that those from 0x80 up do not pass for control
    // characters. A zero byte is caught by the first test, before strchr could match it to its own
    // terminator.
    for (unsigned char c : part)
        if (c < 0x20 || std::strchr("<>:\"|?*", c)) return true;
    return false;
}

// Splits, resolves "." and "..", drops trailing dots and spaces, and checks the names, as Windows does.
bool Normalize(const std::string &input, Resolved *out, DWORD *error, int depth = 0) {
    // Relative forms borrow the current directory through one nested call with depth 1. A nested
    // call never asks for another base, which ends the recursion, so the current directory has to
    // be stored with its drive and root.
    Desktop &desktop = Desktop::Get();
    std::string path = input;
    std::replace(path.begin(), path.end(), '/', '\\');
    if (path.empty()) {
        *error = ERROR_PATH_NOT_FOUND;
        return false;
    }
    // Two leading separators name a network share. They are refused before the single-separator
    // case below could take them for a root.
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
        *error = kBadNetPath;
        return false;
    }
    // Built aside and copied to *out at the end, so a refused path leaves the caller's value as it
    // was.
    Resolved current;
    std::string rest;
    if (path.size() >= 2 && path[1] == ':') {
        if (!std::isalpha(static_cast<unsigned char>(path[0]))) {
            *error = ERROR_INVALID_NAME;
            return false;
        }
        // ToPosixPath looks the drive up by this character, so c: and C: have to become one key.
        current.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
        rest = path.substr(2);
        if (rest.empty() || rest[0] != '\\') {
            // Drive-relative: against the current directory when it is on that drive.
            Resolved cwd;
            // With C:\work current, C:a.txt becomes C:\work\a.txt. When the current directory is
            // on another drive, the names start at the root of C.
            if (depth == 0 && Normalize(desktop.currentDirectory, &cwd, error, 1) && cwd.drive == current.drive)
                current.parts = cwd.parts;
        }
    } else if (path[0] == '\\') {
        // A path that begins with one separator takes just the drive from the current directory:
        // with D:\data\x current, \logs\a becomes D:\logs\a.
        Resolved cwd;
        if (depth > 0 || !Normalize(desktop.currentDirectory, &cwd, error, 1)) {
            *error = ERROR_PATH_NOT_FOUND;
            return false;
        }
        current.drive = cwd.drive;
        rest = path;
    } else {
        // A plain relative name starts from the whole current directory, so a leading ".." can
        // climb out of it.
        if (depth > 0 || !Normalize(desktop.currentDirectory, &current, error, 1)) {
            *error = ERROR_PATH_NOT_FOUND;
            return false;
        }
        rest = path;
    }
    std::string part;
    // Ends one name. "." and ".." are recognised before the trimming, which would otherwise reduce
    // them to nothing, and an empty name from a doubled or trailing separator adds no part. The
    // names a, ".", "b. ", ".." and c leave a and c: b is pushed without its dot and space, then
    // popped.
    auto flush = [&]() -> bool {
        if (part == ".") {
        } else if (part == "..") {
            // There is nothing above the root, so surplus ".." parts are dropped: C:\..\..\a is
            // C:\a.
            if (!current.parts.empty()) current.parts.pop_back();
        } else {
            while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
            if (!part.empty()) {
                if (InvalidName(part)) return false;
                current.parts.push_back(part);
            }
        }
        part.clear();
        return true;
    };
    for (char c : rest) {
        if (c == '\\') {
            if (!flush()) {
                *error = ERROR_INVALID_NAME;
                return false;
            }
        } else {
            part += c;
        }
    }
    // The last name has no separator after it and is still waiting in part.
    if (!flush()) {
        *error = ERROR_INVALID_NAME;
        return false;
    }
    *out = current;
    return true;
}

// The ANSI calls take full paths shorter than MAX_PATH.
bool Fits(const Resolved &resolved, DWORD *error) {
    // Counts the Win32 form, not the POSIX one: 2 for the drive and colon, then a separator and
    // the name for each part, so C:\ab\c gives 2 + 3 + 2 = 7. MAX_PATH is 260 with the ending
    // zero, which leaves 259 characters.
    size_t length = 2;
    for (const std::string &part : resolved.parts) length += 1 + part.size();
    if (length >= MAX_PATH) {
        *error = 206;  // ERROR_FILENAME_EXCED_RANGE
        return false;
    }
    return true;
}

// Turns the parts back into a full path that Normalize reads the same way. The root needs its
// separator, because a bare "C:" would be read as relative to the drive's current directory.
std::string Win32Form(const Resolved &resolved) {
    std::string text = std::string(1, resolved.drive) + ":";
    if (resolved.parts.empty()) return text + "\\";
    for (const std::string &part : resolved.parts) text += "\\" + part;
    return text;
}

// The caller chooses what ENOENT means: opening and deleting pass ERROR_FILE_NOT_FOUND, WriteFile
// passes ERROR_WRITE_FAULT. Codes not listed become ERROR_ACCESS_DENIED.
DWORD FromErrno(int error, DWORD missing) {
    switch (error) {
    case ENOENT: return missing;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENAMETOOLONG: return 206;  // ERROR_FILENAME_EXCED_RANGE
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC: return ERROR_DISK_FULL;
    default: return ERROR_ACCESS_DENIED;
    }
}

// Sets the last error itself for an unknown handle, so callers just return their own failure
// value. The pointer leads into the desktop's table and is good until that entry is erased.
OpenFile *FindFile(HANDLE handle) {
    auto &files = Desktop::Get().files;
    auto found = files.find(reinterpret_cast<uintptr_t>(handle));
    if (found == files.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return &found->second;
}

// An access with none of these bits neither reads nor writes. CreateFileA still opens such a file,
// and ReadFile and WriteFile then refuse the handle.
bool Reads(DWORD access) { return (access & (GENERIC_READ | GENERIC_ALL)) != 0; }
bool Writes(DWORD access) { return (access & (GENERIC_WRITE | GENERIC_ALL)) != 0; }

// The entry of folder that name reaches when letter case is ignored, as on the platform the plug-in is built for:
// the name's own spelling when it exists, else the first entry in byte order that differs from it only in the
// case of A to Z; empty when there is none.
std::string EntryBlindToCase(const std::string &folder, const std::string &name) {
    struct stat info {};
    const std::string own = folder + (folder.back() == '/' ? "" : "/") + name;
    // lstat() does not follow links, so a link whose target is gone still counts as an existing
    // name.
    if (lstat(own.c_str(), &info) == 0) return name;
    DIR *directory = opendir(folder.c_str());
    if (!directory) return std::string();
    std::string found;
    while (const dirent *entry = readdir(directory)) {
        const std::string candidate = entry->d_name;
        // readdir() promises no order, so the smallest spelling is kept: with README and Readme in
        // the folder, readme reaches README whichever is read first.
        if (SameText(candidate, name) && (found.empty() || candidate < found)) found = candidate;
    }
    closedir(directory);
    return found;
}

}  // namespace

std::optional<std::string> ToPosixPath(const std::string &path, DWORD *error) {
    Resolved resolved;
    // The length is checked after normalizing, so "." and ".." parts do not count against the
    // limit.
    if (!Normalize(path, &resolved, error) || !Fits(resolved, error)) return std::nullopt;
    auto &drives = Desktop::Get().drives;
    auto mapped = drives.find(resolved.drive);
    if (mapped == drives.end()) {
        *error = ERROR_PATH_NOT_FOUND;
        return std::nullopt;
    }
    // Trailing slashes of the mapped folder are dropped, except in a lone "/", so that one slash
    // joins each name below.
    std::string posix = mapped->second;
    while (posix.size() > 1 && posix.back() == '/') posix.pop_back();
    // Each name is looked up in the folder reached so far; below the first name that exists in no spelling,
    // the rest keep theirs (a file or folder made there is made so).
    bool looking = true;
    // For C:\Docs\NEW\a.txt with only a folder docs on disk, the names become docs, NEW and a.txt:
    // the first takes the spelling found, the second ends the search, the third is not looked up.
    for (const std::string &part : resolved.parts) {
        std::string name = part;
        if (looking) {
            const std::string entry = EntryBlindToCase(posix, part);
            if (entry.empty()) looking = false;
            else name = entry;
        }
        posix += (posix.back() == '/' ? "" : "/") + name;
    }
    return posix;
}

void NoteFileWritten(const std::string &posixPath) {
    auto &written = Desktop::Get().writtenFiles;
    // A path is listed once, at the place of its first write, however often it is written.
    if (std::find(written.begin(), written.end(), posixPath) == written.end()) written.push_back(posixPath);
}

// Returns a reference so that the watcher can be set or cleared through it. It starts empty, and
// callers test it before they call it.
kiro::testing::NewFileWatcher &Watcher() {
    static kiro::testing::NewFileWatcher watcher = nullptr;
    return watcher;
}

// While it lives, the calling thread holds back every signal but those its own faults raise: a new file and
// the watcher's word of it come together, so that a program that removes the new files when a signal ends it
// never sees the file without its word. A signal sent meanwhile waits until the hold ends. The host program is
// told of the hold too (NewFileHold), for the signals that reach another thread or are not blocked.
class SignalsHeld {
public:
    explicit SignalsHeld(bool hold) : held(hold) {
        // With hold false the object does nothing, so CreateFileA can declare it unconditionally
        // and let the flag decide.
        if (!held) return;
        sigset_t all;
        sigfillset(&all);
        // POSIX leaves the outcome undefined when a thread raises a fault such as SIGSEGV while
        // that signal is blocked. Leaving these out of the set lets the program's own handlers
        // still run for them.
        for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) sigdelset(&all, fault);
        pthread_sigmask(SIG_BLOCK, &all, &before);
        if (NewFileHold()) NewFileHold()(true);
    }
    ~SignalsHeld() {
        if (!held) return;
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (NewFileHold()) NewFileHold()(false);
    }
    // A copy would restore the mask and announce the end of the hold a second time.
    SignalsHeld(const SignalsHeld &) = delete;
    SignalsHeld &operator=(const SignalsHeld &) = delete;

private:
    bool held;
    // The mask the thread had before the hold. Restoring it, instead of unblocking everything,
    // keeps blocked what the caller had blocked.
    sigset_t before{};
};

kiro::testing::NewFileHold &NewFileHold() {
    static kiro::testing::NewFileHold hold = nullptr;
    return hold;
}

// WriteFile calls it, when set, with the path and the running total of bytes written through that
// handle.
kiro::testing::FileWriteWatcher &WriteWatcher() {
    static kiro::testing::FileWriteWatcher watcher = nullptr;
    return watcher;
}

// The watcher is told even about a file that is not in the list of written ones; the erase then
// removes nothing.
void NoteFileGone(const std::string &posixPath) {
    if (Watcher()) Watcher()(posixPath, false);
    auto &written = Desktop::Get().writtenFiles;
    written.erase(std::remove(written.begin(), written.end(), posixPath), written.end());
}

void NoteFileFailure(const std::string &posixPath, const std::string &reason) {
    Desktop::Get().fileFailures.push_back({posixPath, reason});
}

void NoteFileMoved(const std::string &from, const std::string &to) {
    // The file at the new name is this desktop's doing whether or not it wrote the old one.
    NoteFileGone(from);
    // Dropping the record of a replaced file first means that the new name goes to the end of the
    // written list, even if it was there already.
    NoteFileGone(to);
    NoteFileWritten(to);
}

}  // namespace kiro::win32

using kiro::win32::Desktop;
using kiro::win32::OpenFile;

extern "C" {

// Arguments are checked first, then the name, the kind of file, its folder and the share modes.
// Only then does open() create or truncate anything, and the descriptor is checked again before
// the file is recorded and a handle given out. A failure before that leaves the desktop's table
// unchanged.
HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
    (void)lpSecurityAttributes;
    (void)hTemplateFile;
    Desktop &desktop = Desktop::Get();
    // The range test works because the dispositions run from CREATE_NEW (1) to TRUNCATE_EXISTING
    // (5) without gaps. Truncating also demands write access, so a read-only request for it is a
    // bad argument.
    if (!lpFileName || dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING ||
        (dwCreationDisposition == TRUNCATE_EXISTING && !kiro::win32::Writes(dwDesiredAccess))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    DWORD error = 0;
    auto posix = kiro::win32::ToPosixPath(lpFileName, &error);
    if (!posix) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    bool reads = kiro::win32::Reads(dwDesiredAccess), writes = kiro::win32::Writes(dwDesiredAccess);
    struct stat info {};
    // CREATE_NEW makes a new file or nothing: any name already taken (a folder, a link, even one whose
    // target is gone) is refused as existing, and the open below neither follows nor reuses one.
    if (dwCreationDisposition == CREATE_NEW && lstat(posix->c_str(), &info) == 0) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
    }
    // stat() follows links, so for the other dispositions the checks on kind and sharing concern
    // the file behind a link.
    bool exists = stat(posix->c_str(), &info) == 0;
    // A folder, and what is no file at all (a FIFO, a device, a socket), cannot be opened as a file: the open
    // of a FIFO would wait for a peer that never comes.
    if (exists && !S_ISREG(info.st_mode)) {
        kiro::win32::NoteFileFailure(*posix, S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file");
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if (!exists) {
        // The folder of /d/a.txt is /d. For /a.txt the text is empty, which stands for the root
        // and needs no check. A missing folder is told apart from a missing file by its own error
        // code.
        std::string folder = posix->substr(0, posix->find_last_of('/'));
        struct stat folderInfo {};
        if (!folder.empty() && (stat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode))) {
            kiro::win32::NoteFileFailure(*posix, std::strerror(ENOENT));
            SetLastError(ERROR_PATH_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        if (dwCreationDisposition == OPEN_EXISTING || dwCreationDisposition == TRUNCATE_EXISTING) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
    } else {
        // The lstat() above has already refused taken names, so this answers for a file that
        // appeared between the two calls.
        if (dwCreationDisposition == CREATE_NEW) {
            SetLastError(ERROR_FILE_EXISTS);
            return INVALID_HANDLE_VALUE;
        }
        // Every open of the same file must allow this access, and this open must allow theirs: checked before
        // anything is truncated.
        for (const auto &entry : desktop.files) {
            const OpenFile &other = entry.second;
            if (other.device != static_cast<uint64_t>(info.st_dev) || other.inode != static_cast<uint64_t>(info.st_ino))
                continue;
            // Sharing has to hold in both directions. If a file is open for writing with
            // FILE_SHARE_READ, a new open for reading passes the first test but still fails the
            // last one unless it offers FILE_SHARE_WRITE itself.
            bool conflict = (reads && !(other.share & FILE_SHARE_READ)) ||
                            (writes && !(other.share & FILE_SHARE_WRITE)) ||
                            (kiro::win32::Reads(other.access) && !(dwShareMode & FILE_SHARE_READ)) ||
                            (kiro::win32::Writes(other.access) && !(dwShareMode & FILE_SHARE_WRITE));
            if (conflict) {
                SetLastError(ERROR_SHARING_VIOLATION);
                return INVALID_HANDLE_VALUE;
            }
        }
    }
    // O_CLOEXEC keeps the descriptor out of programs that the host starts. A request with neither
    // right still needs a mode for open() and gets O_RDONLY.
    int flags = O_CLOEXEC | (reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY);
    switch (dwCreationDisposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL | O_NOFOLLOW; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default: break;
    }
    const bool watched = dwCreationDisposition == CREATE_NEW && kiro::win32::Watcher();
    // Lives until the function returns, on failure too, so the creation, the watcher's call and
    // the table entry all fall within the hold.
    const kiro::win32::SignalsHeld hold(watched);
    // Never blocking, so that a FIFO put in place since the check above is refused below instead of waited on.
    int fd = open(posix->c_str(), flags | O_NONBLOCK, 0666);
    if (fd < 0) {
        // errno is copied before other calls can change it. An EEXIST for CREATE_NEW is the answer
        // that disposition asks for, so it is not recorded as a failure.
        const int openError = errno;
        if (!(dwCreationDisposition == CREATE_NEW && openError == EEXIST))
            kiro::win32::NoteFileFailure(*posix, std::strerror(openError));
        SetLastError(kiro::win32::FromErrno(openError, ERROR_FILE_NOT_FOUND));
        return INVALID_HANDLE_VALUE;
    }
    // The descriptor is asked, not the name, so the check is about the file that was really
    // opened, even if the name has changed hands since the stat().
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // The flag was needed for the open alone; reads and writes are to work on an ordinary blocking
    // descriptor.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (watched) kiro::win32::Watcher()(*posix, true);
    // An existing file opened with OPEN_ALWAYS is neither created nor emptied, so it is not
    // recorded here; WriteFile records it once bytes reach it.
    const bool created = !exists && dwCreationDisposition != OPEN_EXISTING;
    if (created || dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING)
        kiro::win32::NoteFileWritten(*posix);
    OpenFile file;
    file.fd = fd;
    file.access = dwDesiredAccess | (dwFlagsAndAttributes & kiro::win32::kDeleteOnClose);
    file.share = dwShareMode;
    // Taken from opened, because info says nothing about a file that did not exist before. Later
    // share checks find the file by these two numbers.
    file.device = static_cast<uint64_t>(opened.st_dev);
    file.inode = static_cast<uint64_t>(opened.st_ino);
    file.path = *posix;
    uintptr_t handle = desktop.NewObjectHandle();
    desktop.files[handle] = file;
    // ERROR_ALREADY_EXISTS accompanies a valid handle here: it tells the caller that the file was
    // there before.
    bool reopened = exists && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS);
    SetLastError(reopened ? ERROR_ALREADY_EXISTS : 0);
    return reinterpret_cast<HANDLE>(handle);
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped) {
    OpenFile *file = kiro::win32::FindFile(hFile);
    if (!file) return FALSE;
    // Overlapped requests are not supported, and without them the count pointer is required. A
    // null buffer passes only with a length of 0.
    if (lpOverlapped || !lpNumberOfBytesRead || (!lpBuffer && nNumberOfBytesToRead)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpNumberOfBytesRead = 0;
    if (!kiro::win32::Reads(file->access)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // read() may deliver less than was asked, so the loop runs until the request is met or the
    // file ends. The end is no error: asking for 100 bytes with 30 left returns TRUE and 30, and
    // the next call TRUE and 0.
    DWORD done = 0;
    while (done < nNumberOfBytesToRead) {
        ssize_t count = read(file->fd, static_cast<char *>(lpBuffer) + done, nNumberOfBytesToRead - done);
        // A signal interrupted the call before it moved a byte, so it is simply repeated.
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            *lpNumberOfBytesRead = done;
            SetLastError(ERROR_READ_FAULT);
            return FALSE;
        }
        if (count == 0) break;
        done += static_cast<DWORD>(count);
    }
    *lpNumberOfBytesRead = done;
    SetLastError(0);
    return TRUE;
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped) {
    Desktop &desktop = Desktop::Get();
    OpenFile *file = kiro::win32::FindFile(hFile);
    if (!file) return FALSE;
    if (lpOverlapped || !lpNumberOfBytesWritten || (!lpBuffer && nNumberOfBytesToWrite)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpNumberOfBytesWritten = 0;
    if (!kiro::win32::Writes(file->access)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    DWORD allowed = nNumberOfBytesToWrite;
    // With diskSpace at 100, a write of 300 bytes is cut to 100. They reach the file, the space
    // falls to 0, and the call fails with ERROR_DISK_FULL and a count of 100.
    if (desktop.diskSpace && *desktop.diskSpace < allowed) allowed = static_cast<DWORD>(*desktop.diskSpace);
    DWORD done = 0;
    DWORD failure = ERROR_DISK_FULL;
    int reason = ENOSPC;  // the disk's room used up, unless the system says otherwise
    while (done < allowed) {
        ssize_t count = write(file->fd, static_cast<const char *>(lpBuffer) + done, allowed - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            reason = count < 0 ? errno : ENOSPC;
            failure = count < 0 ? kiro::win32::FromErrno(errno, ERROR_WRITE_FAULT) : ERROR_DISK_FULL;
            // FromErrno's fallback would blame access rights, which were settled at the open, so
            // such errors are reported as a write fault: EIO ends as ERROR_WRITE_FAULT, ENOSPC
            // stays ERROR_DISK_FULL.
            if (count < 0 && errno != ENOSPC && failure == ERROR_ACCESS_DENIED) failure = ERROR_WRITE_FAULT;
            break;
        }
        done += static_cast<DWORD>(count);
    }
    // Just the bytes that reached the file are charged. done cannot exceed allowed, so the space
    // left does not drop below zero.
    if (desktop.diskSpace) *desktop.diskSpace -= done;
    if (done > 0) {
        kiro::win32::NoteFileWritten(file->path);
        // Counts what went through this handle, overwritten bytes included, so it is not the size
        // of the file.
        file->written += done;
        if (kiro::win32::WriteWatcher()) kiro::win32::WriteWatcher()(file->path, file->written);
    }
    *lpNumberOfBytesWritten = done;
    // Bytes written before the stop remain in the file, and the count set above tells the caller
    // how far it got.
    if (done < nNumberOfBytesToWrite) {
        kiro::win32::NoteFileFailure(file->path, std::strerror(reason));
        SetLastError(failure);
        return FALSE;
    }
    SetLastError(0);
    return TRUE;
}

DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
    OpenFile *file = kiro::win32::FindFile(hFile);
    if (!file) return INVALID_SET_FILE_POINTER;
    // With a high part, the two halves form one signed 64-bit distance, so -1 and -1 give -1. The
    // low half passes through uint32_t because a negative LONG would spread its sign over the high
    // half. Without a high part, the low one is signed by itself.
    int64_t distance =
        lpDistanceToMoveHigh
            ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                                   static_cast<uint32_t>(lDistanceToMove))
            : static_cast<int64_t>(lDistanceToMove);
    int64_t base;
    switch (dwMoveMethod) {
    case FILE_BEGIN: base = 0; break;
    case FILE_CURRENT: base = lseek(file->fd, 0, SEEK_CUR); break;
    case FILE_END: {
        struct stat info {};
        fstat(file->fd, &info);
        base = info.st_size;
        break;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_SET_FILE_POINTER;
    }
    int64_t target = base + distance;
    // The descriptor's position has not been moved yet, so a refused seek leaves it where it was.
    if (target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    // A caller without a high pointer can receive 32 bits only, and 0xFFFFFFFF is the failure
    // value, so 0xFFFFFFFE is the last position it may reach.
    if (!lpDistanceToMoveHigh && target > 0xFFFFFFFELL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (lseek(file->fd, target, SEEK_SET) < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(target >> 32);
    SetLastError(0);
    // With a high pointer, a successful low half may equal INVALID_SET_FILE_POINTER; the last
    // error of 0 set above is what tells the two apart.
    return static_cast<DWORD>(target & 0xFFFFFFFF);
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    OpenFile *file = kiro::win32::FindFile(hFile);
    if (!file) return INVALID_FILE_SIZE;
    struct stat info {};
    fstat(file->fd, &info);
    // A file of 5 GiB comes back as 1 in the high part and 0x40000000 as the result. Callers that
    // pass no high pointer get the low 32 bits alone.
    uint64_t size = static_cast<uint64_t>(info.st_size);
    if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(0);
    return static_cast<DWORD>(size & 0xFFFFFFFF);
}

BOOL WINAPI SetEndOfFile(HANDLE hFile) {
    OpenFile *file = kiro::win32::FindFile(hFile);
    if (!file) return FALSE;
    if (!kiro::win32::Writes(file->access)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The new end is the handle's current position, so callers seek first. ftruncate() cuts what
    // lies behind it, or extends the file with zero bytes up to it.
    off_t position = lseek(file->fd, 0, SEEK_CUR);
    if (ftruncate(file->fd, position) != 0) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    kiro::win32::NoteFileWritten(file->path);
    return TRUE;
}

// WriteFile hands its bytes to write() before it returns and this layer keeps no buffer, so only
// the handle is checked.
BOOL WINAPI FlushFileBuffers(HANDLE hFile) { return kiro::win32::FindFile(hFile) != nullptr; }

BOOL WINAPI CloseHandle(HANDLE hObject) {
    Desktop &desktop = Desktop::Get();
    OpenFile *file = kiro::win32::FindFile(hObject);
    if (!file) return FALSE;
    close(file->fd);
    // The file is removed by name after its descriptor is closed, and is reported gone only if
    // that worked. The table entry has to go last, since file points into it.
    if ((file->access & kiro::win32::kDeleteOnClose) && unlink(file->path.c_str()) == 0)
        kiro::win32::NoteFileGone(file->path);
    desktop.files.erase(reinterpret_cast<uintptr_t>(hObject));
    return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
    Desktop &desktop = Desktop::Get();
    DWORD error = 0;
    auto posix = lpFileName ? kiro::win32::ToPosixPath(lpFileName, &error) : std::nullopt;
    if (!posix) {
        SetLastError(lpFileName ? error : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat info {};
    if (stat(posix->c_str(), &info) != 0) {
        SetLastError(kiro::win32::FromErrno(errno, ERROR_FILE_NOT_FOUND));
        return FALSE;
    }
    if (S_ISDIR(info.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Any open handle on the same device and inode must have granted FILE_SHARE_DELETE, whatever
    // name it was opened by.
    for (const auto &entry : desktop.files) {
        const OpenFile &other = entry.second;
        if (other.device == static_cast<uint64_t>(info.st_dev) && other.inode == static_cast<uint64_t>(info.st_ino) &&
            !(other.share & FILE_SHARE_DELETE)) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
    }
    if (unlink(posix->c_str()) != 0) {
        SetLastError(kiro::win32::FromErrno(errno, ERROR_FILE_NOT_FOUND));
        return FALSE;
    }
    kiro::win32::NoteFileGone(*posix);
    return TRUE;
}

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
    DWORD error = 0;
    auto posix = lpFileName ? kiro::win32::ToPosixPath(lpFileName, &error) : std::nullopt;
    if (!posix) {
        SetLastError(lpFileName ? error : ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    struct stat info {};
    if (stat(posix->c_str(), &info) != 0) {
        SetLastError(kiro::win32::FromErrno(errno, ERROR_FILE_NOT_FOUND));
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(info.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    // Read-only is judged by the owner's write bit alone, not by whether this process could write.
    return (info.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
    const std::string &current = Desktop::Get().currentDirectory;
    // The two results differ on purpose: a missing or short buffer gets the size needed with the
    // ending zero, a filled one the length without it. For C:\work these are 8 and 7.
    if (!lpBuffer || nBufferLength < current.size() + 1) return static_cast<DWORD>(current.size() + 1);
    std::memcpy(lpBuffer, current.c_str(), current.size() + 1);
    return static_cast<DWORD>(current.size());
}

BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName) {
    DWORD error = 0;
    kiro::win32::Resolved resolved;
    if (!lpPathName || !kiro::win32::Normalize(lpPathName, &resolved, &error)) {
        SetLastError(lpPathName ? error : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The full form is stored, never the caller's relative text, because Normalize resolves later
    // paths against it. It goes through ToPosixPath again for the length limit, the drive mapping
    // and the spelling on disk.
    std::string win32 = kiro::win32::Win32Form(resolved);
    auto posix = kiro::win32::ToPosixPath(win32, &error);
    struct stat info {};
    if (!posix || stat(posix->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        SetLastError(posix ? ERROR_PATH_NOT_FOUND : error);
        return FALSE;
    }
    // Set only once the folder is known to exist, so a failed call keeps the old directory.
    Desktop::Get().currentDirectory = win32;
    return TRUE;
}

}  // extern "C"
