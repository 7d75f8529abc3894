// The SpanFillerTable, generated group by group: the slot names follow the family, variant and blend
// of each slot, and every slot holds a filler of its family's type.
#include "raster/span_filler_table.h"

#include "raster/span_fillers.h"
#include "raster/textured_fillers.h"

namespace {

constexpr const char *ModeWords[BlendModeCount] = {"None", "Add", "Blend", "Sub"};

struct NameParts {
    const char *prefix;
    bool specular, key, mask, depth, wrap;
};

constexpr void Append(char *name, int &length, const char *word) {
    while (*word != '\0') name[length++] = *word++;
}

constexpr void NameSlot(SpanFillerSlot &slot, const NameParts &parts, int mode) {
    int length = 0;
    Append(slot.name, length, parts.prefix);
    if (parts.specular) Append(slot.name, length, "Spec");
    if (parts.key) Append(slot.name, length, "Key");
    if (parts.mask) Append(slot.name, length, "Mask");
    if (parts.depth) Append(slot.name, length, "Z");
    if (parts.wrap) Append(slot.name, length, "Wrap");
    Append(slot.name, length, ModeWords[mode]);
    slot.name[length] = '\0';
}

using Table = std::array<SpanFillerSlot, SpanFillerCount>;

// One group of four, None to Sub.
template <class Filler>
constexpr void PutGroup(Table &table, int32_t first, const NameParts &parts, const Filler (&members)[4]) {
    for (int mode = 0; mode < BlendModeCount; ++mode) {
        SpanFillerSlot &slot = table[static_cast<size_t>(first + mode)];
        NameSlot(slot, parts, mode);
        // Constructed, then copied in: the converting assignment of the WebAssembly build's library
        // (libc++ 13) is not yet constexpr, its constructor and its trivial copy are.
        slot.fill = SpanFiller(members[mode]);
    }
}

// The plain and wrapping groups of one textured variant.
template <TexturedColor Color, TexelTest Test, bool DepthTested>
constexpr void PutTexturedVariant(Table &table, int32_t first, NameParts parts) {
    using Filler = EdgePairSpanFiller<TexturedInterpolants<Color>>;
    const Filler plain[4] = {&SpanTextured<Color, Test, DepthTested, false, BlendMode::None>,
                             &SpanTextured<Color, Test, DepthTested, false, BlendMode::Add>,
                             &SpanTextured<Color, Test, DepthTested, false, BlendMode::Blend>,
                             &SpanTextured<Color, Test, DepthTested, false, BlendMode::Sub>};
    const Filler wrapping[4] = {&SpanTextured<Color, Test, DepthTested, true, BlendMode::None>,
                                &SpanTextured<Color, Test, DepthTested, true, BlendMode::Add>,
                                &SpanTextured<Color, Test, DepthTested, true, BlendMode::Blend>,
                                &SpanTextured<Color, Test, DepthTested, true, BlendMode::Sub>};
    parts.depth = DepthTested;
    parts.key = Test == TexelTest::Key;
    parts.mask = Test == TexelTest::Mask;
    PutGroup(table, first, parts, plain);
    parts.wrap = true;
    PutGroup(table, first + SpanWrapOffset, parts, wrapping);
}

// A textured family's four common variants at offsets 0 plain, 8 depth, 16 key, 24 key + depth.
template <TexturedColor Color>
constexpr void PutTexturedVariants(Table &table, int32_t base, const NameParts &parts) {
    PutTexturedVariant<Color, TexelTest::Plain, false>(table, base, parts);
    PutTexturedVariant<Color, TexelTest::Plain, true>(table, base + SpanVariantDepth, parts);
    PutTexturedVariant<Color, TexelTest::Key, false>(table, base + SpanVariantKey, parts);
    PutTexturedVariant<Color, TexelTest::Key, true>(table, base + SpanVariantKeyDepth, parts);
}

constexpr Table BuildSpanFillerTable() {
    Table table{};
    const FlatSpanFiller flat[4] = {&SpanFlat<BlendMode::None>, &SpanFlat<BlendMode::Add>, &SpanFlat<BlendMode::Blend>,
                                    &SpanFlat<BlendMode::Sub>};
    PutGroup(table, SpanFlatBase, {"SpanFlat", false, false, false, false, false}, flat);

    // Unlit textured: plain, depth, key, key + depth, mask (the mask has no depth group: 5 x 8 slots).
    PutTexturedVariants<TexturedColor::Unlit>(table, SpanTexBase, {"SpanTex", false, false, false, false, false});
    PutTexturedVariant<TexturedColor::Unlit, TexelTest::Mask, false>(table, SpanTexBase + SpanVariantMask,
                                                                     {"SpanTex", false, false, false, false, false});
    PutTexturedVariants<TexturedColor::GouraudSpecular>(table, SpanTexGouraudSpecBase,
                                                        {"SpanTexGouraudSpec", false, false, false, false, false});
    PutTexturedVariants<TexturedColor::Gouraud>(table, SpanTexGouraudBase,
                                                {"SpanTexGouraud", false, false, false, false, false});

    const GouraudDepthSpanFiller gouraudDepth[4] = {
        &SpanGouraud<BlendMode::None, true>, &SpanGouraud<BlendMode::Add, true>, &SpanGouraud<BlendMode::Blend, true>,
        &SpanGouraud<BlendMode::Sub, true>};
    PutGroup(table, SpanGouraudZBase, {"SpanGouraud", false, false, false, true, false}, gouraudDepth);
    const GouraudSpanFiller gouraud[4] = {&SpanGouraud<BlendMode::None, false>, &SpanGouraud<BlendMode::Add, false>,
                                          &SpanGouraud<BlendMode::Blend, false>, &SpanGouraud<BlendMode::Sub, false>};
    PutGroup(table, SpanGouraudBase, {"SpanGouraud", false, false, false, false, false}, gouraud);

    // Flat textured: plain, depth, key, key + depth, and the same four with flat specular.
    PutTexturedVariants<TexturedColor::Flat>(table, SpanTexFlatBase,
                                             {"SpanTexFlat", false, false, false, false, false});
    PutTexturedVariants<TexturedColor::FlatSpecular>(table, SpanTexFlatBase + SpanVariantFlatSpecular,
                                                     {"SpanTexFlat", true, false, false, false, false});

    const FlatDepthSpanFiller flatDepth[4] = {&SpanFlatZ<BlendMode::None>, &SpanFlatZ<BlendMode::Add>,
                                              &SpanFlatZ<BlendMode::Blend>, &SpanFlatZ<BlendMode::Sub>};
    PutGroup(table, SpanFlatZBase, {"SpanFlat", false, false, false, true, false}, flatDepth);
    return table;
}

}  // namespace

extern constexpr Table SpanFillerTable = BuildSpanFillerTable();
