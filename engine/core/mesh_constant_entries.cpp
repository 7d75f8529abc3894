// Entry points of the interface that have nothing to do: the engine keeps no per-vertex influence
// records apart from the skin weights, and it always renders 32-bit pixels.
#include "kiro/mesh.h"

extern "C" {

KIRO_API int32_t AddMeshQuadPolygon(Mesh *, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t) { return 1; }
KIRO_API int32_t AssignVertexInfluence(Mesh *, int32_t, int32_t, float) { return 1; }
KIRO_API int32_t CheckWeightedVertices(Mesh *) { return 1; }
KIRO_API void RemoveVertexInfluence(Mesh *, int32_t, int32_t) {}
KIRO_API int32_t IsEngine3DTrueColor(void) { return 1; }
}
