// Generated scene-file texts for the scene reader's benchmark and its test of growth: hostile shapes that fill
// a given number of bytes (what a file at the size limit may hold), and scenes at the documented limits.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kiro::bench {

// A text of about `bytes` bytes, of one shape.
struct SceneText {
    std::string name;  // what it is, for the benchmark's label
    std::string text;
    bool valid = false;  // a scene the reader builds; otherwise one it refuses (after reading it whole)
};

// The hostile shapes: many empty objects, many empty arrays, arrays nested as deep as the reader allows, one
// long array of numbers, one object of many keys, many small objects of a few keys, one long string, and many
// keys with a key given twice at the very end. Each of about `bytes` bytes.
std::vector<SceneText> HostileShapes(size_t bytes);

// Scenes at the documented limits, each built without an error: 10000 nodes in chains 256 levels deep with
// names of 255 bytes and a light that excludes them all; 1000 materials; a mesh of 65535 vertices and faces
// with its uvs; a track of 100000 keys (a visibility, a position); a skin of 64 links on each vertex; the
// longest animation range. Each under the file limit.
std::vector<SceneText> LimitScenes();

}  // namespace kiro::bench
