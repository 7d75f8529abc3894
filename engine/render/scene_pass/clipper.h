// The polygon clipper between the render queue and the triangle entries: rejects triangles wholly
// outside one plane, converts texture coordinates to texel units times 1/z, clips against the near and
// far planes (camera space) and the scissor sides (screen space) and hands the result on as a fan.
//
// The screen stage (ClipPolygonScreen) also serves the 2D triangle routines: they fill the clip list,
// choose an edge-table row and the outcode OR, and emit the fan themselves.
#pragma once

#include <cstdint>

#include "kiro/mesh.h"
#include "kiro/render_queue.h"
#include "raster/triangle_entries.h"

// The clipper's vertex; which of the optional fields are carried is said by the layout.
struct ClipVertex {
    uint32_t word;  // the source vertex word, its outcode bits kept up to date
    float cameraX, cameraY, cameraZ;
    float screenX, screenY;
    float w;                 // 1/z
    float u, v;              // raw before near/far clipping, texel units times 1/z after
    float red, green, blue;  // 0 to 255
    float specularRed, specularGreen, specularBlue;
};

// Which optional fields an intersection interpolates; one row of three edge functions each.
enum ClipLayout : int32_t {
    ClipLayoutPosition = 0,
    ClipLayoutTexture = 1,
    ClipLayoutColor = 2,
    ClipLayoutTextureColor = 3,
    ClipLayoutTextureColorSpecular = 4,
};

// Writes the intersection of edge a-b with the current plane into the current output slot.
typedef void (*ClipEdgeFunction)(const ClipVertex *a, const ClipVertex *b);

// Fifteen functions in layout order, three per layout: X plane, Y plane, Z plane.
extern const ClipEdgeFunction ClipEdgeTable[15];

constexpr int32_t ClipListCapacity = 16;  // a triangle grows by at most one vertex per plane: 9

// The clipper's working storage, rewritten by every call before it is read.
struct ClipperState {
    ClipVertex clipList[ClipListCapacity];       // input and result of the screen stages
    ClipVertex stageOutput[ClipListCapacity];    // written by one screen stage, copied back
    ClipVertex nearFarOutput[ClipListCapacity];  // result of near/far clipping
    int32_t clipCount;
    ClipVertex *output;   // the current output list
    int32_t outputCount;  // its count and write position
    uint32_t outcodeOr;   // selects the screen stages
    uint32_t planeBit;
    float planeValue;
    float inversePlane;  // near/far planes: 1/plane, focal/plane, focal/plane x ySign
    float focalOverPlane;
    float focalOverPlaneY;
    const ClipEdgeFunction *edgeRow;  // the layout's row of ClipEdgeTable
    ClipEdgeFunction intersect;       // the current plane's function of that row
    float lastT;
    float texelScaleU, texelScaleV;  // width - 1 and height - 1 of the slot in use
    bool wrap;
    MeshVertex fanVertices[3];  // only screen x, y and 1/z are written
};

extern ClipperState Clipper;

void DrawQueuedPolygon(const RenderQueueEntry *entry, TriangleEntry draw);  // rejects, clips and draws one triangle
void ClipPolygonScreen();  // clips the clip list against the sides in outcodeOr
void ClipPolygonNearFar(const RenderQueueEntry *entry, TriangleEntry draw);  // finishes a near/far-clipped triangle
void ClipPolygonEdge(const ClipVertex *a, const ClipVertex *b);              // one edge against the current plane
void ScaleUVToTexels(float *outU, float *outV, float u, float v,
                     float w);  // clamped (unless wrapping) times size times 1/z
void ScaleEnvUVToTexels(float *outU, float *outV, float u, float v, float w);  // -1..1 onto the texture, u reversed
