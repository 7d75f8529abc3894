// Stream welding entry point. Nothing in the engine consumes a welded result, so the entry point
// accepts the streams and leaves them, and the engine, exactly as they were.
#include "kiro/normals.h"

extern "C" {

KIRO_API void WeldStreams(uint32_t, const WeldStream *) {}

}  // extern "C"
