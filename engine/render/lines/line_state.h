// The line pipeline shared by the wire-triangle entries and DrawLine2D.
//
// A line between two LineVertex records is clipped against the near and far planes in camera space
// (ClipLine3D, wire faces only), against the clip rectangle in screen space (ClipLine2D), set up as a
// fixed-point DDA (SetupLineDDA) and drawn by one of eight rasterisers of LineRasterTable, chosen by
// Gouraud colour, depth test and antialiasing. Lines wider than one pixel go through RasterThickLine.
//
// Fixed point: positions 12.20 (1.0 = 1 << 20), colours 2.30 (1.0 = 1 << 30 stands for channel 255),
// depth (1/z) x 2^30. Positions are kept in 64 bits so that line ends beyond 2048 pixels (large or
// supersampled viewports) are still exact; below that bound the results are those of 32-bit words.
#pragma once

#include <cstdint>

#include "kiro/render_flags.h"

// One end of a line.
struct LineVertex {
    float cameraX, cameraY, cameraZ;  // camera space, read only by ClipLine3D
    float screenX, screenY;           // pixels of the frame buffer
    float w;                          // 1/z
    uint32_t word;                    // the corner's vertex word: ClipLine3D reads its near and far bits
    float red, green, blue;           // channels 0 to 1 (channel / 255)
};

constexpr int32_t LineFixedShift = 20;
constexpr int64_t LineFixedOne = int64_t{1} << LineFixedShift;
constexpr int32_t LineColorShift = 30;

// The DDA of the line being drawn, written by SetupLineDDA.
struct LineDDA {
    bool xMajor;
    bool decreasing;        // the major coordinate falls from start to end
    int64_t majorStart;     // 12.20
    int64_t minorStart;     // 12.20
    int64_t majorEnd;       // 12.20
    int32_t minorStep;      // 12.20 per major pixel, at most 1.0 in magnitude
    int32_t colorStart[3];  // 2.30, red, green, blue
    int32_t colorStep[3];
    int32_t depthStart;  // (1/z) x 2^30
    int32_t depthStep;
};

using LineRasteriser = void (*)();

// Everything the set-ups hand the rasterisers; rewritten by every line set-up. The alpha level and
// the brush width keep their last values between calls.
struct LineState {
    TrueColorPixel *frameBuffer = nullptr;
    int32_t pitch = 0;                        // row length in pixels
    DepthBufferValue *depthBuffer = nullptr;  // null when the line has no depth buffer
    int32_t bufferWidth = 0;                  // pixels a rasteriser may address: round(width) x round(height)
    int32_t bufferHeight = 0;
    TrueColorPixel flatColor = 0;
    int32_t flatChannel[3] = {};  // the flat colour in 2.30, for the antialiased rasterisers
    bool gouraud = false;         // SetupLineDDA prepares colour gradients
    bool depthTested = false;     // SetupLineDDA prepares depth gradients
    uint32_t alphaMode = 0;
    int32_t alphaLevel = 255;  // until a material sets one
    int32_t brushWidth = 1;
    LineRasteriser rasteriser = nullptr;
    LineDDA dda = {};
};

extern LineState theLineState;

// Index = 4 x Gouraud + 2 x depth-tested + antialiased.
constexpr int32_t LineRasterCount = 8;
struct LineRasterSlot {
    const char *name;
    LineRasteriser raster;
};
extern const LineRasterSlot LineRasterTable[LineRasterCount];

inline int32_t LineRasterIndex(bool gouraud, bool depthTested, bool antialiased) {
    return (gouraud ? 4 : 0) + (depthTested ? 2 : 0) + (antialiased ? 1 : 0);
}

// The antialiased rasterisers' tables in 8.8 fixed point, filled by BuildLineTables at engine start.
constexpr int32_t LineSlopeTableSize = 32;
constexpr int32_t LineFalloffTableSize = 64;
extern int32_t LineSlopeTable[LineSlopeTableSize];
extern int32_t LineFalloffTable[LineFalloffTableSize];

