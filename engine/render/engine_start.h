// What the engine start and release need from the line rasterisers and the picking.
#pragma once

#include <cstdint>

extern int32_t LineTablesBuilt;  // 1 once BuildLineTables has run
void BuildLineTables();          // fills the antialiased line rasterisers' tables, sets LineTablesBuilt
void ReleasePickBuffers();       // frees the picking's result buffers
