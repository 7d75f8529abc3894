// The rasterizer's one working state.
#include "raster/raster_state.h"

RasterState theRasterState = {};
