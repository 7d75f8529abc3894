// The file being written, as the export context and the utility object hold it: its handle with whether a
// step on it has failed, and the file header being built. The writers' operations on them are in format/.
#pragma once

#include <windows.h>

#include <cstdint>

struct OutputFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    // Set by the first refused create, short write or refused seek; stays set until the next open.
    bool failed = false;
};

// The header being built while a file is written: flags and chunk count.
struct FileHeaderState {
    uint32_t flags = 0;
    uint32_t chunkCount = 0;
};
