// Body readers of the placed-object chunks: CAM (target cameras), HLP (dummy helpers), LGT (lights).
#pragma once

#include <array>
#include <string>

#include "kirocheck/body_readers.h"
#include "kirocheck/key_block.h"

namespace kirocheck {

// The fields of an HLP body (axes as stored: x, z, y).
struct HelperBody {
    std::array<float, 3> position{};
    std::array<float, 6> box{};
    std::string name;
    bool hasKeys = false;
    KeyBlockContents keys;
};

// The fields of a CAM body (axes as stored).
struct CameraBody {
    std::array<float, 3> eye{};
    std::array<float, 3> target{};
    float fov = 0.0f;
    std::string name;
    bool hasEyeKeys = false;
    KeyBlockContents eyeKeys;
    bool hasTargetKeys = false;
    KeyBlockContents targetKeys;
};

// Read the body after the chunk's headers, failing as the registry's readers do.
HelperBody ReadHelperFields(ByteReader &body, const Chunk &chunk);
CameraBody ReadCameraFields(ByteReader &body, const Chunk &chunk);

void ReadCameraBody(BodyContext &context);
void ReadHelperBody(BodyContext &context);
void ReadLightBody(BodyContext &context);

// The lines a key block adds to a chunk's details: its count, then per key its time and flag byte.
void DescribeKeyBlock(Chunk &chunk, const char *what, const struct KeyBlockContents &block);

}  // namespace kirocheck
