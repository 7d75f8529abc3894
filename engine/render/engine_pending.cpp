// Stand-in until the picking is in: there are no pick buffers to free yet. Remove the definition
// together with adding the real one.
#include "render/engine_start.h"

