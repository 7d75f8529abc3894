// Checks that need the whole frame read first: a mesh file's one mesh, a skinned mesh file's skeleton
// and skin, links between chunks (parents, targets, parent bones, a skin's root bone and bone numbers,
// face materials) that must name chunks the file holds.
#pragma once

#include <cstdint>
#include <span>

#include "reader/body_readers.h"
#include "reader/file_frame.h"

namespace kiro::reader {

// Throws FormatError at the first violation. bytes are the file's, frame what ReadFrame read of them
// with readers. Rules that look into bodies (bone names, faces, skins) apply to the chunks that the
// built-in readers read; chunks read by other readers or skipped are taken by their headers alone.
// bodies, when given, are the bodies ReadFrame kept: those are looked into rather than read again.
void CheckWholeFile(std::span<const uint8_t> bytes, const Frame &frame, const BodyReaderRegistry &readers,
                    const FileBodies *bodies = nullptr);

}  // namespace kiro::reader
