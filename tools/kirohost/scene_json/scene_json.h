// Host scenes described in JSON: the loader that builds them into a stand-in host scene, and the errors it
// reports (the file, the line and column of a syntax error, the JSON pointer of a field that is wrong).
// The schema is described in docs/kirohost.md.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <point3.h>

#include "host_paths.h"
#include "kiro_testing/host_scene.h"

namespace kirohost {

// Why a scene could not be built. line and column are 1-based and 0 when they do not apply; pointer is the
// JSON pointer of the wrong field ("/nodes/3/faces/7/1"), empty for errors of the file or of its syntax.
struct SceneError {
    std::string file;
    int line = 0;
    int column = 0;
    std::string pointer;
    std::string message;
    // The name of the node the pointer leads into, shown beside its index; empty when the pointer leads into
    // no node or the node has no name that can be shown.
    std::string nodeName;

    // "scene.json:3:14: message", "scene.json: /materials/0/diffuse: message" or, in a node,
    // "scene.json: /nodes/1 ("Box")/positon: message".
    std::string Text() const;
};

// A bitmap map of the scene, and the field of the scene file that names its file.
struct MapFile {
    BitmapTex *map = nullptr;
    std::string material;  // the material's name
    std::string which;     // "the diffuse map", "sub-map 2 (a diffuse map)"
    std::string pointer;   // the JSON pointer of the field that names the file ("/materials/0/maps/diffuse")
    std::string path;      // the file, a POSIX path
    bool on = true;        // the material's channel of the map is on
};

// What a scene sets beyond the host scene's nodes and materials.
struct SceneSummary {
    int nodes = 0;
    int materials = 0;
    int maps = 0;
    std::vector<MapFile> mapFiles;        // in the order of the scene file
    Point3 ambient{0.0f, 0.0f, 0.0f};     // the ambient light colour, 0 to 1
    Point3 background{0.0f, 0.0f, 0.0f};  // the background colour, 0 to 1
};

// Limits of one scene file, far above any scene a test host needs; they keep a hostile file from taking the
// machine's memory or stack.
constexpr size_t kMaxSceneFileBytes = 16u << 20;
constexpr int kMaxNesting = 32;
constexpr size_t kMaxNodes = 10000;
constexpr size_t kMaxHierarchyDepth = 256;  // nodes from the root down, as the walks of the host recurse
constexpr size_t kMaxMaterials = 1000;
constexpr size_t kMaxMeshVertices = 65535;
constexpr size_t kMaxMeshFaces = 65535;
constexpr size_t kMaxKeys = 100000;
// An animation range spans at most this many frames: 24 hours at 30 frames a second (fewer hours at a
// faster frame rate), since the exporter samples bones and parameters at every frame of it.
constexpr int64_t kMaxRangeFrames = 24 * 60 * 60 * 30;
// The registry key of the plug-in, which a scene's "registry" sets before the run.
constexpr const char *kPluginRegistryKey = "Software\\Vendrel\\Vendrel Exporter";

// Builds the scene of the JSON text into scene (whose host must be fresh). fileName names the text in errors;
// map files given relative are found in baseFolder. On an error the scene may hold part of the nodes, but the
// registry is left as it was: a scene's registry values are written only once the whole scene is built.
std::optional<SceneError> BuildSceneFromText(const std::string &text, const std::string &fileName,
                                             const std::string &baseFolder, kiro::testing::HostScene &scene,
                                             SceneSummary &summary);

// Reads a POSIX path and builds its scene; relative map files are found beside the file.
std::optional<SceneError> BuildSceneFromFile(const std::string &path, kiro::testing::HostScene &scene,
                                             SceneSummary &summary);

// The 1-based line and column of a byte offset in text (a column counts bytes).
void LineAndColumn(const std::string &text, size_t offset, int &line, int &column);

}  // namespace kirohost
