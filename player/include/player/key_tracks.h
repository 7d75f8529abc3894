// The values the keyframer animates for the player, and the key blocks of a file made into keyframer
// sequences: the channels, formats, interpolation and extrapolation the exporter's preview gives the
// same keys, so that a sequence evaluates to the preview's values at every time.
#pragma once

#include <cstdint>
#include <vector>

#include <kiro/engine.h>

#include "reader/file_frame.h"
#include "reader/key_block.h"

namespace kiro::player {

// What the keyframer writes for one mesh, dummy, camera, light or bone (the fields its kind has).
struct NodeValues {
    Vector3 position{};
    Quaternion rotation{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t hidden = 0;  // 1 hidden
    Vector3 targetPosition{};
    float cameraRoll = 0.0f;   // degrees
    float cameraFov = 0.0f;    // degrees
    float lightColor[4] = {};  // 0..255
    float lightMultiplier = 0.0f;
    float attenuationNear = 0.0f;
    float attenuationFar = 0.0f;
};

// What the keyframer writes for one material: colours 0..255, opacity 0..255.
struct MaterialValues {
    float ambient[4] = {};
    float diffuse[4] = {};
    float specular[4] = {};
    float selfIllumination[4] = {};
    float opacity = 255.0f;
    float shininess = 0.0f;
    float specularLevel = 0.0f;
};

// The kinds of node key block, by the chunk that carries them.
enum class NodeTrackKind { MeshNode, Dummy, CameraEye, CameraTarget, Light, LightTarget, RootBone, Bone };

// Seconds of a tick count as the keyframer is given them (single precision, as the preview converts).
float TicksToSeconds(int32_t ticks);

// A sequence of the group that animates values by the block; null when the block has no keys or the
// keyframer has no memory (then nothing was made).
KfSequence *BuildNodeSequence(KfGroup *group, NodeValues *values, const reader::KeyBlockContents &block,
                              NodeTrackKind kind);
KfSequence *BuildMaterialSequence(KfGroup *group, MaterialValues *values, const reader::KeyBlockContents &block);
// The scene's synchronisation track, animating value.
KfSequence *BuildSynchroSequence(KfGroup *group, float *value, const std::vector<reader::SynchroKey> &keys);

}  // namespace kiro::player
