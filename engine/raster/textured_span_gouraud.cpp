// The Gouraud textured span fillers: the texel modulated by the interpolated corner colour.
#include "raster/textured_span.h"

KIRO_INSTANTIATE_TEXTURED_FAMILY(TexturedColor::Gouraud)
