// Typed little-endian writes through the file routines, remembering the first failure.
#include "format/output_file.h"

#include <bit>
#include <cstring>
#include <limits>

#include "format/file_routines.h"

// Turns values into little-endian bytes and sends them to the handle kept in file. The typed
// writers all end in WriteBytes, and a write, seek or position query that fails sets file.failed.
// Only an open clears that flag here, so a caller can issue a run of writes unchecked and learn
// the outcome from CloseOutputFile.
bool OpenOutputFile(OutputFile &file, const char *path) {
    file.handle = FileCreate(path);
    file.failed = file.handle == INVALID_HANDLE_VALUE;
    return !file.failed;
}

bool OpenNewOutputFile(OutputFile &file, const char *path) {
    file.handle = FileCreateNew(path);
    file.failed = file.handle == INVALID_HANDLE_VALUE;
    return !file.failed;
}

bool CloseOutputFile(OutputFile &file) {
    // The handle test lets a close after a refused open, or a second close, pass without touching
    // the system; failed keeps its value.
    if (file.handle != INVALID_HANDLE_VALUE && !FileClose(file.handle)) file.failed = true;
    file.handle = INVALID_HANDLE_VALUE;
    return !file.failed;
}

void WriteBytes(OutputFile &file, const void *bytes, size_t count) {
    const auto *next = static_cast<const uint8_t *>(bytes);
    // A DWORD counts at most 4 GiB less one per call; larger blocks go in pieces.
    while (count > 0) {
        const DWORD piece =
            count > std::numeric_limits<DWORD>::max() ? std::numeric_limits<DWORD>::max() : static_cast<DWORD>(count);
        // The rest of the block is dropped, but later calls still write.
        if (FileWrite(file.handle, next, piece) != piece) {
            file.failed = true;
            return;
        }
        next += piece;
        count -= piece;
    }
}

void WriteU8(OutputFile &file, uint8_t value) { WriteBytes(file, &value, 1); }

void WriteU16(OutputFile &file, uint16_t value) {
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    WriteBytes(file, bytes, 2);
}

void WriteU32(OutputFile &file, uint32_t value) {
    // Tag::MSH, 0x0148534D, goes out as 4D 53 48 01.
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    WriteBytes(file, bytes, 4);
}

void WriteI16(OutputFile &file, int16_t value) { WriteU16(file, static_cast<uint16_t>(value)); }

void WriteI32(OutputFile &file, int32_t value) { WriteU32(file, static_cast<uint32_t>(value)); }

void WriteF32(OutputFile &file, float value) { WriteU32(file, std::bit_cast<uint32_t>(value)); }

uint32_t TellOutput(OutputFile &file) {
    const DWORD position = FileSeek(file.handle, 0, FILE_CURRENT);
    if (position == INVALID_SET_FILE_POINTER) {
        file.failed = true;
        // 0 is also a valid position, so callers must look at failed, as EndChunk does.
        return 0;
    }
    return position;
}

// A refused seek returns 0xFFFFFFFF, which no position within the limit equals, so one comparison
// catches it.
void SeekOutput(OutputFile &file, uint32_t position) {
    // Positions past 2 GiB do not fit the distance; the files never come near it.
    if (position > uint32_t(std::numeric_limits<LONG>::max()) ||
        FileSeek(file.handle, static_cast<LONG>(position), FILE_BEGIN) != position) {
        file.failed = true;
    }
}
