// The Gouraud specular textured span fillers: modulated texel plus interpolated specular colour.
#include "raster/textured_span.h"

KIRO_INSTANTIATE_TEXTURED_FAMILY(TexturedColor::GouraudSpecular)
