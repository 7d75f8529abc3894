// The unlit textured span fillers: the texel as it stands, keyed or masked.
#include "raster/textured_span.h"

KIRO_INSTANTIATE_TEXTURED_FAMILY(TexturedColor::Unlit)
KIRO_INSTANTIATE_TEXTURED_VARIANT(TexturedColor::Unlit, TexelTest::Mask, false)
