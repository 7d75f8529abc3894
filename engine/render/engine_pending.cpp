// Stand-ins until the antialiased line rasterisers and the picking are in: there are no line tables
// to build and no pick buffers to free yet. Remove each definition together with adding the real one.
#include "render/engine_start.h"

int32_t LineTablesBuilt = 0;
void BuildLineTables() { LineTablesBuilt = 1; }
void ReleasePickBuffers() {}
