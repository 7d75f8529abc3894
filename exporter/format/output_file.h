// Writing the file being written (OutputFile): each write or seek that fails marks it, so a writer can
// tell a whole file from a short one when it closes it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "state/file_state.h"

// Creates the file (FileCreate); false, with failed set, when it cannot be created.
bool OpenOutputFile(OutputFile &file, const char *path);
// Creates a file that did not exist (FileCreateNew); false, with failed set, when it cannot be created.
bool OpenNewOutputFile(OutputFile &file, const char *path);
// Closes the file; true when every step since the open succeeded.
bool CloseOutputFile(OutputFile &file);

// Little-endian writes of the files' field widths; a short write sets failed.
void WriteBytes(OutputFile &file, const void *bytes, size_t count);
void WriteU8(OutputFile &file, uint8_t value);
void WriteU16(OutputFile &file, uint16_t value);
void WriteU32(OutputFile &file, uint32_t value);
void WriteI16(OutputFile &file, int16_t value);
void WriteI32(OutputFile &file, int32_t value);
void WriteF32(OutputFile &file, float value);

// The current position (0 when the seek fails, with failed set).
uint32_t TellOutput(OutputFile &file);
// Moves to an absolute position.
void SeekOutput(OutputFile &file, uint32_t position);
