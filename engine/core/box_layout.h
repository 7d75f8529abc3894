// Corner and face layout shared by the bounding box mesh and the cube generator.
#pragma once

#include <cstdint>

// Corner i of the box: whether it takes the low (false) or the high (true) value on each axis.
struct BoxCorner {
    bool highX, highY, highZ;
};
inline constexpr BoxCorner kBoxCorners[8] = {
    {false, true, false}, {true, true, false}, {true, false, false}, {false, false, false},
    {false, true, true},  {true, true, true},  {true, false, true},  {false, false, true},
};

// The six faces as quads (two triangles each, wound alike seen from outside), each its own smoothing
// group so that the box shades flat.
struct BoxFace {
    int32_t firstPolygon;
    int32_t a, b, c, d;
    int32_t smoothingGroup;
};
inline constexpr BoxFace kBoxFaces[6] = {
    {0, 0, 1, 2, 3, 0},   // z = low z
    {2, 1, 5, 6, 2, 1},   // x = high x
    {4, 5, 4, 7, 6, 2},   // z = high z
    {6, 4, 0, 3, 7, 3},   // x = low x
    {8, 4, 5, 1, 0, 4},   // y = high y
    {10, 3, 2, 6, 7, 5},  // y = low y
};
