// The unlit textured span fillers: the texel as it stands, keyed or masked.
#include "raster/textured_span.h"

KIRO_INSTANTIATE_TEXTURED_FAMILY(TexturedColour::Unlit)
KIRO_INSTANTIATE_TEXTURED_VARIANT(TexturedColour::Unlit, TexelTest::Mask, false)
