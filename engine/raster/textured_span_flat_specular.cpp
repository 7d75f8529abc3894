// The flat-textured span fillers with the face's specular colour added.
#include "raster/textured_span.h"

KIRO_INSTANTIATE_TEXTURED_FAMILY(TexturedColor::FlatSpecular)
