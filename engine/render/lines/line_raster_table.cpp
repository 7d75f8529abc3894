// LineRasterTable: the eight line rasterisers by Gouraud colour, depth test and antialiasing.
#include "render/lines/line_state.h"

const LineRasterSlot LineRasterTable[LineRasterCount] = {
    {"RasterLineFlat", &RasterLineFlat},         {"RasterLineFlatAA", &RasterLineFlatAA},
    {"RasterLineFlatZ", &RasterLineFlatZ},       {"RasterLineFlatZAA", &RasterLineFlatZAA},
    {"RasterLineGouraud", &RasterLineGouraud},   {"RasterLineGouraudAA", &RasterLineGouraudAA},
    {"RasterLineGouraudZ", &RasterLineGouraudZ}, {"RasterLineGouraudZAA", &RasterLineGouraudZAA},
};
