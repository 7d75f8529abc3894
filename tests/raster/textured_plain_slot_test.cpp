// The slots the textured set-up takes for its plain, unblended members without looking them up: each
// holds the very filler the set-up runs in line in its place, for every family, depth test and
// addressing, so that a triangle draws the same whichever way its filler is found.
#include <gtest/gtest.h>

#include "raster/span_filler_table.h"
#include "raster/textured_fillers.h"

namespace {

template <TexturedColor Family, bool DepthTested, bool Wraps>
void ExpectPlainSlot(const char *family) {
    using Filler = EdgePairSpanFiller<TexturedInterpolants<Family>>;
    const Filler expected = &SpanTextured<Family, TexelTest::Plain, DepthTested, Wraps, BlendMode::None>;
    EXPECT_EQ(LookupSpanFiller<Filler>(TexturedPlainSlot<Family, DepthTested, Wraps>), expected)
        << family << (DepthTested ? " depth" : "") << (Wraps ? " wrapping" : "");
}

template <TexturedColor Family>
void ExpectPlainSlots(const char *family) {
    ExpectPlainSlot<Family, false, false>(family);
    ExpectPlainSlot<Family, false, true>(family);
    ExpectPlainSlot<Family, true, false>(family);
    ExpectPlainSlot<Family, true, true>(family);
}

TEST(TexturedPlainSlot, EachPlainSlotHoldsThePlainFillerOfItsFamily) {
    ExpectPlainSlots<TexturedColor::Unlit>("unlit");
    ExpectPlainSlots<TexturedColor::Flat>("flat");
    ExpectPlainSlots<TexturedColor::Gouraud>("Gouraud");
    ExpectPlainSlots<TexturedColor::GouraudSpecular>("Gouraud specular");
}

}  // namespace
