// The bitmap maps the host made no image of, each with the field of the scene that names its file and why the
// host could not make one: the exporter's Log page says only that the texture "has not been found".
#pragma once

#include <string>
#include <vector>

#include "scene_json/scene_json.h"

namespace kirohost {

// One line for each map of maps whose channel is on and of which the host has no image, in their order: which
// map of which material, the field of sceneFile that names its file, the file and why ("the diffuse map of
// material "M" (/materials/0/maps/diffuse in scene.json): /x/pipe.png: it is not a PNG, BMP, TGA or JPEG
// image"), made printable. A map whose image the host had not loaded yet is loaded now.
std::vector<std::string> MapsWithoutImage(const std::vector<MapFile> &maps, const std::string &sceneFile);

}  // namespace kirohost
