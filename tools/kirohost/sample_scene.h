// The built-in sample scene: meshes with materials and a bitmap texture, a skinned character on a bone
// chain with motion, a target camera, omni and directional lights, a dummy hierarchy and a SYNCHRO track.
#pragma once

#include <string>

namespace kirohost {

// The sample as a scene file's JSON text; its bitmap map names mapFile's file name, relative to the folder of
// the scene (where WriteSampleBitmap puts the bitmap beside the written sample).
std::string SampleSceneText(const std::string &mapFile);

// Writes the sample's bitmap (a 64 by 64 checker PNG, which the host's bitmap maps read) to path; false with
// the system's reason in *why, when given, when it cannot.
bool WriteSampleBitmap(const std::string &path, std::string *why = nullptr);

// The file name of the bitmap in the output folder.
constexpr const char *kSampleBitmapName = "checker.png";

}  // namespace kirohost
