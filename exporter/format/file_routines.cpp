// File routines over kernel32. They add nothing of their own: the writers decide what a short write
// or a refused seek means.
#include "format/file_routines.h"

HANDLE FileCreate(const char *path) {
    return CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

HANDLE FileCreateNew(const char *path) {
    return CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                       nullptr);
}

HANDLE FileOpenRead(const char *path) {
    return CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

DWORD FileWrite(HANDLE file, const void *bytes, DWORD count) {
    DWORD written = 0;
    // A refused write may still report the bytes that went out before it stopped.
    WriteFile(file, bytes, count, &written, nullptr);
    return written;
}

DWORD FileRead(HANDLE file, void *buffer, DWORD count) {
    DWORD read = 0;
    if (!ReadFile(file, buffer, count, &read, nullptr)) return 0;
    return read;
}

DWORD FileSeek(HANDLE file, LONG distance, int origin) {
    if (origin < FILE_BEGIN || origin > FILE_END) return INVALID_SET_FILE_POINTER;
    return SetFilePointer(file, distance, nullptr, static_cast<DWORD>(origin));
}

DWORD FileSize(HANDLE file) {
    const DWORD size = GetFileSize(file, nullptr);
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    return size;
}

BOOL FileClose(HANDLE file) { return CloseHandle(file); }
