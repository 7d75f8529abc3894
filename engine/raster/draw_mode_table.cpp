// The DrawModeTable: five blocks of 128 entries and the selector that picks a block.
//
// The wire entries are drawn by the line routines.
#include "raster/draw_mode_table.h"
#include "raster/triangle_entries.h"

// Builds at compile time the table that turns a RenderFlags word into a triangle routine.
// LookupDrawMode takes the shade bits through DrawModeSelector to a block, then uses the kind bits
// and the depth choice as the slot. Slots without a routine hold this no-op, so a caller can call
// the entry it gets without testing for null. Blocks differ in their textured entries, while the
// untextured ones come in a flat and a Gouraud set.
void DrawEmptyTriangle(const MeshPolygon *, const MeshVertex *) {}

namespace {

using Block = std::array<DrawModeSlot, DrawModeBlockSlots>;

// Also the answer for slots past the block: LookupDrawMode returns slot 0 of block 0, which holds
// this entry.
constexpr DrawModeSlot Empty{"DrawEmptyTriangle", &DrawEmptyTriangle};

// Slot numbers: 2 x kind, + 1 for the depth-buffered frame.
enum : int32_t {
    // These must agree with the slot LookupDrawMode computes from flag bits 20 to 26: kind 7 gives
    // 14, or 15 with a depth buffer.
    SlotPoints = 2,
    SlotPointsZ = 3,
    SlotWire = 6,
    SlotWireZ = 7,
    SlotSolid = 14,
    SlotSolidZ = 15,
    SlotTextured0 = 30,
    SlotTextured0Z = 31,
    SlotTextured1 = 46,
    SlotTextured1Z = 47,
    SlotTextured2 = 78,
    SlotTextured2Z = 79
};

// The order is fixed by texturedSlots in MakeBlock, which pairs the two arrays by index.
struct TexturedEntries {
    DrawModeSlot slots[6];  // slots 30, 31, 46, 47, 78, 79
};

// Unlit and flat blocks share the flat untextured entries, and both Gouraud blocks share the
// Gouraud ones; only the textured set is passed in.
constexpr Block MakeBlock(bool gouraud, const TexturedEntries &textured) {
    Block block{};
    // Filling first leaves a callable entry in each slot that is not assigned below.
    for (auto &slot : block) slot = Empty;
    if (gouraud) {
        block[SlotPoints] = {"DrawGouraudPointTriangle", &DrawGouraudPointTriangle};
        block[SlotPointsZ] = {"DrawGouraudPointTriangleZ", &DrawGouraudPointTriangleZ};
        block[SlotWire] = {"ClipAndDrawGouraudWireTriangle", &ClipAndDrawGouraudWireTriangle};
        block[SlotWireZ] = {"ClipAndDrawGouraudWireTriangleZ", &ClipAndDrawGouraudWireTriangleZ};
        block[SlotSolid] = {"DrawGouraudTriangle", &DrawGouraudTriangle};
        block[SlotSolidZ] = {"DrawGouraudTriangleZ", &DrawGouraudTriangleZ};
    } else {
        block[SlotPoints] = {"DrawFlatPointTriangle", &DrawFlatPointTriangle};
        block[SlotPointsZ] = {"DrawFlatPointTriangleZ", &DrawFlatPointTriangleZ};
        block[SlotWire] = {"ClipAndDrawFlatWireTriangle", &ClipAndDrawFlatWireTriangle};
        block[SlotWireZ] = {"ClipAndDrawFlatWireTriangleZ", &ClipAndDrawFlatWireTriangleZ};
        block[SlotSolid] = {"DrawFlatTriangle", &DrawFlatTriangle};
        block[SlotSolidZ] = {"DrawFlatTriangleZ", &DrawFlatTriangleZ};
    }
    // Index 3, the "1Z" entry, lands in slot 47, for example.
    const int32_t texturedSlots[6] = {SlotTextured0,  SlotTextured0Z, SlotTextured1,
                                      SlotTextured1Z, SlotTextured2,  SlotTextured2Z};
    for (int i = 0; i < 6; ++i) block[static_cast<size_t>(texturedSlots[i])] = textured.slots[i];
    return block;
}

constexpr Block MakeEmptyBlock() {
    Block block{};
    for (auto &slot : block) slot = Empty;
    return block;
}

}  // namespace

// Pastes the suffixes 0, 0Z, 1, 1Z, 2 and 2Z onto Name, for both the debug string and the function
// address, so the six functions must exist under exactly those names.
#define KIRO_TEXTURED_SLOTS(Name)                                                                           \
    {                                                                                                       \
        {                                                                                                   \
            {#Name "0", &Name##0}, {#Name "0Z", &Name##0Z}, {#Name "1", &Name##1}, {#Name "1Z", &Name##1Z}, \
                {#Name "2", &Name##2}, {                                                                    \
#Name "2Z", &Name##2Z                                                                       \
            }                                                                                               \
        }                                                                                                   \
    }

// The position here is the block number stored in DrawModeSelector. Shade mode 7 with flag bit 17
// set gives selector index 15, hence block 4, the last one.
extern constexpr std::array<Block, DrawModeBlockCount> DrawModeTable = {
    MakeEmptyBlock(),
    MakeBlock(false, KIRO_TEXTURED_SLOTS(DrawUnlitTexturedTriangle)),
    MakeBlock(false, KIRO_TEXTURED_SLOTS(DrawFlatTexturedTriangle)),
    MakeBlock(true, KIRO_TEXTURED_SLOTS(DrawGouraudTexturedTriangle)),
    MakeBlock(true, KIRO_TEXTURED_SLOTS(DrawGouraudSpecularTexturedTriangle)),
};

// Shade mode 1 unlit, 3 flat, 7 Gouraud; + 8 with separate specular colours. Only Gouraud has a
// block of its own for the specular bit; every other value is the empty block.
extern constexpr std::array<int8_t, 16> DrawModeSelector = {0, 1, 0, 2, 0, 0, 0, 3, 0, 1, 0, 2, 0, 0, 0, 4};
