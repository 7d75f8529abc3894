// What shading leaves in a polygon, for the tests that compare two ways of shading it word for word.
#pragma once

#include <cstdint>

// The corner colours and speculars and the polygon's flags after shading.
struct Shaded {
    uint32_t colors[3];
    uint32_t speculars[3];
    uint32_t flags;
};
