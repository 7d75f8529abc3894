// The preview's mouse-drag state, shared by the exporter window and the Render Preview window.
#pragma once

#include <cstdint>

struct MouseDragState {
    uint32_t buttons;     // held: 1 left, 2 right, 4 middle
    int32_t previous[2];  // x, y; (-1, -1) before the first drag
    int32_t current[2];
};

extern MouseDragState theMouseDrag;
