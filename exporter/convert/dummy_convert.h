// Dummy helpers: an undrawn engine cube that carries its children (mode 1, the preview) or an HLP
// chunk with the dummy's placement, box and keys (mode 0). A dummy is taken at tick 0.
#pragma once

#include <cstdint>

#include "scene/records.h"

// Converts one dummy record. 1 on success; 0 when the node evaluates to no object, and in the preview
// also when the cube is refused (a box without extent along X): the record then has no engine object
// and no key track, and its HLP chunk carries no keys.
int32_t ExportDummy(NodeRecord *record, int32_t mode);
