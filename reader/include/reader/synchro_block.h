// The synchro block that may follow a scene file's header: a key count, then per key its time, a flag
// byte and, when bit 0 of the flags is set, a float value.
#pragma once

#include "reader/byte_reader.h"
#include "reader/file_frame.h"

namespace kiro::reader {

// Reads the block at the reader's position into frame.synchroKeys.
void ReadSynchroBlock(ByteReader &file, Frame &frame);

}  // namespace kiro::reader
