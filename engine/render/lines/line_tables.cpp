// The two look-up tables of the antialiased line rasterisers, in 8.8 fixed point (256 = 1.0).
//
// Slope: 256 x 0.70710677 x sqrt(1 + ((i + 0.5) / 32)^2), the widening of a line's footprint across
// the minor axis as its slope grows from 0 towards 1. Falloff: 256 x exp(-x^2) with
// x = (i + 0.5) / 32 x 4/3, the weight of a pixel i/32 of a pixel away from the line. The values are
// those of the single-precision evaluation, kept as constants so that they never depend on libm.
#include <algorithm>
#include <iterator>

#include "render/engine_start.h"
#include "render/lines/line_state.h"

namespace {

constexpr int32_t SlopeValues[LineSlopeTableSize] = {
    181, 181, 182, 182, 183, 184, 185, 186, 187, 189, 191, 192, 194, 196, 199, 201,
    204, 206, 209, 212, 215, 218, 221, 225, 228, 231, 235, 239, 242, 246, 250, 254,
};

constexpr int32_t FalloffValues[LineFalloffTableSize] = {
    256, 255, 253, 251, 247, 243, 238, 232, 226, 219, 211, 203, 195, 187, 178, 169, 160, 150, 141, 132, 123, 115,
    106, 98,  90,  83,  76,  69,  62,  57,  51,  46,  41,  36,  32,  29,  25,  22,  20,  17,  15,  13,  11,  10,
    8,   7,   6,   5,   4,   4,   3,   3,   2,   2,   1,   1,   1,   1,   1,   1,   0,   0,   0,   0,
};

}  // namespace

int32_t LineSlopeTable[LineSlopeTableSize];
int32_t LineFalloffTable[LineFalloffTableSize];
int32_t LineTablesBuilt = 0;

void BuildLineTables() {
    std::copy(std::begin(SlopeValues), std::end(SlopeValues), LineSlopeTable);
    std::copy(std::begin(FalloffValues), std::end(FalloffValues), LineFalloffTable);
    LineTablesBuilt = 1;
}
