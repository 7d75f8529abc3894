// The y-sort of a triangle's three corners and the side of its middle corner.
#pragma once

#include <cstdint>

struct TriangleOrder {
    int32_t top, middle, bottom;
    int32_t middleCompare, bottomCompare;
    // The middle corner lies right of the long (top-to-bottom) edge. Right for corners that run
    // clockwise on the screen; counter-clockwise corners then give empty spans only.
    bool middleOnRight() const { return bottomCompare > middleCompare; }
};

// Sorts by y with the fixed tie order of the engine; the compare numbers decide the sides.
inline TriangleOrder SortTriangleCorners(int32_t y0, int32_t y1, int32_t y2) {
    if (y0 < y1) {
        if (y2 < y0) return {2, 0, 1, 0, 1};
        if (y1 < y2) return {0, 1, 2, 1, 2};
        return {0, 2, 1, 2, 1};
    }
    if (y2 < y1) return {2, 1, 0, 1, 0};
    if (y0 < y2) return {1, 0, 2, 3, 2};
    return {1, 2, 0, 2, 3};
}

// Three corners on one 28.4 row draw nothing.
inline bool CornersShareOneRow(int32_t y0, int32_t y1, int32_t y2) { return y0 == y1 && y1 == y2; }
