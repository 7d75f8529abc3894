// Synchro block reader: only bit 0 of a key's flag byte is ever written.
#include "reader/synchro_block.h"

#include "reader/format_error.h"

namespace kiro::reader {

void ReadSynchroBlock(ByteReader &file, Frame &frame) {
    const uint32_t count = file.U32("the synchro key count");
    if (count == 0) {
        // The writer leaves the synchro word clear for a track without keys.
        throw FormatError(file.Offset() - 4,
                          "expected at least one synchro key, as the synchro word "
                          "says a block follows, found a key count of 0");
    }
    // Each key takes at least 5 bytes; a count the file cannot hold fails here, before any storage.
    if (count > file.Remaining() / 5) {
        throw FormatError(file.Offset() - 4, "the synchro key count " + std::to_string(count) +
                                                 " needs more bytes than the " + std::to_string(file.Remaining()) +
                                                 " left in the file");
    }
    frame.synchroKeys.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        SynchroKey key;
        key.time = file.I32([&] { return "the time of synchro key " + std::to_string(i); });
        const uint64_t flagOffset = file.Offset();
        key.flags = file.U8([&] { return "the flag byte of synchro key " + std::to_string(i); });
        if (key.flags & ~1u) {
            throw FormatError(flagOffset,
                              "expected a synchro key flag byte of 0 or 1, found " + std::to_string(key.flags));
        }
        if (key.flags & 1u) key.value = file.F32([&] { return "the value of synchro key " + std::to_string(i); });
        if (i > 0 && key.time < frame.synchroKeys.back().time) {
            throw FormatError(flagOffset - 4, "expected synchro keys in time order, found time " +
                                                  std::to_string(key.time) + " after " +
                                                  std::to_string(frame.synchroKeys.back().time));
        }
        frame.synchroKeys.push_back(key);
    }
}

}  // namespace kiro::reader
