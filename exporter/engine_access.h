// The engine as the exporter reaches it: the C interface and the internal helpers it shares.
//
// The host SDK calls its triangle mesh `Mesh` as well, and the exporter works with both in one
// translation unit; inside the exporter the engine's record is spelled `EngineMesh`. The engine's
// functions have C linkage, so the spelling changes no symbol. Exporter code includes the engine only
// through this header.
#pragma once

#define Mesh EngineMesh
#include <kiro/engine.h>

#include "core/exporter_helpers.h"
#undef Mesh
