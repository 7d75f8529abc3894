// The SpanFillerTable, generated group by group: the slot names follow the family, variant and blend
// of each slot, and every slot holds a filler of its family's type.
#include "raster/span_filler_table.h"

#include "raster/span_fillers.h"

void SpanTexturedEmpty(const TriangleEdge<3> *, const TriangleEdge<3> *, int32_t) {}
void SpanGouraudTexturedEmpty(const TriangleEdge<6> *, const TriangleEdge<6> *, int32_t) {}
void SpanGouraudSpecularTexturedEmpty(const TriangleEdge<9> *, const TriangleEdge<9> *, int32_t) {}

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
        slot.fill = members[mode];
    }
}

// A textured family's groups: variant offsets 0 plain, 8 depth, 16 key, 24 key + depth (+ 32 mask or
// flat specular where the family has it), each followed by its wrapping group.
template <class Filler>
constexpr void PutTexturedFamily(Table &table, int32_t base, const char *prefix, int32_t variants, bool lastIsMask,
                                 Filler pending) {
    const Filler members[4] = {pending, pending, pending, pending};
    for (int32_t variant = 0; variant < variants; ++variant) {
        const int32_t offset = variant * 8;
        const bool high = (offset & 32) != 0;
        const bool mask = lastIsMask && high;
        NameParts parts{prefix, high && !lastIsMask, (offset & 16) != 0, mask, (offset & 8) != 0, false};
        PutGroup(table, base + offset, parts, members);
        parts.wrap = true;
        PutGroup(table, base + offset + SpanWrapOffset, parts, members);
    }
}

constexpr Table BuildSpanFillerTable() {
    Table table{};
    const FlatSpanFiller flat[4] = {&SpanFlat<BlendMode::None>, &SpanFlat<BlendMode::Add>,
                                    &SpanFlat<BlendMode::Blend>, &SpanFlat<BlendMode::Sub>};
    PutGroup(table, SpanFlatBase, {"SpanFlat", false, false, false, false, false}, flat);

    // Unlit textured: plain, depth, key, key + depth, mask (the mask has no depth group: 5 x 8 slots).
    PutTexturedFamily<TexturedSpanFiller>(table, SpanTexBase, "SpanTex", 5, true, &SpanTexturedEmpty);
    PutTexturedFamily<GouraudSpecularTexturedSpanFiller>(table, SpanTexGouraudSpecBase, "SpanTexGouraudSpec", 4,
                                                         false, &SpanGouraudSpecularTexturedEmpty);
    PutTexturedFamily<GouraudTexturedSpanFiller>(table, SpanTexGouraudBase, "SpanTexGouraud", 4, false,
                                                 &SpanGouraudTexturedEmpty);

    const GouraudDepthSpanFiller gouraudDepth[4] = {
        &SpanGouraud<BlendMode::None, true>, &SpanGouraud<BlendMode::Add, true>,
        &SpanGouraud<BlendMode::Blend, true>, &SpanGouraud<BlendMode::Sub, true>};
    PutGroup(table, SpanGouraudZBase, {"SpanGouraud", false, false, false, true, false}, gouraudDepth);
    const GouraudSpanFiller gouraud[4] = {
        &SpanGouraud<BlendMode::None, false>, &SpanGouraud<BlendMode::Add, false>,
        &SpanGouraud<BlendMode::Blend, false>, &SpanGouraud<BlendMode::Sub, false>};
    PutGroup(table, SpanGouraudBase, {"SpanGouraud", false, false, false, false, false}, gouraud);

    // Flat textured: plain, depth, key, key + depth, and the same four with flat specular.
    PutTexturedFamily<TexturedSpanFiller>(table, SpanTexFlatBase, "SpanTexFlat", 8, false, &SpanTexturedEmpty);

    const FlatDepthSpanFiller flatDepth[4] = {&SpanFlatZ<BlendMode::None>, &SpanFlatZ<BlendMode::Add>,
                                              &SpanFlatZ<BlendMode::Blend>, &SpanFlatZ<BlendMode::Sub>};
    PutGroup(table, SpanFlatZBase, {"SpanFlat", false, false, false, true, false}, flatDepth);
    return table;
}

}  // namespace

extern constexpr Table SpanFillerTable = BuildSpanFillerTable();