void ClipLine3D(const LineVertex *a, const LineVertex *b);    // near and far planes, then ClipLine2D
void ClipLine2D(const LineVertex *a, const LineVertex *b);    // clip rectangle, DDA, current rasteriser
void SetupLineDDA(const LineVertex *a, const LineVertex *b);  // fills theLineState.dda

// Clips copies of two ends in place (with w when asked) to the clip rectangle, held inside the buffer
// SetLineTarget set up; false when nothing of the line is left. Shared by ClipLine2D and the thick
// lines of DrawLine2D.
bool ClipLineEnds(LineVertex *a, LineVertex *b, bool withDepth);

// The 12.20 correction of a start value for the sub-pixel offset off: off x step, built from two
// 16-bit partial products in wrapping 32-bit arithmetic, with the sign of off x step.
inline int32_t LineStartCorrection(int64_t off, int32_t step) {
    const uint32_t offMagnitude = static_cast<uint32_t>(off < 0 ? -off : off);
    const uint32_t stepMagnitude = static_cast<uint32_t>(step < 0 ? -static_cast<int64_t>(step) : step);
    const uint32_t stepHigh = stepMagnitude >> 10;
    const uint32_t product = (offMagnitude >> 16) * stepHigh * 64u + (((offMagnitude & 0xFFFFu) * stepHigh) >> 10);
    const bool negative = (off < 0) != (step < 0);
    return static_cast<int32_t>(negative ? 0u - product : product);
}

// A 2.30 Gouraud colour accumulator as a channel value 0 to 255, limited to 0 and to just below 1.0.
inline int32_t ColorChannel(uint32_t accumulator) {
    const int32_t value = static_cast<int32_t>(accumulator);
    const int32_t limited = value < 0 ? 0 : (value > (1 << LineColorShift) - 1 ? (1 << LineColorShift) - 1 : value);
    return limited >> 22;
}

// The pixel 0x00RRGGBB of three 2.30 accumulators (red, green, blue).
inline uint32_t ColorFromAccumulators(const uint32_t channels[3]) {
    return static_cast<uint32_t>(ColorChannel(channels[0])) << 16 |
           static_cast<uint32_t>(ColorChannel(channels[1])) << 8 | static_cast<uint32_t>(ColorChannel(channels[2]));
}

// Float to 12.20 (or any scaled value) in 64 bits, rounded to nearest even. Inside the 32-bit range
// this is the engine's one conversion; beyond it a float has no fractional part, so it converts
// exactly. NaN and values beyond 64 bits give 0.
int64_t LineRoundToFixed64(float scaled);

void RasterLineFlat();
void RasterLineFlatAA();
void RasterLineFlatZ();
void RasterLineFlatZAA();
void RasterLineGouraud();
void RasterLineGouraudAA();
void RasterLineGouraudZ();
void RasterLineGouraudZAA();
void RasterThickLine();  // flat colour, unblended, 2 x (brushWidth >> 1) pixels across

// Set-up shared by the wire entries and DrawLine2D.
struct Viewport;
struct Material;
void SetLineTarget(const Viewport *viewport, bool withDepth);  // frame buffer, pitch, bounds; depth buffer or null
void SetLineFlatColor(TrueColorPixel color);                   // flat colour and its 2.30 channels
void SetLineBlend(const Material *material);                   // AlphaMode and alpha level; None without material
float LineChannel(TrueColorPixel color, int32_t shift);        // one channel of a colour as 0 to 1

// The end's red, green and blue from a colour, each 0 to 1.
inline void SetLineVertexColor(LineVertex *vertex, TrueColorPixel color) {
    vertex->red = LineChannel(color, 16);
    vertex->green = LineChannel(color, 8);
    vertex->blue = LineChannel(color, 0);
}
