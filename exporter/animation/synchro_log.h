// The synchro marker list (.Txt) written beside a scene file: one line per marker of the synchro track.
#pragma once

#include <cstdint>

#include "state/file_state.h"

// Creates the file at path and writes the heading and every marker of the table (its capped count),
// numbered from 1, time and value with four decimals. 1 when every byte was written, else 0.
int32_t WriteSynchroMarkerList(const char *path);
// The same into a file already created (a staged file), which it closes.
int32_t WriteSynchroMarkerList(OutputFile &file);
