// Body readers of the placed-object chunks: CAM (target cameras), HLP (dummy helpers), LGT (lights).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "reader/body_readers.h"
#include "reader/key_block.h"

namespace kiro::reader {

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

// The fields of an LGT body (axes as stored). An omni light has no target; kind 3 has attenuation.
struct LightBody {
    uint32_t kind = 0;  // the flags' low five bits: 2 and 3 omni, 4 and 5 directional
    std::array<float, 3> position{};
    uint32_t color = 0;
    float multiplier = 0.0f;
    bool hasTarget = false;
    std::array<float, 3> target{};
    bool hasAttenuation = false;
    float attenuationStart = 0.0f, attenuationEnd = 0.0f;
    std::string name;
    std::vector<uint32_t> excluded;
    bool hasLightKeys = false;
    KeyBlockContents lightKeys;
    bool hasTargetKeys = false;
    KeyBlockContents targetKeys;
};

// Read the body after the chunk's headers, failing as the registry's readers do.
HelperBody ReadHelperFields(ByteReader &body, const Chunk &chunk);
CameraBody ReadCameraFields(ByteReader &body, const Chunk &chunk);
LightBody ReadLightFields(ByteReader &body, const Chunk &chunk);

void ReadCameraBody(BodyContext &context);
void ReadHelperBody(BodyContext &context);
void ReadLightBody(BodyContext &context);

// The lines a key block adds to a chunk's details: its count, then per key its time and flag byte.
void DescribeKeyBlock(Chunk &chunk, const char *what, const struct KeyBlockContents &block);

}  // namespace kiro::reader
