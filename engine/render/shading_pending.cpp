// Placeholders for the light-table drivers until the per-light lighting is in: a lit mesh that has
// lights keeps the colours its polygons already hold. Remove this file together with adding the drivers.
#include "render/shading.h"

void SetupMeshLights(Mesh *) {}
void ShadeFaceFlat(Mesh *, MeshPolygon *, uint32_t, Material *) {}
void ShadeFaceGouraud(Mesh *, MeshPolygon *, uint32_t *, Material *) {}
void ShadeSkinnedFaceGouraud(Mesh *, MeshPolygon *, uint32_t *, Material *) {}
