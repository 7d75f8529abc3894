// The sample scene, built as a scene file so that it goes through the loader every scene file takes.
#include "sample_scene.h"

#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "png_write.h"

namespace kirohost {

using json = nlohmann::json;

namespace {

constexpr int kFrame = 160;  // ticks of one frame at 30 frames a second

// A box of the given half sizes around the origin: 8 corners, 12 faces, material ids 0 and 1 by side, each
// side mapped with the whole texture and smoothed on its own.
json Box(double x, double y, double z) {
    json vertices = json::array();
    for (int i = 0; i < 8; ++i) vertices.push_back({i & 1 ? x : -x, i & 2 ? y : -y, i & 4 ? z : -z});
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    json faces = json::array(), uvFaces = json::array(), smoothing = json::array();
    for (int q = 0; q < 6; ++q) {
        const int *c = quads[q];
        faces.push_back({c[0], c[1], c[2], q % 2});
        faces.push_back({c[0], c[2], c[3], q % 2});
        uvFaces.push_back({0, 1, 2});
        uvFaces.push_back({0, 2, 3});
        smoothing.push_back(1u << q);
        smoothing.push_back(1u << q);
    }
    return {{"vertices", vertices},
            {"faces", faces},
            {"smoothing", smoothing},
            {"uvs", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
            {"uv_faces", uvFaces}};
}

// A column of rings around the z axis (rings of 6 vertices, 10 units apart), weighted to the three bones of
// the spine chain by height.
json Character() {
    const int rings = 5, around = 6;
    json vertices = json::array(), faces = json::array(), weights = json::array();
    for (int r = 0; r < rings; ++r) {
        const double z = r * 10.0;
        for (int a = 0; a < around; ++a) {
            const double angle = a * 2.0 * 3.14159265358979 / around;
            vertices.push_back({6.0 * std::cos(angle), 6.0 * std::sin(angle), z});
            // Bone 0 below 10, bone 1 from 10 to 30, bone 2 above; rings between two bones are shared.
            if (r == 0) {
                weights.push_back(json::array({json::array({0, 1.0})}));
            } else if (r == 1) {
                weights.push_back(json::array({json::array({0, 0.5}), json::array({1, 0.5})}));
            } else if (r == 2) {
                weights.push_back(json::array({json::array({1, 1.0})}));
            } else if (r == 3) {
                weights.push_back(json::array({json::array({1, 0.25}), json::array({2, 0.75})}));
            } else {
                weights.push_back(json::array({json::array({2, 1.0})}));
            }
        }
    }
    for (int r = 0; r + 1 < rings; ++r) {
        for (int a = 0; a < around; ++a) {
            const int p = r * around + a, q = r * around + (a + 1) % around;
            faces.push_back({p, q, q + around});
            faces.push_back({p, q + around, p + around});
        }
    }
    return {
        {"vertices", vertices},
        {"faces", faces},
        {"skin", {{"modifier", "physique"}, {"bones", {"Bip Spine", "Bip Neck", "Bip Head"}}, {"weights", weights}}}};
}

// A turn about z by degrees, as a quaternion (x, y, z, w).
json TurnZ(double degrees) {
    const double half = degrees * 3.14159265358979 / 360.0;
    return {0.0, 0.0, std::sin(half), std::cos(half)};
}
json TurnX(double degrees) {
    const double half = degrees * 3.14159265358979 / 360.0;
    return {std::sin(half), 0.0, 0.0, std::cos(half)};
}

json Key(int frame, const json &value) {
    json key = json::array({frame * kFrame});
    for (const json &v : value) key.push_back(v);
    return key;
}

json Merge(json base, const json &extra) {
    base.update(extra);
    return base;
}

}  // namespace

std::string SampleSceneText(const std::string &mapFile) {
    // The map is named by its file name alone, beside the scene file, so that the written sample can be
    // copied with its bitmap.
    const std::string mapName = std::filesystem::path(mapFile).filename().string();
    json scene;
    scene["ticks_per_frame"] = kFrame;
    scene["range"] = {0, 60 * kFrame};
    scene["ambient"] = {0.2, 0.2, 0.25};
    scene["background"] = {0.1, 0.15, 0.3};
    scene["materials"] = json::array({
        {{"name", "Checker"}, {"diffuse", {1.0, 1.0, 1.0}}, {"maps", {{"diffuse", mapName}}}},
        {{"name", "Red"}, {"diffuse", {0.8, 0.1, 0.1}}, {"specular", {1.0, 1.0, 1.0}}, {"shininess", 0.4}},
        {{"name", "Skin"}, {"diffuse", {0.9, 0.7, 0.5}}, {"two_sided", true}},
        {{"name", "Box Sides"}, {"type", "multi"}, {"slots", {"Red", "Checker"}}},
    });
    json nodes = json::array();
    // The floor: a textured quad.
    nodes.push_back({{"name", "Floor"},
                     {"type", "mesh"},
                     {"material", "Checker"},
                     {"vertices", {{-80, -80, 0}, {80, -80, 0}, {80, 80, 0}, {-80, 80, 0}}},
                     {"faces", {{0, 1, 2}, {0, 2, 3}}},
                     {"uvs", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}}});
    // A dummy hierarchy that turns a box around the scene.
    nodes.push_back({{"name", "Helpers"}, {"type", "dummy"}, {"position", {0, 0, 0}}});
    nodes.push_back({{"name", "Turntable"},
                     {"type", "dummy"},
                     {"parent", "Helpers"},
                     {"box", {{-5, -5, -5}, {5, 5, 5}}},
                     {"keys", {{"rotation", {Key(0, TurnZ(0)), Key(30, TurnZ(180)), Key(60, TurnZ(359))}}}}});
    nodes.push_back(Merge(Box(10, 10, 10), {{"name", "Box01"},
                                            {"type", "mesh"},
                                            {"parent", "Turntable"},
                                            {"material", "Box Sides"},
                                            {"position", {45, 0, 10}}}));
    // The character: a skinned column on a chain of three bones that bends.
    nodes.push_back({{"name", "Bip Spine"},
                     {"type", "bone"},
                     {"position", {-30, 0, 0}},
                     {"keys", {{"position", {Key(0, {-30, 0, 0}), Key(60, {-30, 20, 0})}}}}});
    nodes.push_back({{"name", "Bip Neck"},
                     {"type", "bone"},
                     {"parent", "Bip Spine"},
                     {"position", {0, 0, 20}},
                     {"keys", {{"rotation", {Key(0, TurnX(0)), Key(30, TurnX(30)), Key(60, TurnX(0))}}}}});
    nodes.push_back({{"name", "Bip Head"},
                     {"type", "bone"},
                     {"parent", "Bip Neck"},
                     {"position", {0, 0, 20}},
                     {"keys", {{"rotation", {Key(0, TurnX(0)), Key(30, TurnX(-20)), Key(60, TurnX(0))}}}}});
    nodes.push_back(
        Merge(Character(), {{"name", "Character"}, {"type", "mesh"}, {"material", "Skin"}, {"position", {-30, 0, 0}}}));
    // Camera and lights.
    nodes.push_back(
        {{"name", "Camera01"}, {"type", "camera"}, {"position", {0, -220, 90}}, {"target", {0, 0, 20}}, {"fov", 45}});
    nodes.push_back({{"name", "Omni01"},
                     {"type", "light"},
                     {"light", "omni"},
                     {"position", {60, -60, 80}},
                     {"color", {1.0, 0.95, 0.8}},
                     {"intensity", 1.0},
                     {"attenuation", {50, 400}}});
    nodes.push_back({{"name", "Sun"},
                     {"type", "light"},
                     {"light", "directional"},
                     {"position", {0, 0, 200}},
                     {"rotation", TurnX(30)},
                     {"color", {0.6, 0.6, 0.7}},
                     {"intensity", 0.8}});
    // The synchro track: markers at frames 0, 20 and 40.
    nodes.push_back({{"name", "SYNCHRO"},
                     {"type", "dummy"},
                     {"visibility_keys", {{0, 0.0}, {20 * kFrame, 1.0}, {40 * kFrame, 2.0}}}});
    scene["nodes"] = nodes;
    return scene.dump(2) + "\n";
}

bool WriteSampleBitmap(const std::string &path, std::string *why) {
    PreviewFrame image;
    image.width = image.height = 64;
    image.pixels.resize(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.pixels[static_cast<size_t>(y * 64 + x)] = ((x / 8 + y / 8) % 2) ? 0x00F0F0F0u : 0x00306090u;
    return WritePng(path, image, why);
}

}  // namespace kirohost
