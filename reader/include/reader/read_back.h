// The bodies of a checked file as values, for tests that compare what a writer wrote with the scene it
// came from: every mesh, bone, helper, camera and light chunk in file order with its object header.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "reader/bon_body.h"
#include "reader/file_frame.h"
#include "reader/msh_body.h"
#include "reader/placed_object_bodies.h"

namespace kiro::reader {

// One chunk: its tag and object header, and the body of its kind (the others stay empty).
struct ReadBackChunk {
    uint32_t tag = 0;
    ObjectHeader object;
    std::optional<MeshBody> mesh;
    std::optional<BoneBody> bone;
    std::optional<HelperBody> helper;
    std::optional<CameraBody> camera;
    std::optional<LightBody> light;
};

struct ReadBackFile {
    Frame frame;
    std::vector<ReadBackChunk> chunks;  // every chunk of the frame, in file order
};

// Reads a file that passes the whole-file check; throws FormatError at the first violation, as the check
// would report it.
ReadBackFile ReadBack(std::span<const uint8_t> bytes);

}  // namespace kiro::reader
