// The flat-textured span fillers: the texel modulated by the face colour.
#include "raster/textured_span.h"

KIRO_INSTANTIATE_TEXTURED_FAMILY(TexturedColor::Flat)
