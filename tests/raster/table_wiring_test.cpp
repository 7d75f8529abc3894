// Table wiring: every selector value, slot and frame kind of the DrawModeTable and every index of the
// SpanFillerTable resolves to the entry or filler listed for it.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "raster/draw_mode_table.h"
#include "raster/span_filler_table.h"
#include "raster/span_fillers.h"
#include "raster/textured_fillers.h"
#include "raster/triangle_entries.h"

namespace {

// The fillers in slot order, as the renderer's documentation lists them.
const char *const ExpectedFillerNames[SpanFillerCount] = {
    "SpanFlatNone",
    "SpanFlatAdd",
    "SpanFlatBlend",
    "SpanFlatSub",
    "SpanTexNone",
    "SpanTexAdd",
    "SpanTexBlend",
    "SpanTexSub",
    "SpanTexWrapNone",
    "SpanTexWrapAdd",
    "SpanTexWrapBlend",
    "SpanTexWrapSub",
    "SpanTexZNone",
    "SpanTexZAdd",
    "SpanTexZBlend",
    "SpanTexZSub",
    "SpanTexZWrapNone",
    "SpanTexZWrapAdd",
    "SpanTexZWrapBlend",
    "SpanTexZWrapSub",
    "SpanTexKeyNone",
    "SpanTexKeyAdd",
    "SpanTexKeyBlend",
    "SpanTexKeySub",
    "SpanTexKeyWrapNone",
    "SpanTexKeyWrapAdd",
    "SpanTexKeyWrapBlend",
    "SpanTexKeyWrapSub",
    "SpanTexKeyZNone",
    "SpanTexKeyZAdd",
    "SpanTexKeyZBlend",
    "SpanTexKeyZSub",
    "SpanTexKeyZWrapNone",
    "SpanTexKeyZWrapAdd",
    "SpanTexKeyZWrapBlend",
    "SpanTexKeyZWrapSub",
    "SpanTexMaskNone",
    "SpanTexMaskAdd",
    "SpanTexMaskBlend",
    "SpanTexMaskSub",
    "SpanTexMaskWrapNone",
    "SpanTexMaskWrapAdd",
    "SpanTexMaskWrapBlend",
    "SpanTexMaskWrapSub",
    "SpanTexGouraudSpecNone",
    "SpanTexGouraudSpecAdd",
    "SpanTexGouraudSpecBlend",
    "SpanTexGouraudSpecSub",
    "SpanTexGouraudSpecWrapNone",
    "SpanTexGouraudSpecWrapAdd",
    "SpanTexGouraudSpecWrapBlend",
    "SpanTexGouraudSpecWrapSub",
    "SpanTexGouraudSpecZNone",
    "SpanTexGouraudSpecZAdd",
    "SpanTexGouraudSpecZBlend",
    "SpanTexGouraudSpecZSub",
    "SpanTexGouraudSpecZWrapNone",
    "SpanTexGouraudSpecZWrapAdd",
    "SpanTexGouraudSpecZWrapBlend",
    "SpanTexGouraudSpecZWrapSub",
    "SpanTexGouraudSpecKeyNone",
    "SpanTexGouraudSpecKeyAdd",
    "SpanTexGouraudSpecKeyBlend",
    "SpanTexGouraudSpecKeySub",
    "SpanTexGouraudSpecKeyWrapNone",
    "SpanTexGouraudSpecKeyWrapAdd",
    "SpanTexGouraudSpecKeyWrapBlend",
    "SpanTexGouraudSpecKeyWrapSub",
    "SpanTexGouraudSpecKeyZNone",
    "SpanTexGouraudSpecKeyZAdd",
    "SpanTexGouraudSpecKeyZBlend",
    "SpanTexGouraudSpecKeyZSub",
    "SpanTexGouraudSpecKeyZWrapNone",
    "SpanTexGouraudSpecKeyZWrapAdd",
    "SpanTexGouraudSpecKeyZWrapBlend",
    "SpanTexGouraudSpecKeyZWrapSub",
    "SpanTexGouraudNone",
    "SpanTexGouraudAdd",
    "SpanTexGouraudBlend",
    "SpanTexGouraudSub",
    "SpanTexGouraudWrapNone",
    "SpanTexGouraudWrapAdd",
    "SpanTexGouraudWrapBlend",
    "SpanTexGouraudWrapSub",
    "SpanTexGouraudZNone",
    "SpanTexGouraudZAdd",
    "SpanTexGouraudZBlend",
    "SpanTexGouraudZSub",
    "SpanTexGouraudZWrapNone",
    "SpanTexGouraudZWrapAdd",
    "SpanTexGouraudZWrapBlend",
    "SpanTexGouraudZWrapSub",
    "SpanTexGouraudKeyNone",
    "SpanTexGouraudKeyAdd",
    "SpanTexGouraudKeyBlend",
    "SpanTexGouraudKeySub",
    "SpanTexGouraudKeyWrapNone",
    "SpanTexGouraudKeyWrapAdd",
    "SpanTexGouraudKeyWrapBlend",
    "SpanTexGouraudKeyWrapSub",
    "SpanTexGouraudKeyZNone",
    "SpanTexGouraudKeyZAdd",
    "SpanTexGouraudKeyZBlend",
    "SpanTexGouraudKeyZSub",
    "SpanTexGouraudKeyZWrapNone",
    "SpanTexGouraudKeyZWrapAdd",
    "SpanTexGouraudKeyZWrapBlend",
    "SpanTexGouraudKeyZWrapSub",
    "SpanGouraudZNone",
    "SpanGouraudZAdd",
    "SpanGouraudZBlend",
    "SpanGouraudZSub",
    "SpanGouraudNone",
    "SpanGouraudAdd",
    "SpanGouraudBlend",
    "SpanGouraudSub",
    "SpanTexFlatNone",
    "SpanTexFlatAdd",
    "SpanTexFlatBlend",
    "SpanTexFlatSub",
    "SpanTexFlatWrapNone",
    "SpanTexFlatWrapAdd",
    "SpanTexFlatWrapBlend",
    "SpanTexFlatWrapSub",
    "SpanTexFlatZNone",
    "SpanTexFlatZAdd",
    "SpanTexFlatZBlend",
    "SpanTexFlatZSub",
    "SpanTexFlatZWrapNone",
    "SpanTexFlatZWrapAdd",
    "SpanTexFlatZWrapBlend",
    "SpanTexFlatZWrapSub",
    "SpanTexFlatKeyNone",
    "SpanTexFlatKeyAdd",
    "SpanTexFlatKeyBlend",
    "SpanTexFlatKeySub",
    "SpanTexFlatKeyWrapNone",
    "SpanTexFlatKeyWrapAdd",
    "SpanTexFlatKeyWrapBlend",
    "SpanTexFlatKeyWrapSub",
    "SpanTexFlatKeyZNone",
    "SpanTexFlatKeyZAdd",
    "SpanTexFlatKeyZBlend",
    "SpanTexFlatKeyZSub",
    "SpanTexFlatKeyZWrapNone",
    "SpanTexFlatKeyZWrapAdd",
    "SpanTexFlatKeyZWrapBlend",
    "SpanTexFlatKeyZWrapSub",
    "SpanTexFlatSpecNone",
    "SpanTexFlatSpecAdd",
    "SpanTexFlatSpecBlend",
    "SpanTexFlatSpecSub",
    "SpanTexFlatSpecWrapNone",
    "SpanTexFlatSpecWrapAdd",
    "SpanTexFlatSpecWrapBlend",
    "SpanTexFlatSpecWrapSub",
    "SpanTexFlatSpecZNone",
    "SpanTexFlatSpecZAdd",
    "SpanTexFlatSpecZBlend",
    "SpanTexFlatSpecZSub",
    "SpanTexFlatSpecZWrapNone",
    "SpanTexFlatSpecZWrapAdd",
    "SpanTexFlatSpecZWrapBlend",
    "SpanTexFlatSpecZWrapSub",
    "SpanTexFlatSpecKeyNone",
    "SpanTexFlatSpecKeyAdd",
    "SpanTexFlatSpecKeyBlend",
    "SpanTexFlatSpecKeySub",
    "SpanTexFlatSpecKeyWrapNone",
    "SpanTexFlatSpecKeyWrapAdd",
    "SpanTexFlatSpecKeyWrapBlend",
    "SpanTexFlatSpecKeyWrapSub",
    "SpanTexFlatSpecKeyZNone",
    "SpanTexFlatSpecKeyZAdd",
    "SpanTexFlatSpecKeyZBlend",
    "SpanTexFlatSpecKeyZSub",
    "SpanTexFlatSpecKeyZWrapNone",
    "SpanTexFlatSpecKeyZWrapAdd",
    "SpanTexFlatSpecKeyZWrapBlend",
    "SpanTexFlatSpecKeyZWrapSub",
    "SpanFlatZNone",
    "SpanFlatZAdd",
    "SpanFlatZBlend",
    "SpanFlatZSub",
};

// Filler is deduced from the expected pointer, so the caller's pointer type also selects the
// variant alternative to look for. A slot passes only if it holds that alternative and the same
// address. The index is not checked here and must lie in 0 to SpanFillerCount - 1.
template <class Filler>
bool Holds(int32_t index, Filler expected) {
    const Filler *held = std::get_if<Filler>(&SpanFillerTable[static_cast<size_t>(index)].fill);
    return held != nullptr && *held == expected;
}

// Checks four consecutive slots that differ only in blend mode. The filler type depends on Color
// alone, so members of one family that differ in texel test, depth test or wrapping share a type;
// only the address comparison in Holds can tell them apart when two of them are swapped.
template <TexturedColor Color, TexelTest Test, bool DepthTested, bool Wraps>
void ExpectTexturedGroup(int32_t first) {
    using Filler = EdgePairSpanFiller<TexturedInterpolants<Color>>;
    // The order None, Add, Blend, Sub is the slot order within each group of four, because the
    // array index is added to the first slot.
    const Filler members[4] = {&SpanTextured<Color, Test, DepthTested, Wraps, BlendMode::None>,
                               &SpanTextured<Color, Test, DepthTested, Wraps, BlendMode::Add>,
                               &SpanTextured<Color, Test, DepthTested, Wraps, BlendMode::Blend>,
                               &SpanTextured<Color, Test, DepthTested, Wraps, BlendMode::Sub>};
    for (int32_t mode = 0; mode < 4; ++mode) EXPECT_TRUE(Holds(first + mode, members[mode])) << first + mode;
}

// One variant takes two groups of four, the clamping fillers first and the wrapping ones
// SpanWrapOffset slots later.
template <TexturedColor Color, TexelTest Test, bool DepthTested>
void ExpectTexturedVariant(int32_t first) {
    ExpectTexturedGroup<Color, Test, DepthTested, false>(first);
    ExpectTexturedGroup<Color, Test, DepthTested, true>(first + SpanWrapOffset);
}

// Covers the four variants that each textured family has: plain, depth, key, and key with depth.
// At two groups of four slots each this makes 32 slots from base. The mask variant is left to the
// caller, since only the unlit family has it.
template <TexturedColor Color>
void ExpectTexturedVariants(int32_t base) {
    ExpectTexturedVariant<Color, TexelTest::Plain, false>(base);
    ExpectTexturedVariant<Color, TexelTest::Plain, true>(base + SpanVariantDepth);
    ExpectTexturedVariant<Color, TexelTest::Key, false>(base + SpanVariantKey);
    ExpectTexturedVariant<Color, TexelTest::Key, true>(base + SpanVariantKeyDepth);
}

// Names and pointers are separate fields of a slot and either could be out of place alone, so the
// test first compares all names by their characters and then the stored functions. The pointer
// checks add up to the whole table: 4 flat, 40 unlit textured, 32 + 32 Gouraud textured, 8
// Gouraud, 64 flat textured and 4 flat with depth, 184 slots.
TEST(SpanFillerTable, EverySlotHoldsItsListedFiller) {
    for (int32_t i = 0; i < SpanFillerCount; ++i)
        EXPECT_STREQ(SpanFillerTable[static_cast<size_t>(i)].name, ExpectedFillerNames[i]) << "slot " << i;

    // The untextured fillers need an array for each pointer type, since Holds looks up the
    // alternative by the exact type it is given.
    const FlatSpanFiller flat[4] = {&SpanFlat<BlendMode::None>, &SpanFlat<BlendMode::Add>, &SpanFlat<BlendMode::Blend>,
                                    &SpanFlat<BlendMode::Sub>};
    const FlatDepthSpanFiller flatDepth[4] = {&SpanFlatZ<BlendMode::None>, &SpanFlatZ<BlendMode::Add>,
                                              &SpanFlatZ<BlendMode::Blend>, &SpanFlatZ<BlendMode::Sub>};
    const GouraudDepthSpanFiller gouraudDepth[4] = {
        &SpanGouraud<BlendMode::None, true>, &SpanGouraud<BlendMode::Add, true>, &SpanGouraud<BlendMode::Blend, true>,
        &SpanGouraud<BlendMode::Sub, true>};
    const GouraudSpanFiller gouraud[4] = {&SpanGouraud<BlendMode::None, false>, &SpanGouraud<BlendMode::Add, false>,
                                          &SpanGouraud<BlendMode::Blend, false>, &SpanGouraud<BlendMode::Sub, false>};
    for (int32_t mode = 0; mode < 4; ++mode) {
        EXPECT_TRUE(Holds(0 + mode, flat[mode]));
        // The untextured Gouraud groups stand with depth first (108 to 111) and without depth
        // second (112 to 115), the reverse of the textured families, where the variant without
        // depth comes first.
        EXPECT_TRUE(Holds(108 + mode, gouraudDepth[mode]));
        EXPECT_TRUE(Holds(112 + mode, gouraud[mode]));
        EXPECT_TRUE(Holds(180 + mode, flatDepth[mode]));
    }
    // Textured families: every slot holds its own member of the perspective-span engine.
    ExpectTexturedVariants<TexturedColor::Unlit>(SpanTexBase);
    // Mask exists only for unlit texels without a depth test: 8 slots, 36 to 43, just before the
    // Gouraud specular family at 44.
    ExpectTexturedVariant<TexturedColor::Unlit, TexelTest::Mask, false>(SpanTexBase + SpanVariantMask);
    ExpectTexturedVariants<TexturedColor::GouraudSpecular>(SpanTexGouraudSpecBase);
    ExpectTexturedVariants<TexturedColor::Gouraud>(SpanTexGouraudBase);
    ExpectTexturedVariants<TexturedColor::Flat>(SpanTexFlatBase);
    // The flat specular fillers have no base of their own; they are reached as an offset from the
    // flat textured base and fill slots 148 to 179.
    ExpectTexturedVariants<TexturedColor::FlatSpecular>(SpanTexFlatBase + SpanVariantFlatSpecular);
}

TEST(SpanFillerTable, IndexRuleAndTypedLookup) {
    // Unlit family, wrapping texture, key + depth variant, Blend: 4 + 4 + 24 + 2.
    EXPECT_STREQ(SpanFillerTable[SpanTexBase + SpanWrapOffset + SpanVariantKeyDepth + 2].name, "SpanTexKeyZWrapBlend");
    // The sum leads to slot 178: the flat specular fillers start at 148, their key, depth and wrap
    // group at 176, and Blend is the third of its four.
    EXPECT_STREQ(
        SpanFillerTable[SpanTexFlatBase + SpanVariantFlatSpecular + SpanVariantKeyDepth + SpanWrapOffset + 2].name,
        "SpanTexFlatSpecKeyZWrapBlend");
    // A lookup with the wrong type for the slot finds nothing instead of a mistyped call.
    EXPECT_EQ(LookupSpanFiller<GouraudSpanFiller>(SpanFlatBase), nullptr);
    EXPECT_EQ(LookupSpanFiller<FlatSpanFiller>(SpanFlatBase), &SpanFlat<BlendMode::None>);
    // Both ends of the range are tried: the index is signed, so -1 must be refused as well as
    // SpanFillerCount, the first index past the table.
    EXPECT_EQ(LookupSpanFiller<FlatSpanFiller>(-1), nullptr);
    EXPECT_EQ(LookupSpanFiller<FlatSpanFiller>(SpanFillerCount), nullptr);
}

// The live slots of each block by name; every other slot of every block is empty.
std::map<int, std::string> LiveSlots(int block) {
    // Block 0 has no live slots. Returning here also means the empty first string of family is
    // never used; it only lets block serve as the index.
    if (block == 0) return {};
    // Blocks 1 and 2 share the flat untextured entries and blocks 3 and 4 the Gouraud ones; within
    // each pair only the textured names differ. A slot number is twice the frame kind plus 1 for
    // depth, so even slots go without depth and the odd slot after each is its Z form.
    const bool gouraud = block >= 3;
    std::map<int, std::string> slots;
    slots[2] = gouraud ? "DrawGouraudPointTriangle" : "DrawFlatPointTriangle";
    slots[3] = gouraud ? "DrawGouraudPointTriangleZ" : "DrawFlatPointTriangleZ";
    slots[6] = gouraud ? "ClipAndDrawGouraudWireTriangle" : "ClipAndDrawFlatWireTriangle";
    slots[7] = gouraud ? "ClipAndDrawGouraudWireTriangleZ" : "ClipAndDrawFlatWireTriangleZ";
    slots[14] = gouraud ? "DrawGouraudTriangle" : "DrawFlatTriangle";
    slots[15] = gouraud ? "DrawGouraudTriangleZ" : "DrawFlatTriangleZ";
    const char *family[] = {"", "DrawUnlitTexturedTriangle", "DrawFlatTexturedTriangle", "DrawGouraudTexturedTriangle",
                            "DrawGouraudSpecularTexturedTriangle"};
    // These are frame kinds 15, 23 and 39 doubled: kind 7, the filled triangle of slot 14, plus
    // one of the bits 8, 16 or 32. That bit picks the digit in the name, so in block 2 slot 46 is
    // DrawFlatTexturedTriangle1 and slot 47 DrawFlatTexturedTriangle1Z.
    const int textured[3] = {30, 46, 78};
    for (int s = 0; s < 3; ++s) {
        slots[textured[s]] = std::string(family[block]) + std::to_string(s);
        slots[textured[s] + 1] = std::string(family[block]) + std::to_string(s) + "Z";
    }
    return slots;
}

// What each name draws with: the entries of this directory and the wire entries of the line routines.
TriangleEntry DrawnBy(const std::string &name) {
// Builds six pairs of name and address for one textured family, the digits 0 to 2 each with and
// without Z. Key and function come from the same token, so they cannot drift apart, while the
// strings in LiveSlots are written separately and must be changed by hand if an entry is renamed.
// The last pair has no trailing comma; each use supplies its own.
#define KIRO_TEXTURED_NAMES(Name)                                                                   \
    {#Name "0", &Name##0}, {#Name "0Z", &Name##0Z}, {#Name "1", &Name##1}, {#Name "1Z", &Name##1Z}, \
        {#Name "2", &Name##2}, {                                                                    \
#Name "2Z", &Name##2Z                                                                       \
    }
    // Static because the selector test calls this function 4096 times; the map is built on the
    // first call only.
    static const std::map<std::string, TriangleEntry> live = {
        {"DrawFlatPointTriangle", &DrawFlatPointTriangle},
        {"DrawFlatPointTriangleZ", &DrawFlatPointTriangleZ},
        {"DrawGouraudPointTriangle", &DrawGouraudPointTriangle},
        {"DrawGouraudPointTriangleZ", &DrawGouraudPointTriangleZ},
        {"DrawFlatTriangle", &DrawFlatTriangle},
        {"DrawFlatTriangleZ", &DrawFlatTriangleZ},
        {"DrawGouraudTriangle", &DrawGouraudTriangle},
        {"DrawGouraudTriangleZ", &DrawGouraudTriangleZ},
        {"ClipAndDrawFlatWireTriangle", &ClipAndDrawFlatWireTriangle},
        {"ClipAndDrawFlatWireTriangleZ", &ClipAndDrawFlatWireTriangleZ},
        {"ClipAndDrawGouraudWireTriangle", &ClipAndDrawGouraudWireTriangle},
        {"ClipAndDrawGouraudWireTriangleZ", &ClipAndDrawGouraudWireTriangleZ},
        KIRO_TEXTURED_NAMES(DrawUnlitTexturedTriangle),
        KIRO_TEXTURED_NAMES(DrawFlatTexturedTriangle),
        KIRO_TEXTURED_NAMES(DrawGouraudTexturedTriangle),
        KIRO_TEXTURED_NAMES(DrawGouraudSpecularTexturedTriangle),
    };
#undef KIRO_TEXTURED_NAMES
    const auto found = live.find(name);
    // The empty entry is not in the map, so its own name ends up here, and so does a live name
    // that was mistyped or left out. In that case the pointer comparison in the selector test
    // fails, as the table slot holds a real entry.
    return found != live.end() ? found->second : &DrawEmptyTriangle;
}

TEST(DrawModeTable, EverySelectorSlotAndFrameKind) {
    // The index is the shade mode in bits 0 to 2 plus 8 for specular. Specular matters only for
    // shade 7, which moves from block 3 to block 4; shades 1 and 3 keep blocks 1 and 2 with or
    // without it, and the other shades select the empty block.
    const int blockOfSelector[16] = {0, 1, 0, 2, 0, 0, 0, 3, 0, 1, 0, 2, 0, 0, 0, 4};
    for (uint32_t selector = 0; selector < 16; ++selector) {
        const uint32_t shade = selector & 7;
        const uint32_t specular = (selector & 8) ? 0x20000u : 0u;
        const auto live = LiveSlots(blockOfSelector[selector]);
        // The frame kind is the seven bits from bit 20 up, so 128 kinds times two depth settings
        // visit all 256 slots of a block.
        for (uint32_t kind = 0; kind < 128; ++kind) {
            for (int depth = 0; depth < 2; ++depth) {
                const uint32_t flags = shade | specular | (kind << 20) | 0x80u | 0x40u;  // side and wire bits ignored
                const DrawModeSlot &slot = LookupDrawMode(flags, depth == 1);
                const int index = static_cast<int>(2 * kind) + depth;
                const auto expected = live.find(index);
                // Slots missing from the expected map are checked too, so a stray entry in a slot
                // meant to be empty fails the test.
                const std::string name = expected != live.end() ? expected->second : "DrawEmptyTriangle";
                EXPECT_EQ(slot.name, name) << "selector " << selector << " kind " << kind << " depth " << depth;
                // Checked apart from the name because a slot could carry the right name with
                // another function.
                EXPECT_EQ(slot.draw, DrawnBy(name)) << name;
            }
        }
    }
}

// Fixed flag words with literal results, independent of the index arithmetic and the maps that the
// exhaustive test relies on.
TEST(DrawModeTable, DocumentedSelections) {
    EXPECT_STREQ(LookupDrawMode(0x1u | 0x700000u, false).name, "DrawFlatTriangle");
    EXPECT_STREQ(LookupDrawMode(0x1u | 0x700000u, true).name, "DrawFlatTriangleZ");
    // Shade 7 with specular selects block 4, yet kind 7 has no texture bit, so the entry is the
    // same one that block 3 gives.
    EXPECT_STREQ(LookupDrawMode(0x7u | 0x20000u | 0x700000u, false).name, "DrawGouraudTriangle");
    // Kind 39 is 32 + 7, which gives slot 78 and the texture digit 2.
    EXPECT_STREQ(LookupDrawMode(0x3u | (39u << 20), false).name, "DrawFlatTexturedTriangle2");
    EXPECT_STREQ(LookupDrawMode(0x7u | 0x20000u | (15u << 20), true).name, "DrawGouraudSpecularTexturedTriangle0Z");
    // Two texture slots at once, shade modes 0 and 5, the fourth texture bit: nothing.
    EXPECT_EQ(LookupDrawMode(0x3u | (31u << 20), false).draw, &DrawEmptyTriangle);
    // Kind 7 draws a filled triangle for shades 1, 3 and 7, so here and in the next check the
    // shade alone makes the result empty.
    EXPECT_EQ(LookupDrawMode(0x0u | (7u << 20), false).draw, &DrawEmptyTriangle);
    EXPECT_EQ(LookupDrawMode(0x5u | (7u << 20), false).draw, &DrawEmptyTriangle);
    // Kind 71 is 64 + 7: the bit above the three texture bits has no entry, even with the
    // filled-triangle bits set.
    EXPECT_EQ(LookupDrawMode(0x3u | (71u << 20), true).draw, &DrawEmptyTriangle);
    // All seven kind bits with depth reach slot 255, the last one of block 4.
    EXPECT_EQ(LookupDrawMode(0x7u | 0x20000u | (127u << 20), true).draw, &DrawEmptyTriangle);
}

}  // namespace
