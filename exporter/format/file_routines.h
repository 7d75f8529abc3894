// The exporter's file routines: every byte of an exported file goes through these, over the system's
// file calls, and each returns what the system returned.
#pragma once

#include <windows.h>

// Creates or truncates the file for writing, not shared, normal attributes, sequential access; the
// handle, or INVALID_HANDLE_VALUE when the system refuses.
HANDLE FileCreate(const char *path);

// Creates a file that does not exist yet, for writing, not shared: the handle, or INVALID_HANDLE_VALUE
// (with ERROR_FILE_EXISTS when anything, a link included, already has that name). Nothing that exists
// is opened, truncated or followed.
HANDLE FileCreateNew(const char *path);

// Opens an existing file for reading, not shared, sequential access; the handle or
// INVALID_HANDLE_VALUE.
HANDLE FileOpenRead(const char *path);

// Writes count bytes; the number of bytes the system wrote (0 when it failed outright). A result
// below count is a short write (a full disk).
DWORD FileWrite(HANDLE file, const void *bytes, DWORD count);

// Reads up to count bytes; the number read, 0 on failure or at the end of the file.
DWORD FileRead(HANDLE file, void *buffer, DWORD count);

// Moves the position by distance from origin (0 start, 1 current, 2 end); the new position, or
// INVALID_SET_FILE_POINTER when the system refuses (before the start, an origin out of range).
DWORD FileSeek(HANDLE file, LONG distance, int origin);

// The file's length (INVALID_FILE_SIZE on failure); the position is left at the start.
DWORD FileSize(HANDLE file);

// Closes the handle; what the system said.
BOOL FileClose(HANDLE file);
